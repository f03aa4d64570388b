// connect.ini as any file may hold it: the seven keys as the reader gives them, the
// connection strings made of them (one per server of HOST), and those strings read back. No
// value may end its attribute and add one of its own, and the password read back is the one
// of [PASSWORD] PWD.
#include "core/connect.h"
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
    // The servers of HOST, one string each: every one has the same parts, none of its own.
    const QVector<ServerAddress> servers = serverAddresses(s);
    const QStringList strings = connectionStrings(s);
    FUZZ_CHECK(strings.size() == servers.size());
    for (int i = 0; i < strings.size(); ++i) {
        QStringList names;
        for (const auto &[name, value] : db::connectionAttributes(strings[i])) {
            names << name;
            if (name == QLatin1String("SERVER"))
                FUZZ_CHECK(value == servers[i].host);
            if (name == QLatin1String("PORT"))
                FUZZ_CHECK(value == servers[i].port);
        }
        names.removeAll(QStringLiteral("PORT"));
        names.removeAll(QStringLiteral("PASSWORD"));
        FUZZ_CHECK(names == QStringList({"DRIVER", "SERVER", "UID", "DB"}));
        FUZZ_CHECK(db::connectionPassword(strings[i]) == s.pwd);
    }
    return 0;
}
