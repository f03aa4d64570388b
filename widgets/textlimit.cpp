#include "widgets/textlimit.h"

#include "core/dialogs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// A key typed at a full field is refused as the clerk watches: only a longer text put in at
// once (pasted) is cut without the clerk seeing what went.
class TypedKeys : public QObject {
public:
    using QObject::QObject;
    bool typing = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            typing = text.size() == 1 && text.front().isPrint();
        } else if (event->type() == QEvent::KeyRelease) {
            typing = false;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

QString cutNotice(const QString &caption, int width)
{
    return QStringLiteral("Поле «%1» вмещает не больше %2 знаков: остальное не вошло.").arg(caption).arg(width);
}

void limitText(QLineEdit *edit, int width)
{
    edit->setMaxLength(width);
    auto *keys = new TypedKeys(edit);
    edit->installEventFilter(keys);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, width, keys] {
        if (keys->typing || edit->text().size() < width - 1)
            return;
        // The cut may have split a four-byte character: its first half goes too.
        if (edit->text().back().isHighSurrogate())
            edit->setText(edit->text().chopped(1));
        edit->setCursorPosition(0);
        warn(cutNotice(edit->accessibleName(), width));
    });
}
