// Least form of the engine utilities' default molecule-file index, which
// the write index handler calls.
#ifndef VKB_ENGINE_PROJECTFILE_UTIL_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_UTIL_SERVICES_H

// The index of the molecule file named by the command's next string: a
// temporary description table indexing "ID", handed to the MOL2 writer
// when the extension holds a 2, else to the SD-file writer. The writer's
// flag; 0 without a base name or an extension.
int mkMolIndexDefault();

#endif
