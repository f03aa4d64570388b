#pragma once
// Fields of the vouchers (putevki), as the check-in window's rows hold them: the voucher's id as
// pnid, its guest's as lnid.

#include <QLatin1StringView>

namespace fields::putevki {
inline constexpr QLatin1StringView lnid{"lnid"};
inline constexpr QLatin1StringView pnid{"pnid"};
inline constexpr QLatin1StringView cnomer{"cnomer"};
inline constexpr QLatin1StringView ddp{"ddp"};
inline constexpr QLatin1StringView ddo{"ddo"};
inline constexpr QLatin1StringView ttp{"ttp"};
inline constexpr QLatin1StringView tto{"tto"};
inline constexpr QLatin1StringView ntip{"ntip"};
inline constexpr QLatin1StringView lotrtalon{"lotrtalon"};
inline constexpr QLatin1StringView price{"price"};
} // namespace fields::putevki
