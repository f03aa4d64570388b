#pragma once
// Fields of the stays (zasel), as the check-in window's rows hold them: the stay's id as znid,
// its guest's as lnid.

#include <QLatin1StringView>

namespace fields::zasel {
inline constexpr QLatin1StringView lnid{"lnid"}, znid{"znid"}, ttz{"ttz"}, ttv{"ttv"},
                                   ckorp{"ckorp"}, ckomn{"ckomn"};
} // namespace fields::zasel
