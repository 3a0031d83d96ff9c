// Maps from structure factors: make map factor (a table's real and
// imaginary parts synthesised into a map), restore (map: the factors that
// make factor left in the current map's grid back into a map; distance:
// the restraint atoms by their names) and make transform.
#ifndef VKB_ENGINE_MAPS_MAPFACTOR_H
#define VKB_ENGINE_MAPS_MAPFACTOR_H

// The command handlers: 1, or 0 after a message.
int vkMkMapFactor();
int vkRestore();
// Checks its maps and reports that the command is not there yet: always 0.
int vkMkTransform();

#endif
