/*
 * Opens the shared dictionary window on the voucher type table.
 */
#include "windows/frmtip_cs.h"

#include "windows/frmdictionary.h"

void frmtip_cs()
{
    openDictionary(dictionaries::tip);
}
