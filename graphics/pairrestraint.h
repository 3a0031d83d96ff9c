// The restraint-bound rule and the restraint operations on pair-distance
// sets, for the display's pair makers: they live beside the sets in the
// engine, which the set command and the superposition call without the
// display.
#ifndef VKB_GRAPHICS_PAIRRESTRAINT_H
#define VKB_GRAPHICS_PAIRRESTRAINT_H

#include "engine/objects/pairrestraint.h"

#endif
