/*
 * Hands the medical institutions table description to the shared dictionary window opener.
 */
#include "windows/frmlpu_cs.h"

#include "windows/frmdictionary.h"

void frmlpu_cs()
{
    openDictionary(dictionaries::lpu);
}
