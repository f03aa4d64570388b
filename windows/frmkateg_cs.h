#pragma once
// The room categories "Категории номеров" (window FRMKATEG_CS), browsed only: opened from
// the reference menu, or brought forward when open. The window is forms/frmdictionary.

void frmkateg_cs();
