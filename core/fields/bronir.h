#pragma once
// Fields of the booking lines (bronir), as rows of the booking window's lines hold them.

#include <QLatin1StringView>

namespace fields::bronir {
inline constexpr QLatin1StringView rowid{"rowid"};
inline constexpr QLatin1StringView nid{"nid"};
inline constexpr QLatin1StringView ddub{"ddub"};
inline constexpr QLatin1StringView ddn{"ddn"};
inline constexpr QLatin1StringView ddk{"ddk"};
inline constexpr QLatin1StringView ttn{"ttn"};
inline constexpr QLatin1StringView ttk{"ttk"};
inline constexpr QLatin1StringView ckorp{"ckorp"};
inline constexpr QLatin1StringView ckomn{"ckomn"};
inline constexpr QLatin1StringView nmest{"nmest"};
inline constexpr QLatin1StringView ddso{"ddso"};
inline constexpr QLatin1StringView ddo{"ddo"};
} // namespace fields::bronir
