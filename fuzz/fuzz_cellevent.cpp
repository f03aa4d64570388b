// A change-log row's event text as any workstation (or anyone with the desk's rights) may
// have written it: the reader takes only the exact cell update form, and what it takes
// writes back to the same text.
#include "core/chessboard.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    CellEvent e;
    if (!readCellEvent(text, &e))
        return 0;
    FUZZ_CHECK(cellEventText(e.table, e.field, e.text, e.room) == text);
    FUZZ_CHECK(meststate::isCellText(e.text));
    FUZZ_CHECK(e.room.size() >= 1 && e.room.size() <= 5);
    FUZZ_CHECK(e.table.startsWith(QStringLiteral("curfull")) && e.field.startsWith(QStringLiteral("D_")));
    return 0;
}
