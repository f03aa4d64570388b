#pragma once
// Program-wide values, created at start-up and readable and writable by every window.

#include "core/rowset.h"
#include "core/gateway.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct Globals {
    db::Connection *gnsoed = nullptr; // the one server connection of the run

    int q = 7; // floor band height of the floor plans, in grid steps of 24 pixels
    // Month names, index 0 = January; weekday abbreviations, index 0 = Monday.
    QStringList months{QStringLiteral("ЯНВАРЬ"), QStringLiteral("ФЕВРАЛЬ"), QStringLiteral("МАРТ"),
                       QStringLiteral("АПРЕЛЬ"),  QStringLiteral("МАЙ"),     QStringLiteral("ИЮНЬ"),
                       QStringLiteral("ИЮЛЬ"),    QStringLiteral("АВГУСТ"),  QStringLiteral("СЕНТЯБРЬ"),
                       QStringLiteral("ОКТЯБРЬ"), QStringLiteral("НОЯБРЬ"),  QStringLiteral("ДЕКАБРЬ")};
    QStringList weekdays{QStringLiteral("ПН"), QStringLiteral("ВТ"), QStringLiteral("СР"), QStringLiteral("ЧТ"),
                         QStringLiteral("ПТ"), QStringLiteral("СБ"), QStringLiteral("ВС")};

    // Site constants, loaded once at start-up.
    QString calchourz; // check-in time of day, HH:MM:SS
    QString calchourv; // check-out time of day, [-]HH:MM:SS
    QVariant bronbreak;
    QVariant nopaybreak;

    // This workstation's identity in the change log.
    QString workstation;
    // The database account the run works as: the clerk who logged in, or connect.ini's UID.
    QString account;

    // Hand-over tables, at most one row each: the booker and room of a cancelled booking
    // for the check-in window; the room and day a pointer action leaves for the booking
    // window and for the check-in window.
    RowSet curbronzasel{QStringLiteral("curbronzasel"),
                        {Field::text(QStringLiteral("cfam"), 50), Field::text(QStringLiteral("cimya"), 50),
                         Field::text(QStringLiteral("cotch"), 50), Field::date(QStringLiteral("ddr")),
                         Field::text(QStringLiteral("ckorp"), 5), Field::text(QStringLiteral("ckomn"), 5)}};
    RowSet curnewbron{QStringLiteral("curnewbron"),
                      {Field::date(QStringLiteral("ddn")), Field::moment(QStringLiteral("ttn")),
                       Field::text(QStringLiteral("ckorp"), 5), Field::text(QStringLiteral("ckomn"), 5)}};
    RowSet curnewzasel{QStringLiteral("curnewzasel"),
                       {Field::date(QStringLiteral("ddz")), Field::moment(QStringLiteral("ttz")),
                        Field::text(QStringLiteral("ckorp"), 5), Field::text(QStringLiteral("ckomn"), 5)}};

    // Values that windows and the calendar pickers exchange by name: the working periods
    // statdate0, statdate1, gstatdate0, gstatdate1 and the picker slots m_ddr ... m_ttv.
    // A name never set reads as an empty value.
    QVariant value(const QString &name) const { return named.value(name.toLower()); }
    void setValue(const QString &name, const QVariant &v) { named.insert(name.toLower(), v); }

    // The values of start-up: every value back to its first state, and both working periods
    // from today to three calendar months on (the month's last day where that day number
    // does not exist: 30.11 gives the end of February).
    void reset(const QDate &today);

    QDate statdate0() const { return value(QStringLiteral("statdate0")).toDate(); }
    QDate statdate1() const { return value(QStringLiteral("statdate1")).toDate(); }

private:
    QHash<QString, QVariant> named;
};

Globals &globals();

// Writes the one row of a hand-over table: every row it had is removed first.
void handOver(RowSet &table, const QVariantHash &row);

// The moment rule with the site's hours on the current row of a set: the moment field
// becomes the date field's date at the check-in hour (a start) or the next day at the
// check-out hour (an end); an empty date empties it.
void followStartDate(RowSet &set, const QString &dateField, const QString &momentField);
void followEndDate(RowSet &set, const QString &dateField, const QString &momentField);
