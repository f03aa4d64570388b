#pragma once
// Fields of the site constants (const).

#include <QLatin1StringView>

namespace fields::const_ {
inline constexpr QLatin1StringView calchourz{"calchourz"};
inline constexpr QLatin1StringView calchourv{"calchourv"};
inline constexpr QLatin1StringView bronbreak{"bronbreak"};
inline constexpr QLatin1StringView nopaybreak{"nopaybreak"};
} // namespace fields::const_
