#pragma once
// Fields of the actual arrivals and departures (priot), as the check-in window's rows hold
// them: the row's id as ponid, its guest's as lnid.

#include <QLatin1StringView>

namespace fields::priot {
inline constexpr QLatin1StringView lnid{"lnid"}, ponid{"ponid"}, ttpf{"ttpf"}, ttof{"ttof"};
} // namespace fields::priot
