#pragma once
// Fields of the journal of changes as the clerk's view of it (my_journal) gives them.

#include <QLatin1StringView>

namespace fields::journal {
inline constexpr QLatin1StringView at{"at"};
inline constexpr QLatin1StringView clerk{"clerk"};
inline constexpr QLatin1StringView workstation{"workstation"};
inline constexpr QLatin1StringView text{"text"};
inline constexpr QLatin1StringView guest{"guest"};
} // namespace fields::journal
