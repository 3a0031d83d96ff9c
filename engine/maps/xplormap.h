// The XPLOR map text reader: the standard layout (a, b, c triples of the
// sectioning record) and the engine writer's own (section triple first).
#ifndef VKB_ENGINE_MAPS_XPLORMAP_H
#define VKB_ENGINE_MAPS_XPLORMAP_H

// read map xplor: the file named by the next string argument (default
// "def", extension ".map") into the map "m_" + base name. 1, or 0.
int rdMapXPLOR();

// The XPLOR file path into the map variable name (null: "m_" + the file's
// base name). 1, or 0 after a reported failure with no map left.
int xplorRead(const char* path, const char* name);

#endif
