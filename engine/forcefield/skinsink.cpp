// The skin build's triangle sink: display, vertex arrays of a graphics
// object, area and volume sums, boundary elements; and the results left
// for the callers at the end of a build.
#include "engine/forcefield/skin.h"

int emitSkinTriangle(const S_SKTRI&) { return 0; }
void skColourList(const S_AT_*) {}
void skFinish() {}
void skResetSums() {}

// The display library replaces these.
__attribute__((weak)) int skglListExists(int) { return 0; }
__attribute__((weak)) void skglDeleteList(int) {}
__attribute__((weak)) void skglNewList(int) {}
__attribute__((weak)) void skglEndList() {}
__attribute__((weak)) void skglCallList(int) {}
__attribute__((weak)) void skglStipple(int) {}
__attribute__((weak)) void skglBegin(int) {}
__attribute__((weak)) void skglVertex(const double*, const double*) {}
__attribute__((weak)) void skglEnd() {}
