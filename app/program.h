#pragma once
// The run of the program after its application object exists: start-up with connect.ini in
// the working folder, the title window, the main window and its menu, the event loop and
// shutdown. Returns the exit status.

class QApplication;

int runDesk(QApplication &app);
