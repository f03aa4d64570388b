// The field constants of core/fields/ name the columns the server's tables (and the clerk's
// view of the journal) hold, spelt as the tables spell them: a constant misspelt there
// compiles and reads as empty wherever it is used. The names the program's reads give ids
// (`nid AS lnid`) and the hand-over tables' own fields are no server columns.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The tables whose columns a namespace names, where they are not the one of its name.
const QHash<QString, QStringList> kTablesOf = {
    {QStringLiteral("const_"), {QStringLiteral("const")}},
    {QStringLiteral("journal"), {QStringLiteral("my_journal")}},
    {QStringLiteral("coded"), {QStringLiteral("diagnoses"), QStringLiteral("lpu"), QStringLiteral("soc")}},
    {QStringLiteral("curbronzasel"), {QStringLiteral("ktobron"), QStringLiteral("bronir")}},
    {QStringLiteral("curnewbron"), {QStringLiteral("bronir")}},
    {QStringLiteral("curnewzasel"), {QStringLiteral("zasel")}},
};
const QStringList kNamedByReads = {QStringLiteral("lnid"), QStringLiteral("pnid"), QStringLiteral("ponid"),
                                   QStringLiteral("znid"), QStringLiteral("ddz")};

struct Constant {
    QString header;
    QString space; // the namespace below fields::
    QString name;  // the constant
    QString value; // the text it holds
};

// Every constant of every header, as written there.
QVector<Constant> fieldConstants()
{
    static const QRegularExpression space(QStringLiteral("namespace fields::(\\w+) \\{(.*?)\\} // namespace"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression constant(QStringLiteral("(\\w+)\\{\"([^\"]*)\"\\}"));
    QVector<Constant> found;
    const QDir dir(testdb::sourcePath(QStringLiteral("core/fields")));
    for (const QString &header : dir.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(header));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto s = space.globalMatch(text); s.hasNext();) {
            const QRegularExpressionMatch block = s.next();
            for (auto c = constant.globalMatch(block.captured(2)); c.hasNext();) {
                const QRegularExpressionMatch m = c.next();
                found.append({header, block.captured(1), m.captured(1), m.captured(2)});
            }
        }
    }
    return found;
}

} // namespace

class FieldsTest : public QObject {
    Q_OBJECT

private slots:
    void everyConstantNamesAColumn();
};

void FieldsTest::everyConstantNamesAColumn()
{
    const testdb::TestDatabase db;
    QVERIFY(db.ready());
    const std::unique_ptr<db::Connection> admin = db.connectAdmin();
    QVERIFY(admin);
    const db::QueryResult r = admin->exec(
        QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ?"),
        {db::Param::text(db.name())});
    QVERIFY(r.ok);
    QSet<QString> columns; // "table.column", as the server spells them
    for (int i = 0; i < r.first().size(); ++i)
        columns << r.first().value(i, QStringLiteral("TABLE_NAME")).toString() + u'.' +
                       r.first().value(i, QStringLiteral("COLUMN_NAME")).toString();

    const QVector<Constant> constants = fieldConstants();
    QVERIFY(constants.size() > 50);
    QStringList wrong;
    for (const Constant &c : constants) {
        const QString where = c.header + QStringLiteral(": fields::") + c.space + QStringLiteral("::") + c.name;
        if (c.value != c.name) {
            wrong << where + QStringLiteral(" holds \"") + c.value + u'"';
            continue;
        }
        if (kNamedByReads.contains(c.value))
            continue;
        const QStringList tables = kTablesOf.value(c.space, {c.space});
        if (std::none_of(tables.begin(), tables.end(),
                         [&](const QString &table) { return columns.contains(table + u'.' + c.value); }))
            wrong << where + QStringLiteral(" is no column of ") + tables.join(QStringLiteral(", "));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

QTEST_MAIN(FieldsTest)
#include "test_fields.moc"
