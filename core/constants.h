#pragma once
// The site constants of table `const`: the check-in hour calchourz and the check-out hour
// calchourv, as the constants window (forms/frmconst) checks, normalises and stores them.
// The running program keeps the hours it loaded at start-up; what is stored here applies
// from the next start.

#include "core/gateway.h"

#include <QString>

#include <optional>

struct SiteHours {
    QString calchourz; // HH:MM:SS
    QString calchourv; // [-]HH:MM:SS
};

// A time of day typed into a field masked 99:99:99, as HH:MM:SS: the hours before the
// first ":", the minutes and seconds in the two characters after the first and the second
// ":", a blank digit counting as 0. Nothing when the hours are not 0 to 23 or the minutes
// or seconds not 0 to 59.
std::optional<QString> normalisedHour(const QString &typed);

// Both fields checked and normalised, the check-out hour with a leading "-" when `minus`;
// nothing unless both are valid and the check-out text is smaller than the check-in text
// (compared as text, so a signed check-out hour is always smaller). A signed hour counts
// back from the midnight after a stay's last day, so that moment must still come after the
// check-in hour of that day, or a one-day voucher would end before it began: with
// 14:00:00, "-09:59:59" (14:00:01) is stored, "-10:00:00" and "-23:00:00" are not.
std::optional<SiteHours> checkedHours(const QString &checkIn, const QString &checkOut, bool minus);

// A stored hour as its masked field shows it: the time without a sign.
QString shownHour(const QString &stored);

// The hours of the row of `const`; nothing when it cannot be read or has no row.
std::optional<SiteHours> readSiteHours(db::Connection &connection);
// Stores both hours in the row of `const`; false when the statement failed.
bool storeSiteHours(db::Connection &connection, const SiteHours &hours);
