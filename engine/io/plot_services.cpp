// The plot state in least form: one per process, as the engine runs on one
// thread.
#include "engine/io/plot_services.h"

S_PLOT_STATE plotState;
