/*
 * Hands the room categories table description to the shared dictionary window opener.
 */
#include "windows/frmkateg_cs.h"

#include "windows/frmdictionary.h"

void frmkateg_cs()
{
    openDictionary(dictionaries::kateg);
}
