#pragma once
// Program-wide values, created at start-up and readable and writable by every window.

#include "data/gateway.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

struct Globals {
    db::Connection *gnsoed = nullptr; // the one server connection of the run

    int q = 7; // floor band height of the floor plans, in grid steps of 24 pixels
    QStringList months;   // "ЯНВАРЬ" .. "ДЕКАБРЬ", index 0 = January
    QStringList weekdays; // "ПН" .. "ВС", index 0 = Monday

    // Site constants, loaded once at start-up.
    QString calchourz; // check-in time of day, HH:MM:SS
    QString calchourv; // check-out time of day, [-]HH:MM:SS
    QVariant bronbreak;
    QVariant nopaybreak;

    // This workstation's identity in the change log.
    QString workstation;

    // Values that windows and the calendar pickers exchange by name: the working periods
    // statdate0, statdate1, gstatdate0, gstatdate1 and the picker slots m_ddr ... m_ttv.
    // A name never set reads as an empty value.
    QVariant value(const QString &name) const { return named.value(name.toLower()); }
    void setValue(const QString &name, const QVariant &v) { named.insert(name.toLower(), v); }

    QDate statdate0() const { return value(QStringLiteral("statdate0")).toDate(); }
    QDate statdate1() const { return value(QStringLiteral("statdate1")).toDate(); }

private:
    QHash<QString, QVariant> named;
};

Globals &globals();
