// The answer row of a stay procedure as any server might send it: columns of the answer's
// names (and others) in any order, holding numbers, texts or NULL. Stored means answered
// and not rolled back; a key only with a stored change; the cause of a rollback goes to
// ErrLog exactly when the answer names one.
#include "core/dialogs.h"
#include "tests/scripteddialogs.h"
#include "core/stayanswer.h"
#include "fuzzcheck.h"

namespace {
const QStringList kNames = {QStringLiteral("otkat"), QStringLiteral("neperesek"), QStringLiteral("lid"),
                            QStringLiteral("nerror"), QStringLiteral("cerror"), QStringLiteral("m_rowid"),
                            QStringLiteral("OTKAT"), QStringLiteral("other")};

// Bytes taken one after another; zeros once they run out.
struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    QString text()
    {
        const size_t n = byte() % 24;
        QByteArray bytes;
        for (size_t i = 0; i < n; ++i)
            bytes.append(char(byte()));
        return QString::fromUtf8(bytes);
    }
    QVariant value()
    {
        switch (byte() % 5) {
        case 0: return QVariant();
        case 1: return qint64(int8_t(byte()));
        case 2: return qint64(byte()) << (byte() % 56);
        case 3: return text();
        default: return QString::number(int8_t(byte()));
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool scripted = [] {
        scriptDialogs();
        return true;
    }();
    (void)scripted;
    scriptDialogs().shown.clear();

    Reader in{data, size};
    db::QueryResult result;
    result.ok = in.byte() & 1;
    const int sets = in.byte() % 3;
    for (int s = 0; s < sets; ++s) {
        db::ResultSet set;
        const int columns = in.byte() % 6;
        for (int c = 0; c < columns; ++c)
            set.columns << kNames[in.byte() % kNames.size()];
        const int rows = in.byte() % 3;
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row;
            for (int c = 0; c < columns; ++c)
                row << in.value();
            set.rows << row;
        }
        result.sets << set;
    }

    const db::StayAnswer answer = db::readStayAnswer(result, QStringLiteral("CALL zaseltr(?, ?, ?, ?, ?, ?)"));
    FUZZ_CHECK(!answer.stored || (answer.answered && !answer.rolledBack));
    FUZZ_CHECK(answer.stored || answer.lid == 0);
    FUZZ_CHECK(answer.answered || answer.rolledBack);
    const bool causeGiven = answer.answered && answer.rolledBack &&
                            !result.first().value(0, QStringLiteral("cerror")).toString().isEmpty();
    FUZZ_CHECK(scriptDialogs().shown.size() == (causeGiven ? 1 : 0));
    return 0;
}
