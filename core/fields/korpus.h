#pragma once
// Fields of the rooms placed on the floor plans (korpus).

#include <QLatin1StringView>

namespace fields::korpus {
inline constexpr QLatin1StringView ckorp{"ckorp"}, ckomn{"ckomn"}, netag{"netag"}, x{"x"}, y{"y"},
                                   nmest{"nmest"}, nkateg{"nkateg"};
} // namespace fields::korpus
