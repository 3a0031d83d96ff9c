// What the index-entry reader needs of the graphics objects until they are
// built: the graphics-object reader.
#ifndef VKB_ENGINE_IO_GROB_SERVICES_H
#define VKB_ENGINE_IO_GROB_SERVICES_H

// Reads a graphics object from the current input: "[2796] not supported in
// this configuration" and 0 until the graphics objects are built.
int rdGrob(const char* section, const char* name);

#endif
