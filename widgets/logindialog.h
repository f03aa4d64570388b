#pragma once
// The login dialog of a workstation whose connect.ini holds no password: the clerk's name
// and password, before the title window. The password field shows no characters.

#include "core/dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;


class LoginDialog : public QDialog {
    Q_OBJECT
public:
    // `user` is offered in the name field; `note`, when not empty, stands above the fields.
    LoginDialog(const QString &user, const QString &note, QWidget *parent = nullptr);

    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QLabel *note() const { return m_note; }
    QPushButton *okButton() const { return m_ok; }

    // What was typed; the password field is emptied, so that the text lives on only in
    // the connection that needs it.
    Login typed();

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_note;
    QPushButton *m_ok;
};
