/*
 * Asks for a user name and a password and hands them over as a Login. The constructor wires the
 * whole dialog, and the accept button stays disabled while the name is blank. The caller fetches
 * the result through typed(), which can give the password only once because it empties the field.
 */
#include "widgets/logindialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(const QString &user, const QString &note, QWidget *parent)
    : QDialog(parent), m_user(new QLineEdit(user, this)), m_password(new QLineEdit(this)), m_note(new QLabel(note, this)),
      m_ok(nullptr)
{
    setWindowTitle(kLoginTitle);
    setAccessibleName(kLoginTitle);
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_note->setVisible(!note.isEmpty());

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Пользователь"), m_user);
    fields->addRow(QStringLiteral("Пароль"), m_password);
    m_user->setAccessibleName(QStringLiteral("Пользователь"));
    m_password->setAccessibleName(QStringLiteral("Пароль"));

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("Войти"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_ok->setAccessibleName(m_ok->text());
    cancel->setAccessibleName(cancel->text());
    m_ok->setDefault(true);
    // Nothing to send without a name.
    const auto needName = [this] { m_ok->setEnabled(!m_user->text().trimmed().isEmpty()); };
    connect(m_user, &QLineEdit::textChanged, this, needName);
    // textChanged reports only later changes, so the state for the name passed to the constructor
    // is set by this first call.
    needName();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a small box, neither resized nor maximised
    // The width follows the font: sixteen times the advance of one wide capital, not a fixed
    // number of pixels.
    m_user->setMinimumWidth(m_user->fontMetrics().horizontalAdvance(u'М') * 16);
    (user.isEmpty() ? m_user : m_password)->setFocus();
}

Login LoginDialog::typed()
{
    // Copied before the field is cleared. The name loses its outer spaces, the password keeps
    // them.
    Login login{m_user->text().trimmed(), m_password->text()};
    m_password->clear();
    return login;
}
