// connect.ini as any file may hold it: the seven keys as the reader gives them, the
// connection string made of them, and that string read back. No value may end its attribute
// and add one of its own, and the password read back is the one of [PASSWORD] PWD.
#include "app/connect.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ConnectSettings s = connectSettings(fuzzBytes(data, size));
    for (const QString *value : {&s.driver, &s.uid, &s.pwd, &s.host, &s.port, &s.database, &s.trustedConnection}) {
        FUZZ_CHECK(value->size() < 2000);
        FUZZ_CHECK(!value->contains(QChar(0)));
        FUZZ_CHECK(*value != QStringLiteral("Нет значения"));
    }
    QVector<std::pair<QString, QString>> expected = {{QStringLiteral("DRIVER"), s.driver},
                                                     {QStringLiteral("SERVER"), s.host}};
    if (!s.port.isEmpty())
        expected.append({QStringLiteral("PORT"), s.port});
    expected.append({QStringLiteral("UID"), s.uid});
    if (!s.pwd.isEmpty())
        expected.append({QStringLiteral("PASSWORD"), s.pwd});
    expected.append({QStringLiteral("DB"), s.database});
    const QString connection = connectionString(s);
    FUZZ_CHECK(db::connectionAttributes(connection) == expected);
    FUZZ_CHECK(db::connectionPassword(connection) == s.pwd);
    return 0;
}
