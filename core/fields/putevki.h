#pragma once
// Fields of the vouchers (putevki), as the check-in window's rows hold them: the voucher's id as
// pnid, its guest's as lnid.

#include <QLatin1StringView>

namespace fields::putevki {
inline constexpr QLatin1StringView lnid{"lnid"}, pnid{"pnid"}, cnomer{"cnomer"}, ddp{"ddp"},
                                   ddo{"ddo"}, ttp{"ttp"}, tto{"tto"}, ntip{"ntip"},
                                   lotrtalon{"lotrtalon"}, price{"price"};
} // namespace fields::putevki
