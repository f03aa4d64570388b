#pragma once
// A LibreOffice Calc of a test's own, showing its workbooks on a virtual X display, and the
// report templates, which the build makes beside the program one folder up, put beside
// the test's program.

#include "reports/reportdata.h"
#include "reports/spreadsheet.h"
#include "workbook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>
#include <optional>

#include <cstdio>
#include <unistd.h>

namespace calcfixture {

inline const QStringList kTemplates{"statistics.xlt", "rpp.xlt", "reports/opp0.xlt", "reports/opp1.xlt",
                                    "reports/reestr.xlt", "reports/vso.xlt", "reports/changes.xlt"};

inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Several test programs share the folder and install at once: each copy goes to a name of
// its own and is renamed over the target in one step, so no program sees a half-copied or
// missing template.
inline bool installTemplates()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString &name : kTemplates) {
        const QString from = here.filePath(QStringLiteral("../") + name);
        const QString to = here.filePath(name);
        if (QFileInfo::exists(to) && fileHash(to) == fileHash(from))
            continue;
        here.mkpath(QFileInfo(to).path());
        const QString part = to + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
        QFile::remove(part);
        if (!QFile::copy(from, part) || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0)
            return false;
    }
    return true;
}

// The templates as a test program found them, to show afterwards that no report wrote
// into them.
class TemplateHashes {
public:
    TemplateHashes()
    {
        for (const QString &name : kTemplates)
            m_hashes.insert(name, fileHash(reportTemplate(name)));
    }
    // The first template whose content is not what it was, or an empty text.
    QString changed() const
    {
        for (const QString &name : kTemplates)
            if (fileHash(reportTemplate(name)) != m_hashes.value(name))
                return name;
        return {};
    }

private:
    QHash<QString, QByteArray> m_hashes;
};

// A virtual X screen of the test's own (Debian's Xvfb), on a free display number from a
// range no desk uses, so that a test on a fresh machine needs no display of its own.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        for (int i = 0; i < 50 && m_name.isEmpty(); ++i) {
            const int number = 300 + int((QCoreApplication::applicationPid() + i) % 600);
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            // Xvfb writes its display number on -displayfd once it takes connections, and
            // ends at once when another server holds the number.
            m_process.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-displayfd"),
                                                     QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                     QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                     QStringLiteral("tcp")});
            if (!m_process.waitForStarted(5000))
                return; // no Xvfb at all
            QByteArray said;
            while (!said.contains('\n') && m_process.waitForReadyRead(30000))
                said += m_process.readAllStandardOutput();
            if (said.trimmed() == QByteArray::number(number))
                m_name = QStringLiteral(":%1").arg(number);
            else {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
    }
    ~VirtualDisplay()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString name() const { return m_name; } // ":312"; empty when none could start

private:
    QProcess m_process;
    QString m_name;
};

// A LibreOffice Calc of a test's own, with its desktop front end, on a virtual display:
// started on a pipe named after the test's process, with a profile in a temporary folder,
// in the environment the program starts Calc in, and stopped when the fixture goes. The
// workbooks the reports show open real windows there. The spreadsheet layer is pointed at it.
class ShownCalc {
public:
    ShownCalc()
    {
        const QString pipe = QStringLiteral("stevara_test_%1").arg(QCoreApplication::applicationPid());
        CalcSettings &settings = calcSettings();
        settings.pipe = pipe;
        settings.arguments = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile.path()).toString()};
        writeProfile();
        // Calc listens on /tmp/OSL_PIPE_<uid>_<pipe> once it takes connections. On a busy
        // machine a Calc now and then fails to reach its fresh display: try a new pair.
        const QString socket = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(pipe);
        for (int attempt = 0; attempt < 3 && !m_ready; ++attempt) {
            stop();
            m_display = std::make_unique<VirtualDisplay>();
            if (m_display->name().isEmpty()) {
                std::fprintf(stderr, "No virtual X display: the report tests need Debian's xvfb.\n");
                break;
            }
            QProcessEnvironment environment = calcEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), m_display->name());
            m_process.setProcessEnvironment(environment);
            // A socket of the same name left by a Calc that was killed (process ids come
            // round again) would pass for this one before it takes connections.
            QFile::remove(socket);
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.setStandardOutputFile(QProcess::nullDevice());
            m_process.start(QStringLiteral(STEVARA_LIBREOFFICE_PROGRAM "/soffice"),
                            settings.arguments + QStringList{QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe),
                                                             QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                                             QStringLiteral("--nodefault")});
            for (int i = 0; i < 600 && !QFileInfo::exists(socket) && m_process.state() != QProcess::NotRunning; ++i)
                QThread::msleep(100);
            m_ready = QFileInfo::exists(socket) && m_process.state() != QProcess::NotRunning;
        }
        if (!m_ready)
            std::fprintf(stderr, "LibreOffice Calc did not start: the report tests need Debian's libreoffice-calc.\n");
        // Should this Calc die, the layer must not start another behind the test's back:
        // a Calc started detached would outlive the test.
        settings.program = QStringLiteral("/nonexistent/soffice");
    }

    ~ShownCalc() { stop(); }

    bool ready() const { return m_ready; }
    QString display() const { return m_display ? m_display->name() : QString(); }

    // A fresh profile as a clerk's after the first start: no tip of the day over the workbook.
    static void writeProfile(const QString &folder)
    {
        QDir(folder).mkpath(QStringLiteral("user"));
        QFile f(folder + QStringLiteral("/user/registrymodifications.xcu"));
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
                "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                "</oor:items>\n");
    }

private:
    void writeProfile() { writeProfile(m_profile.path()); }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(15000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    std::unique_ptr<VirtualDisplay> m_display;
    QTemporaryDir m_profile;
    QProcess m_process;
    bool m_ready = false;
};

// What a report test program sets up once: the templates beside it, what they hold, and a
// Calc of its own.
class CalcTestSetup {
public:
    bool start()
    {
        if (!installTemplates())
            return false;
        m_templates.emplace();
        m_calc = std::make_unique<ShownCalc>();
        return m_calc->ready();
    }
    // The virtual display the test's Calc shows its windows on.
    QString display() const { return m_calc ? m_calc->display() : QString(); }
    // The first template that a test changed, or an empty text.
    QString changedTemplate() const { return m_templates ? m_templates->changed() : QString(); }

private:
    std::optional<TemplateHashes> m_templates;
    std::unique_ptr<ShownCalc> m_calc;
};

} // namespace calcfixture
