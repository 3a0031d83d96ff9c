// Least form of the compiling of a graphics object's lists; it goes when
// the graphics-object lists land.
#include "graphics/dsgrob_services.h"

__attribute__((weak)) void compileGrob(S_VAGROB*) {}
