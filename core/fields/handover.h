#pragma once
// Fields of the hand-over tables (see Globals): the booker and room of a cancelled booking for
// the check-in window, and the room and day a pointer action leaves for the booking window and
// for the check-in window.

#include <QLatin1StringView>

namespace fields::curbronzasel {
inline constexpr QLatin1StringView cfam{"cfam"};
inline constexpr QLatin1StringView cimya{"cimya"};
inline constexpr QLatin1StringView cotch{"cotch"};
inline constexpr QLatin1StringView ddr{"ddr"};
inline constexpr QLatin1StringView ckorp{"ckorp"};
inline constexpr QLatin1StringView ckomn{"ckomn"};
} // namespace fields::curbronzasel

namespace fields::curnewbron {
inline constexpr QLatin1StringView ddn{"ddn"};
inline constexpr QLatin1StringView ttn{"ttn"};
inline constexpr QLatin1StringView ckorp{"ckorp"};
inline constexpr QLatin1StringView ckomn{"ckomn"};
} // namespace fields::curnewbron

namespace fields::curnewzasel {
inline constexpr QLatin1StringView ddz{"ddz"};
inline constexpr QLatin1StringView ttz{"ttz"};
inline constexpr QLatin1StringView ckorp{"ckorp"};
inline constexpr QLatin1StringView ckomn{"ckomn"};
} // namespace fields::curnewzasel
