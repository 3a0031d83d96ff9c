// The make forms that prepare continuous fields: make map potential (grid
// potential maps over a box around source atoms), make born (Born radii)
// and make boundary (the boundary-element dielectric boundary).
#ifndef VKB_ENGINE_OBJECTS_MAPCMDS_H
#define VKB_ENGINE_OBJECTS_MAPCMDS_H

// Command handlers: 1, or 0 after an error.
int vkMkMapPot();
int vkMkBorn();
int vkMkbuun();

#endif
