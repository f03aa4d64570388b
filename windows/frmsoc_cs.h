#pragma once
// The social statuses dictionary "Социальные статусы" (window FRMSOC_CS): opened from the
// reference menu, or brought forward when open. The window is forms/frmdictionary.

void frmsoc_cs();
