#pragma once
// Start-up and shutdown of the program around its event loop.

#include <QString>

// Qt's own texts in Russian: the standard buttons of message boxes and dialogs, the
// context menus of text fields. Called once the application object exists.
void loadQtTranslations();

// Start-up up to the title window: the program-wide options, the hand-over tables, the
// program-wide values, ErrLog (its log errlog.log beside connect.ini), a warning when
// connect.ini lets others see its password, the connection of the given connect.ini (after
// the clerk's login when it holds no password), the purge of earlier days' change log and
// the site constants. False, after the box "No connect", when there is no connection;
// nothing else is set up then.
bool startUp(const QString &iniPath);

// After the event loop: the connection closed, ErrLog removed. Nothing is written.
void shutDown();
