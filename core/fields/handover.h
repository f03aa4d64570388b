#pragma once
// Fields of the hand-over tables (see Globals): the booker and room of a cancelled booking for
// the check-in window, and the room and day a pointer action leaves for the booking window and
// for the check-in window.

#include <QLatin1StringView>

namespace fields::curbronzasel {
inline constexpr QLatin1StringView cfam{"cfam"}, cimya{"cimya"}, cotch{"cotch"}, ddr{"ddr"},
                                   ckorp{"ckorp"}, ckomn{"ckomn"};
} // namespace fields::curbronzasel

namespace fields::curnewbron {
inline constexpr QLatin1StringView ddn{"ddn"}, ttn{"ttn"}, ckorp{"ckorp"}, ckomn{"ckomn"};
} // namespace fields::curnewbron

namespace fields::curnewzasel {
inline constexpr QLatin1StringView ddz{"ddz"}, ttz{"ttz"}, ckorp{"ckorp"}, ckomn{"ckomn"};
} // namespace fields::curnewzasel
