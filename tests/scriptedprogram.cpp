// The program as the shell tests run it: the same run, with every box answered by script
// and listed on standard output when the run ends, one per line (kind|title|text).
#include "scripteddialogs.h"

#include "app/program.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    scriptDialogs();
    const int status = runDesk(app);
    for (const ScriptedDialogs::Shown &box : scriptDialogs().shown)
        std::printf("%s|%s|%s\n", qPrintable(box.kind), qPrintable(box.title),
                    qPrintable(QString(box.text).replace(u'\n', QStringLiteral("\\n"))));
    std::fflush(stdout);
    return status;
}
