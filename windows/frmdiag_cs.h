#pragma once
// The diagnoses dictionary "Диагнозы" (window FRMDIAG_CS): opened from the reference
// menu, or brought forward when open. The window is forms/frmdictionary.

void frmdiag_cs();
