// Compiled in every build so the layout assertions of both contracts are checked.
#include "contracts/FormLib.h"
#include "contracts/ViewLib.h"
