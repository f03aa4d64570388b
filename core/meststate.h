#pragma once
// The text of one chessboard cell: six characters, the occupied beds right-aligned in the
// first three and the booked beds right-aligned in the last three ("  1  2": one occupied,
// two booked). A negative count keeps its minus sign inside its three characters (" -1").

#include <QString>

struct meststate {
    static constexpr int kMin = -99; // what fits in three characters with the sign
    static constexpr int kMax = 999;

    int zan = 0;  // occupied beds
    int bron = 0; // booked beds

    // Reads a cell text; blanks (and an empty or short cell) read as 0.
    static meststate read(const QString &text);
    // True when the text is exactly a cell text: six characters, each half blanks or a
    // whole number in -99..999 right-aligned with leading blanks.
    static bool isCellText(const QString &text);

    // The six characters; a count beyond -99..999 is held at the nearest end of the range
    // so that the text never grows past its three characters.
    QString text() const;
};

// Which half of a cell the cell update changes.
enum class CellPart { Occupied, Booked };

// The cell text with one part changed by `delta` and the other kept as it was.
QString changedCell(const QString &text, CellPart part, int delta);
