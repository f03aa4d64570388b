#pragma once
// The voucher types "Типы путевок" (window FRMTIP_CS), browsed only: opened from the
// reference menu, or brought forward when open. The window is forms/frmdictionary.

void frmtip_cs();
