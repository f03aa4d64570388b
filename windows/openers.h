#pragma once
// The windows that other windows open: the booking and the check-in window, from the
// menu, from each other and from the pointer actions on a room and day of the chessboard
// and the floor plans. Their openers are here, apart from the windows' classes, so that a
// window opening another needs nothing else of it.

#include <QDate>
#include <QString>

// Opens the booking window: without arguments empty; with a building, room, date and time
// of day ("HH:MM:SS") on the lines of that room not ended by then. An open booking window
// is brought to the front instead.
void frmbron_cs(const QString &ckorp = {}, const QString &ckomn = {}, const QDate &day = {},
                const QString &time = {});

// The left button on a room and day (chessboard, floor plans): with the booking window open
// on a current line that line is filled; otherwise the room and day are left in curnewbron
// for the next new line and the window opens on the room, the day and the time of day
// (the chessboard's "12:00:00", a floor plan's own time).
void bronFromCell(const QString &ckorp, const QString &ckomn, const QDate &day,
                  const QString &time = QStringLiteral("12:00:00"));

// Opens the check-in window: without a building, room and date it starts empty; with them
// it lists the guests in that room at the date and time of day ("HH:MM:SS"; empty for
// midnight). An open check-in window is brought to the front instead.
void frmzasel_cs(const QString &ckorp = QString(), const QString &ckomn = QString(), const QDate &day = QDate(),
                 const QString &timeOfDay = QString());

// The right button on a room and day (chessboard, floor plans): with the check-in window open
// on a stay row it fills that row; otherwise the room and day are left in curnewzasel for the
// next new stay and the window opens (or comes to the front) on the room, the day and the
// time of day (the chessboard's "12:00:00", a floor plan's own time).
void zaselFromCell(const QString &ckorp, const QString &ckomn, const QDate &day,
                   const QString &time = QStringLiteral("12:00:00"));
