#pragma once
// Fields of the dictionaries: the room categories (kateg), the voucher types (tip), and the
// coded names of diagnoses, medical institutions (lpu) and social statuses (soc), which share
// one shape.

#include <QLatin1StringView>

namespace fields::kateg {
inline constexpr QLatin1StringView nkod{"nkod"}, ckateg{"ckateg"};
} // namespace fields::kateg

namespace fields::tip {
inline constexpr QLatin1StringView nkod{"nkod"}, ctip{"ctip"};
} // namespace fields::tip

// diagnoses, lpu, soc
namespace fields::coded {
inline constexpr QLatin1StringView code{"code"}, name{"name"};
} // namespace fields::coded
