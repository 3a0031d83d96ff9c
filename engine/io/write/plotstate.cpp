// The plot state, one per process (the engine runs on one thread), and
// the drawing-action vocabulary.
#include "engine/io/write/plotstate.h"

S_PLOT_STATE plotState;

const char Xdef[] = "X";
const char Ydef[] = "Y";

const char* const namq[] = {"line", "cross",  "square", "triangle", "diamond", "circle",
                            "star", "dstar",  "bar",    "dot",      "SQUARE",  "TRIANGLE",
                            "DIAMOND", "CIRCLE", "STAR", "DSTAR",   "BAR",     ""};
