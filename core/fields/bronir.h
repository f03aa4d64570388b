#pragma once
// Fields of the booking lines (bronir), as rows of the booking window's lines hold them.

#include <QLatin1StringView>

namespace fields::bronir {
inline constexpr QLatin1StringView rowid{"rowid"}, nid{"nid"}, ddub{"ddub"}, ddn{"ddn"}, ddk{"ddk"},
                                   ttn{"ttn"}, ttk{"ttk"}, ckorp{"ckorp"}, ckomn{"ckomn"},
                                   nmest{"nmest"}, ddso{"ddso"}, ddo{"ddo"};
} // namespace fields::bronir
