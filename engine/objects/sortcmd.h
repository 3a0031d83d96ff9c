// The sort command: arrays, tables and objects ordered by keys.
#ifndef VKB_ENGINE_OBJECTS_SORTCMD_H
#define VKB_ENGINE_OBJECTS_SORTCMD_H

// sort <arrays|table|objects> ...
int vkSort();

#endif
