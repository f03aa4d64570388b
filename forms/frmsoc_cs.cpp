/*
 * Opens the soc dictionary through openDictionary, which the other dictionaries share.
 */
#include "forms/frmsoc_cs.h"

#include "forms/frmdictionary.h"

void frmsoc_cs()
{
    openDictionary(dictionaries::soc);
}
