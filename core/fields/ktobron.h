#pragma once
// Fields of the bookers (ktobron), as rows of the booking window's bookers hold them.

#include <QLatin1StringView>

namespace fields::ktobron {
inline constexpr QLatin1StringView nid{"nid"}, cfam{"cfam"}, cimya{"cimya"}, cotch{"cotch"},
                                   ddr{"ddr"};
} // namespace fields::ktobron
