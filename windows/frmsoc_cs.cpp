/*
 * Opens the shared dictionary window on the dictionaries::soc description.
 */
#include "windows/frmsoc_cs.h"

#include "windows/frmdictionary.h"

void frmsoc_cs()
{
    openDictionary(dictionaries::soc);
}
