#pragma once
// A headless LibreOffice Calc of a test's own: started on a pipe named after the test's
// process, with a profile in a temporary folder, and stopped when the fixture goes. The
// spreadsheet layer is pointed at it. Also puts the report templates, which the build
// makes beside the program one folder up, beside the test's program.

#include "class/reportdata.h"
#include "class/spreadsheet.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>
#include <optional>

#include <cstdio>
#include <unistd.h>

namespace calcfixture {

inline const QStringList kTemplates{"statistics.xlt", "rpp.xlt", "reports/opp0.xlt", "reports/opp1.xlt",
                                    "reports/reestr.xlt", "reports/vso.xlt"};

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

class HeadlessCalc {
public:
    HeadlessCalc()
    {
        const QString pipe = QStringLiteral("stevara_test_%1").arg(QCoreApplication::applicationPid());
        CalcSettings &settings = calcSettings();
        settings.pipe = pipe;
        settings.headless = true;
        settings.arguments = {QStringLiteral("--headless"), QStringLiteral("--invisible"),
                              QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile.path()).toString()};
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(STEVARA_LIBREOFFICE_PROGRAM "/soffice"),
                        settings.arguments + QStringList{QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe),
                                                         QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                                         QStringLiteral("--nodefault")});
        // Calc listens on /tmp/OSL_PIPE_<uid>_<pipe> once it takes connections.
        const QString socket = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(pipe);
        for (int i = 0; i < 600 && !QFileInfo::exists(socket); ++i)
            QThread::msleep(100);
        m_ready = QFileInfo::exists(socket);
        // Should this Calc die, the layer must not start another behind the test's back:
        // a Calc started detached would outlive the test.
        settings.program = QStringLiteral("/nonexistent/soffice");
    }

    ~HeadlessCalc()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(15000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool ready() const { return m_ready; }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    bool m_ready = false;
};

// What a report test program sets up once: the templates beside it, what they hold, and a
// headless Calc.
class CalcTestSetup {
public:
    bool start()
    {
        if (!installTemplates())
            return false;
        m_templates.emplace();
        m_calc = std::make_unique<HeadlessCalc>();
        return m_calc->ready();
    }
    // The first template that a test changed, or an empty text.
    QString changedTemplate() const { return m_templates ? m_templates->changed() : QString(); }

private:
    std::optional<TemplateHashes> m_templates;
    std::unique_ptr<HeadlessCalc> m_calc;
};

} // namespace calcfixture
