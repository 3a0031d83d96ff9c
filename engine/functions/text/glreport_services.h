// What the Version function asks of the display: the report of the OpenGL
// implementation behind the graphics window. Defined by the graphics
// library (graphics/render/glreport.cpp); the weak stand-in of programs
// without it reports nothing.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_GLREPORT_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_TEXT_GLREPORT_SERVICES_H

#include "base/values/kivstring.h"

// Vendor, renderer and version lines of the current GL context; with full
// also its extensions and limits. Empty without a context.
KivString openglReport(bool full);

#endif
