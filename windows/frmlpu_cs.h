#pragma once
// The medical institutions dictionary "ЛПУ" (window FRMLPU_CS): opened from the reference
// menu, or brought forward when open. The window is forms/frmdictionary.

void frmlpu_cs();
