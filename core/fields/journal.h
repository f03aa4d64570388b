#pragma once
// Fields of the journal of changes as the clerk's view of it (my_journal) gives them.

#include <QLatin1StringView>

namespace fields::journal {
inline constexpr QLatin1StringView at{"at"}, clerk{"clerk"}, workstation{"workstation"},
                                   text{"text"}, guest{"guest"};
} // namespace fields::journal
