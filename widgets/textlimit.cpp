#include "widgets/textlimit.h"

#include "core/dialogs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {
int characters(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += !c.isLowSurrogate();
    return n;
}

// Cuts what went in past the width: the characters just before the cursor, which are the
// end of what was typed or pasted there (of a text set from code, its end). A key typed
// at a full field is refused as the clerk watches, so that only a longer text put in at
// once is cut without the clerk seeing what went.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int width, QLineEdit *edit) : QValidator(edit), m_width(width) { edit->installEventFilter(this); }

    // The text the last cut left (the line edit validates it once more before it shows it).
    mutable QString cutText;

    State validate(QString &input, int &pos) const override
    {
        int excess = characters(input) - m_width;
        if (excess <= 0)
            return Acceptable;
        if (m_typing)
            return Invalid;
        int end = std::clamp(pos, 0, int(input.size()));
        if (end > 0 && end < input.size() && input[end].isLowSurrogate())
            ++end; // never half a character
        int start = end;
        while (excess > 0 && start > 0) {
            --start;
            if (input[start].isLowSurrogate() && start > 0 && input[start - 1].isHighSurrogate())
                --start;
            --excess;
        }
        input.remove(start, end - start);
        if (excess > 0) // a cursor near the start: the rest from the end
            input = input.left(leftUnits(input, m_width));
        pos = std::min(start, int(input.size()));
        cutText = input;
        return Acceptable;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QList<uint> typed = static_cast<QKeyEvent *>(event)->text().toUcs4();
            m_typing = typed.size() == 1 && QChar::isPrint(char32_t(typed.front()));
        } else if (event->type() == QEvent::KeyRelease) {
            m_typing = false;
        }
        return QValidator::eventFilter(watched, event);
    }

private:
    // The UTF-16 length of the first `count` characters.
    static int leftUnits(const QString &text, int count)
    {
        int i = 0;
        for (; i < text.size() && count > 0; ++i, --count)
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        return i;
    }

    int m_width;
    bool m_typing = false;
};

CharacterLimit *installLimit(QLineEdit *edit, int width)
{
    // The validator counts characters; the line edit's own length (UTF-16 units) would cut
    // a text of four-byte characters at half its width, without a word.
    auto *limit = new CharacterLimit(width, edit);
    edit->setValidator(limit);
    return limit;
}
} // namespace

QString cutNotice(const QString &caption, int width)
{
    return QStringLiteral("Поле «%1» вмещает не больше %2 знаков: остальное не вошло.").arg(caption).arg(width);
}

void limitCharacters(QLineEdit *edit, int width)
{
    installLimit(edit, width);
}

void limitText(QLineEdit *edit, int width)
{
    const CharacterLimit *limit = installLimit(edit, width);
    // Shown from its start however it was cut; told only when the clerk's input was.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, limit](const QString &text) {
        if (text == limit->cutText)
            edit->setCursorPosition(0);
        else
            limit->cutText.clear();
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, width, limit](const QString &text) {
        if (limit->cutText.isNull() || text != limit->cutText)
            return;
        limit->cutText.clear();
        edit->setCursorPosition(0);
        warn(cutNotice(edit->accessibleName(), width));
    });
}
