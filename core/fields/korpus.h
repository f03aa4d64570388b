#pragma once
// Fields of the rooms placed on the floor plans (korpus).

#include <QLatin1StringView>

namespace fields::korpus {
inline constexpr QLatin1StringView ckorp{"ckorp"};
inline constexpr QLatin1StringView ckomn{"ckomn"};
inline constexpr QLatin1StringView netag{"netag"};
inline constexpr QLatin1StringView x{"x"};
inline constexpr QLatin1StringView y{"y"};
inline constexpr QLatin1StringView nmest{"nmest"};
inline constexpr QLatin1StringView nkateg{"nkateg"};
} // namespace fields::korpus
