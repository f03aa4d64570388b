/*
 * Builds the red, word-wrapped label that carries the read-only notice; the parent it is given
 * owns it.
 */
#include "widgets/readonlynote.h"

#include <QLabel>

QLabel *readOnlyNote(QWidget *parent)
{
    auto *note = new QLabel(kReadOnlyNote, parent);
    note->setObjectName(QStringLiteral("readOnlyNote"));
    note->setAccessibleName(kReadOnlyNote);
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    note->setWordWrap(true);
    return note;
}
