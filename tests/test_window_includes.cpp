// A window's form units (windows/) include their own window's headers, the shared pieces
// several windows are built from, and the dialogs the window opens itself; never another
// window's header nor the menu's (app/). A window reaching into another one would tie the
// two together, as the menu once tied every report to every window. The list of the
// dialogs each window opens is below: a window that comes to open another dialog names
// it there.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The pieces of windows/ that are no window of their own: the openers of the booking and
// check-in windows (kept apart from their classes for the windows that open them), the
// period report windows' common frame and the dictionary windows' common window.
const QStringList kShared = {QStringLiteral("openers"), QStringLiteral("periodreport"), QStringLiteral("frmdictionary")};

// The dialogs each window opens itself, by the window's name.
const QMultiHash<QString, QString> kOpens = {
    {QStringLiteral("frmbron"), QStringLiteral("frmbronfind")},     // the booker search
    {QStringLiteral("frmzasel"), QStringLiteral("frmludifind")},    // the guest search
    {QStringLiteral("frmzasel"), QStringLiteral("frmmovedialog")},  // the move to another room
    {QStringLiteral("frmkorpstat"), QStringLiteral("frmvvodkomn")}, // a building's layout editor
    {QStringLiteral("frmvvodkomn"), QStringLiteral("frmkomn")},     // one room of the layout
};

// The window a unit of windows/ belongs to: its name up to the first "_" (frmzasel_guest.cpp
// is the check-in window's frmzasel, and so is frmzasel_cs.h).
QString windowOf(const QString &fileName)
{
    return QFileInfo(fileName).completeBaseName().section(u'_', 0, 0);
}

// Every include of the units in `folder` (a copy of windows/) that the rule above refuses,
// as "unit: header".
QStringList refusedIncludes(const QString &folder)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    const QDir dir(folder);
    QStringList refused;
    for (const QString &unit : dir.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(unit));
        if (!file.open(QIODevice::ReadOnly)) {
            refused << unit + QStringLiteral(": unreadable");
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        const QString window = windowOf(unit);
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString header = m.next().captured(1);
            QString other;
            if (header.startsWith(QLatin1String("app/")))
                other = QStringLiteral("app"); // the menu and the main window: above every window
            else if (header.startsWith(QLatin1String("windows/")))
                other = windowOf(header);
            else if (!header.contains(u'/') && dir.exists(header))
                other = windowOf(header);
            else
                continue;
            if (other != window && !kShared.contains(other) && !kOpens.contains(window, other))
                refused << unit + QStringLiteral(": ") + header;
        }
    }
    return refused;
}

} // namespace

class WindowIncludesTest : public QObject {
    Q_OBJECT
private slots:
    void formsIncludeOnlyTheirOwnAndTheDialogsTheyOpen();
    void listNamesWindowsThatExist();
    void plantedIncludeRefused_data();
    void plantedIncludeRefused();
};

void WindowIncludesTest::formsIncludeOnlyTheirOwnAndTheDialogsTheyOpen()
{
    const QStringList refused = refusedIncludes(testdb::sourcePath(QStringLiteral("windows")));
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
}

// A window gone or renamed leaves no allowance behind for a later window of its name.
void WindowIncludesTest::listNamesWindowsThatExist()
{
    QSet<QString> windows;
    const QDir dir(testdb::sourcePath(QStringLiteral("windows")));
    for (const QString &unit : dir.entryList({QStringLiteral("*.h")}, QDir::Files))
        windows << windowOf(unit);
    for (const QString &shared : kShared)
        QVERIFY2(windows.contains(shared), qPrintable(shared));
    for (auto it = kOpens.cbegin(); it != kOpens.cend(); ++it) {
        QVERIFY2(windows.contains(it.key()), qPrintable(it.key()));
        QVERIFY2(windows.contains(it.value()), qPrintable(it.value()));
    }
}

// The forms as they are, with one line added to one unit: what the check then says.
void WindowIncludesTest::plantedIncludeRefused_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("refused"); // empty: allowed
    QTest::newRow("another window's header") << "frmchess_cs.cpp" << "#include \"windows/frmbron_cs.h\""
                                             << "frmchess_cs.cpp: windows/frmbron_cs.h";
    QTest::newRow("another window's part, in a header") << "frmjournal.h" << "#include \"windows/frmzasel_stays.h\""
                                                        << "frmjournal.h: windows/frmzasel_stays.h";
    QTest::newRow("the menu") << "frmconst.cpp" << "#include \"app/mmenu.h\"" << "frmconst.cpp: app/mmenu.h";
    QTest::newRow("without the folder") << "frmstate_strip.cpp" << "  #  include \"frmchess_cs.h\""
                                        << "frmstate_strip.cpp: frmchess_cs.h";
    QTest::newRow("a dialog another window opens") << "frmchess_cs.cpp" << "#include \"windows/frmludifind_cs.h\""
                                                    << "frmchess_cs.cpp: windows/frmludifind_cs.h";
    QTest::newRow("a dialog the window opens, from its part") << "frmzasel_periods.cpp"
                                                              << "#include \"windows/frmmovedialog.h\"" << "";
    QTest::newRow("its own part") << "frmchess_cs.cpp" << "#include \"windows/frmchess_page.h\"" << "";
    QTest::newRow("a shared piece") << "frmjournal.cpp" << "#include \"windows/openers.h\"" << "";
    QTest::newRow("a widget") << "frmjournal.cpp" << "#include \"widgets/mygrid.h\"" << "";
}

void WindowIncludesTest::plantedIncludeRefused()
{
    QFETCH(QString, unit);
    QFETCH(QString, line);
    QFETCH(QString, refused);
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    const QDir forms(testdb::sourcePath(QStringLiteral("windows")));
    for (const QString &name : forms.entryList(QDir::Files))
        QVERIFY(QFile::copy(forms.filePath(name), copy.filePath(name)));
    QFile planted(copy.filePath(unit));
    QVERIFY(planted.open(QIODevice::Append));
    planted.write('\n' + line.toUtf8() + '\n');
    planted.close();
    QCOMPARE(refusedIncludes(copy.path()), refused.isEmpty() ? QStringList() : QStringList{refused});
}

QTEST_GUILESS_MAIN(WindowIncludesTest)
#include "test_window_includes.moc"
