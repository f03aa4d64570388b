/*
 * Opens the kateg dictionary through openDictionary, which the other dictionaries share.
 */
#include "forms/frmkateg_cs.h"

#include "forms/frmdictionary.h"

void frmkateg_cs()
{
    openDictionary(dictionaries::kateg);
}
