/*
 * Opens the lpu dictionary through openDictionary, which the other dictionaries share.
 */
#include "forms/frmlpu_cs.h"

#include "forms/frmdictionary.h"

void frmlpu_cs()
{
    openDictionary(dictionaries::lpu);
}
