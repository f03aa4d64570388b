#pragma once
// Fields of the buildings (korpstat).

#include <QLatin1StringView>

namespace fields::korpstat {
inline constexpr QLatin1StringView ckorp{"ckorp"}, netag{"netag"};
} // namespace fields::korpstat
