// Стевара: the program a clerk runs. Its boxes always ask the clerk.
#include "app/program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return runDesk(app);
}
