#pragma once
// Fields of the stays (zasel), as the check-in window's rows hold them: the stay's id as znid,
// its guest's as lnid.

#include <QLatin1StringView>

namespace fields::zasel {
inline constexpr QLatin1StringView lnid{"lnid"};
inline constexpr QLatin1StringView znid{"znid"};
inline constexpr QLatin1StringView ttz{"ttz"};
inline constexpr QLatin1StringView ttv{"ttv"};
inline constexpr QLatin1StringView ckorp{"ckorp"};
inline constexpr QLatin1StringView ckomn{"ckomn"};
} // namespace fields::zasel
