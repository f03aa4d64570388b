#pragma once
// Fields of the guests (ludi), as the check-in window's rows hold them: the guest's id as lnid.

#include <QLatin1StringView>

namespace fields::ludi {
inline constexpr QLatin1StringView lnid{"lnid"}, cfam{"cfam"}, cimya{"cimya"}, cotch{"cotch"},
                                   ddr{"ddr"}, lris{"lris"}, seria{"seria"}, nomer{"nomer"},
                                   kem{"kem"}, kogda{"kogda"}, diagnose{"diagnose"}, lpu{"lpu"},
                                   addrstr{"addrstr"}, mrstr{"mrstr"}, dom{"dom"}, korp{"korp"},
                                   kv{"kv"}, soc{"soc"}, nomer_ib{"nomer_ib"}, prim{"prim"};
} // namespace fields::ludi
