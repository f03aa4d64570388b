/*
 * Converts between the six-character cell text and its two counts, one three-character half at a
 * time. Reading is lenient and takes an unreadable half as 0, whereas isCellText uses the same
 * parser to reject such a text.
 */
#include "core/meststate.h"

#include <algorithm>

namespace {
// One three-character half: blanks, then an optional minus, then digits. Blanks alone are 0.
bool readPart(QStringView part, int *value)
{
    int i = 0;
    while (i < part.size() && part[i] == u' ')
        ++i;
    if (i == part.size()) {
        *value = 0;
        return true;
    }
    bool negative = false;
    if (part[i] == u'-') {
        negative = true;
        ++i;
    }
    if (i == part.size())
        return false;
    int n = 0;
    for (; i < part.size(); ++i) {
        // Blanks are accepted only in front, so "1  " is refused.
        if (part[i] < u'0' || part[i] > u'9')
            return false;
        n = n * 10 + (part[i].unicode() - u'0');
    }
    *value = negative ? -n : n;
    return true;
}

QString writePart(int value)
{
    // Padding never shortens a text, so the clamp is what keeps the width: 7 gives "  7", 1005
    // gives "999".
    return QString::number(std::clamp(value, meststate::kMin, meststate::kMax)).rightJustified(3, u' ');
}
} // namespace

meststate meststate::read(const QString &text)
{
    // Padded or cut to exactly six, so both halves exist: "  1" reads as 1 occupied and 0 booked.
    const QString cell = text.leftJustified(6, u' ', true);
    meststate m;
    if (!readPart(QStringView(cell).left(3), &m.zan))
        m.zan = 0;
    if (!readPart(QStringView(cell).mid(3, 3), &m.bron))
        m.bron = 0;
    return m;
}

bool meststate::isCellText(const QString &text)
{
    int zan = 0;
    int bron = 0;
    return text.size() == 6 && readPart(QStringView(text).left(3), &zan) &&
           readPart(QStringView(text).mid(3, 3), &bron);
}

QString meststate::text() const
{
    return writePart(zan) + writePart(bron);
}

QString changedCell(const QString &text, CellPart part, int delta)
{
    // Only the changed half is written anew; the other keeps its characters as they were.
    const QString cell = text.leftJustified(6, u' ', true);
    // "  1  2" with Booked and +1 gives "  1  3". An unreadable half counts from 0 when it is the
    // one changed.
    const meststate m = meststate::read(cell);
    if (part == CellPart::Occupied)
        return writePart(m.zan + delta) + cell.mid(3, 3);
    return cell.left(3) + writePart(m.bron + delta);
}
