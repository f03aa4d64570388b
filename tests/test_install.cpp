// The installed program (cmake --install into a folder of the test's own): its files where
// it looks for them, whatever the working folder; the desktop entry and its icon; the
// installed program starting from another folder, its libraries found; the administrator's
// installed scripts working on the server with the SQL installed beside them.
#include "testsupport.h"

#include "core/programfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void programFindsItsFiles_data();
    void programFindsItsFiles();
    void besideTheProgramFirst();
    void desktopEntryAndIcon();
    void installedProgramStartsAnywhere();
    void installedAdministratorsScripts();

private:
    QTemporaryDir m_prefix;
    QString bin() const { return m_prefix.filePath(QStringLiteral("bin")); }
};

void InstallTest::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QCoreApplication::applicationDirPath() + "/..",
                                            QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

void InstallTest::programFindsItsFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"face.ico", "shipping.ico", "buvet.jpg", "statistics.xlt", "rpp.xlt", "reports/opp0.xlt",
                             "reports/opp1.xlt", "reports/reestr.xlt", "reports/vso.xlt", "reports/changes.xlt"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void InstallTest::programFindsItsFiles()
{
    QFETCH(QString, name);
    const QString found = programFile(bin(), name);
    QCOMPARE(found, m_prefix.filePath(QStringLiteral("share/stevara/") + name));
    QVERIFY(QFileInfo(found).size() > 0);
}

void InstallTest::besideTheProgramFirst()
{
    // A file put beside the installed program is taken before the data folder's; a file that
    // is nowhere is looked for beside the program, where the build puts them all.
    QFile beside(QDir(bin()).filePath(QStringLiteral("face.ico")));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    QCOMPARE(programFile(bin(), QStringLiteral("face.ico")), beside.fileName());
    QVERIFY(beside.remove());
    QCOMPARE(programFile(bin(), QStringLiteral("none.xlt")), QDir(bin()).filePath(QStringLiteral("none.xlt")));
}

void InstallTest::desktopEntryAndIcon()
{
    QFile entry(m_prefix.filePath(QStringLiteral("share/applications/stevara.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    for (const char *line : {"Type=Application", "Name=Стевара", "Exec=stevara", "Icon=stevara", "Terminal=false"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);

    QFile icon(m_prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/stevara.svg")));
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&icon);
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name().toString(), QStringLiteral("svg"));
    while (!svg.atEnd())
        svg.readNext();
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
}

void InstallTest::installedProgramStartsAnywhere()
{
    // Without connect.ini in its working folder the program says so and waits for the clerk
    // to close the box: it ran, with its libraries (LibreOffice's among them) found from the
    // installed place. (A library not found ends it at once.)
    QTemporaryDir work;
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(work.path());
    run.start(QDir(bin()).filePath(QStringLiteral("stevara")), {});
    QVERIFY(run.waitForStarted(10000));
    QVERIFY2(!run.waitForFinished(5000), run.readAllStandardError().constData());
    run.kill();
    QVERIFY(run.waitForFinished(10000));
}

namespace {

bool runInstalled(const QString &script, const QStringList &args)
{
    // The desk account of a restore is the test server's, for connections over TCP here.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STEVARA_DESK_HOST"), QStringLiteral("127.0.0.1"));
    p.setProcessEnvironment(env);
    p.start(script, args + QStringList{QStringLiteral("--no-defaults"),
                                       QStringLiteral("--socket=") + qEnvironmentVariable("STEVARA_DB_SOCKET"),
                                       QStringLiteral("--user=") + qEnvironmentVariable("STEVARA_DB_ADMIN")});
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning("%s: %s", qPrintable(script), p.readAllStandardError().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

void InstallTest::installedAdministratorsScripts()
{
    // Run from the installed folder, away from the checkout: a clerk's account added, listed
    // and removed; a backup restored into a new database that the desk account reaches.
    const QString scripts = m_prefix.filePath(QStringLiteral("share/stevara/scripts/"));
    testdb::TestDatabase db;
    QVERIFY(db.ready());
    QVERIFY(testdb::loadDemo(db));
    const QString clerk = scripts + QStringLiteral("clerk"), name = testdb::accountName("installed");
    const auto listed = [&] {
        QByteArray list;
        return testdb::clerkScript(db, {QStringLiteral("list")}, {}, &list, clerk) &&
               QString::fromUtf8(list).simplified().contains(name + QStringLiteral(" 127.0.0.1 clerk"));
    };
    QVERIFY(testdb::clerkScript(db, {QStringLiteral("add"), name}, "installed pw\n", nullptr, clerk));
    QVERIFY(listed());
    QVERIFY(db.connectAs(name, QStringLiteral("installed pw")));
    QVERIFY(testdb::clerkScript(db, {QStringLiteral("remove"), name}, {}, nullptr, clerk));
    QVERIFY(!listed());

    QTemporaryDir dumps;
    const QString file = dumps.filePath(QStringLiteral("desk.sql.gz"));
    QVERIFY(runInstalled(scripts + QStringLiteral("backup"), {file, db.name()}));
    auto restored = testdb::TestDatabase::unused();
    QVERIFY(runInstalled(scripts + QStringLiteral("restore"), {file, restored->name()}));
    auto desk = restored->connectDesk();
    QVERIFY(desk);
    const QString rooms = QStringLiteral("SELECT COUNT(*), SUM(nmest) FROM korpus");
    QCOMPARE(desk->exec(rooms).first().rows, db.connectAdmin()->exec(rooms).first().rows);
}

QTEST_MAIN(InstallTest)
#include "test_install.moc"
