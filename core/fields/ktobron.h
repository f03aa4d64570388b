#pragma once
// Fields of the bookers (ktobron), as rows of the booking window's bookers hold them.

#include <QLatin1StringView>

namespace fields::ktobron {
inline constexpr QLatin1StringView nid{"nid"};
inline constexpr QLatin1StringView cfam{"cfam"};
inline constexpr QLatin1StringView cimya{"cimya"};
inline constexpr QLatin1StringView cotch{"cotch"};
inline constexpr QLatin1StringView ddr{"ddr"};
} // namespace fields::ktobron
