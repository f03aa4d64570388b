/*
 * Opens the tip dictionary through openDictionary, which the other dictionaries share.
 */
#include "forms/frmtip_cs.h"

#include "forms/frmdictionary.h"

void frmtip_cs()
{
    openDictionary(dictionaries::tip);
}
