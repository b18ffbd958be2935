#pragma once
#include "platform/DirectDrawManager.h"

// The display-driver choice of --SELDRIVER: the descriptions in a list, the
// first selected; the index chosen with OK, or -1.
int ShowDriverDialog(const DisplayDriverRecord* records, int count);
