#pragma once
// Fields of the guests (ludi), as the check-in window's rows hold them: the guest's id as lnid.

#include <QLatin1StringView>

namespace fields::ludi {
inline constexpr QLatin1StringView lnid{"lnid"};
inline constexpr QLatin1StringView cfam{"cfam"};
inline constexpr QLatin1StringView cimya{"cimya"};
inline constexpr QLatin1StringView cotch{"cotch"};
inline constexpr QLatin1StringView ddr{"ddr"};
inline constexpr QLatin1StringView lris{"lris"};
inline constexpr QLatin1StringView seria{"seria"};
inline constexpr QLatin1StringView nomer{"nomer"};
inline constexpr QLatin1StringView kem{"kem"};
inline constexpr QLatin1StringView kogda{"kogda"};
inline constexpr QLatin1StringView diagnose{"diagnose"};
inline constexpr QLatin1StringView lpu{"lpu"};
inline constexpr QLatin1StringView addrstr{"addrstr"};
inline constexpr QLatin1StringView mrstr{"mrstr"};
inline constexpr QLatin1StringView dom{"dom"};
inline constexpr QLatin1StringView korp{"korp"};
inline constexpr QLatin1StringView kv{"kv"};
inline constexpr QLatin1StringView soc{"soc"};
inline constexpr QLatin1StringView nomer_ib{"nomer_ib"};
inline constexpr QLatin1StringView prim{"prim"};
} // namespace fields::ludi
