#include "class/textlimit.h"

#include "app/dialogs.h"

#include <QLineEdit>

QString cutNotice(const QString &caption, int width)
{
    return QStringLiteral("Поле «%1» вмещает не больше %2 знаков: остальное не вошло.").arg(caption).arg(width);
}

void limitText(QLineEdit *edit, int width)
{
    edit->setMaxLength(width);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, width] {
        // Keys pressed at a full field are refused one by one: one notice for the text cut.
        if (edit->text().size() < width - 1 || edit->property("cutNoticeFor").toString() == edit->text())
            return;
        // The cut may have split a four-byte character: its first half goes too.
        if (edit->text().back().isHighSurrogate())
            edit->setText(edit->text().chopped(1));
        edit->setProperty("cutNoticeFor", edit->text());
        edit->setCursorPosition(0);
        warn(cutNotice(edit->accessibleName(), width));
    });
}
