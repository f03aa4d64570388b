#pragma once
// Fields of the site constants (const).

#include <QLatin1StringView>

namespace fields::const_ {
inline constexpr QLatin1StringView calchourz{"calchourz"}, calchourv{"calchourv"},
                                   bronbreak{"bronbreak"}, nopaybreak{"nopaybreak"};
} // namespace fields::const_
