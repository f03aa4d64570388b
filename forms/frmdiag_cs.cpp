/*
 * Opens the diagnoses dictionary through openDictionary, which the other dictionaries share.
 */
#include "forms/frmdiag_cs.h"

#include "forms/frmdictionary.h"

void frmdiag_cs()
{
    openDictionary(dictionaries::diagnoses);
}
