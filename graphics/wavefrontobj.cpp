// The Wavefront OBJ reader.
#include "graphics/wavefront.h"

bool readGrobWavefront(int, S_VAGROB*, const char*) { return false; }
