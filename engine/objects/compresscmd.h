// The compress command: its dispatch over the forms it takes.
#ifndef VKB_ENGINE_OBJECTS_COMPRESSCMD_H
#define VKB_ENGINE_OBJECTS_COMPRESSCMD_H

// The compress command: its binary form; the modelling forms are not built.
int vkCompress();

#endif
