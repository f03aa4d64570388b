/*
 * Hands the diagnoses table description to the shared dictionary window opener.
 */
#include "windows/frmdiag_cs.h"

#include "windows/frmdictionary.h"

void frmdiag_cs()
{
    openDictionary(dictionaries::diagnoses);
}
