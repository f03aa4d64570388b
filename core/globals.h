#pragma once
// Program-wide values, created at start-up and readable and writable by every window.

#include "core/fields/handover.h"
#include "core/gateway.h"
#include "core/rowset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// The program-wide values that windows and the calendar pickers exchange: the working
// periods and the pickers' slots, each of which holds a date, a moment, a text or nothing.
// An enumerator each, so that a misspelt name does not compile.
enum class Named {
    statdate0, statdate1,   // the chessboard's working period
    gstatdate0, gstatdate1, // the charts' period
    jdate0, jdate1,         // the journal of changes' period
    m_ddr, m_ddub, m_ddn, m_ddk, m_ttn, m_ttk, m_ddp, m_ddo, m_ttp, m_tto, m_ttpf, m_ttof, m_ttz, m_ttv,
};
inline constexpr int kNamedCount = int(Named::m_ttv) + 1;
// The value's name as the program writes it ("statdate0", "m_ddr").
QString nameOf(Named name);
// The picker slot of a grid column: m_ddn for ddn; nothing for a column without one.
std::optional<Named> pickerSlot(const QString &column);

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
                        {Field::text(fields::curbronzasel::cfam, 50), Field::text(fields::curbronzasel::cimya, 50),
                         Field::text(fields::curbronzasel::cotch, 50), Field::date(fields::curbronzasel::ddr),
                         Field::text(fields::curbronzasel::ckorp, 5), Field::text(fields::curbronzasel::ckomn, 5)}};
    RowSet curnewbron{QStringLiteral("curnewbron"),
                      {Field::date(fields::curnewbron::ddn), Field::moment(fields::curnewbron::ttn),
                       Field::text(fields::curnewbron::ckorp, 5), Field::text(fields::curnewbron::ckomn, 5)}};
    RowSet curnewzasel{QStringLiteral("curnewzasel"),
                       {Field::date(fields::curnewzasel::ddz), Field::moment(fields::curnewzasel::ttz),
                        Field::text(fields::curnewzasel::ckorp, 5), Field::text(fields::curnewzasel::ckomn, 5)}};

    // The values that windows and the calendar pickers exchange (see Named); one never set
    // reads as an empty value.
    QVariant value(Named name) const { return named[size_t(name)]; }
    void setValue(Named name, const QVariant &v) { named[size_t(name)] = v; }

    // The values of start-up: every value back to its first state, and both working periods
    // from today to three calendar months on (the month's last day where that day number
    // does not exist: 30.11 gives the end of February).
    void reset(const QDate &today);

    // The chessboard's working period and the charts' period.
    QDate statdate0() const { return value(Named::statdate0).toDate(); }
    QDate statdate1() const { return value(Named::statdate1).toDate(); }
    QDate gstatdate0() const { return value(Named::gstatdate0).toDate(); }
    QDate gstatdate1() const { return value(Named::gstatdate1).toDate(); }

private:
    std::array<QVariant, kNamedCount> named;
};

Globals &globals();

// Writes the one row of a hand-over table: every row it had is removed first.
void handOver(RowSet &table, const QVariantHash &row);

// The moment rule with the site's hours on the current row of a set: the moment field
// becomes the date field's date at the check-in hour (a start) or the next day at the
// check-out hour (an end); an empty date empties it.
void followStartDate(RowSet &set, const QString &dateField, const QString &momentField);
void followEndDate(RowSet &set, const QString &dateField, const QString &momentField);
