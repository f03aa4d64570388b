#include "app/globals.h"

Globals &globals()
{
    static Globals g;
    return g;
}
