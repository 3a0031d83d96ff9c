// The short object record writer (see wrobjshort.h).
#include "engine/projectfile/wrobjshort.h"

int wrObjectShort(const char*, S_OB_*, unsigned int, int, const char*) { return 0; }
