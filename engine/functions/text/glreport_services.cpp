// Stand-in of the display's OpenGL report for programs without the
// graphics library: no context, no report.
#include "engine/functions/text/glreport_services.h"

__attribute__((weak)) KivString openglReport(bool) { return KivString(); }
