#pragma once
// The check-in window's guest record "ОСНОВНЫЕ СВЕДЕНИЯ ОБ ОТДЫХАЮЩЕМ:": its bar and its
// fields (names, birth date, passport, dictionaries, address), new, edited, deleted and
// found through the guest search.

#include "windows/frmzasel_sections.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;

class GuestSection : public QWidget, public CheckinSections {
    Q_OBJECT
public:
    // `window` is the check-in window, the section's parent.
    GuestSection(CheckinLock &lock, mypicbtns *bar, QWidget *window);

    QLineEdit *field(const QString &column) const { return m_fields.value(column); }
    QCheckBox *lrisBox() const { return m_lris; }
    QComboBox *combo(const QString &column) const { return m_combos.value(column); }
    QPushButton *birthDateButton() const { return m_ddrButton; }

    // The dictionaries' names in the lists, after they were read.
    void fillCombos();

private:
    QWidget *buildFields();
    QLineEdit *addField(const QString &column, int width, bool upperCase);
    QComboBox *addCombo(const QString &column);
    void wireBar();

    void showGuest();
    void gatherGuest();
    SaveAnswer storeGuest();
    void newGuest();
    void deleteGuest();
    void locateGuest();
    void pickBirthDate();

    CheckinLock &m_lock;
    CheckinTables &m_t;
    QWidget *const m_window;
    mypicbtns *m_bar;
    QWidget *m_fieldsBox = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QComboBox *> m_combos;
    QCheckBox *m_lris = nullptr;
    QPushButton *m_ddrButton = nullptr;
};
