// The split command's dispatcher.
#ifndef VKB_ENGINE_OBJECTS_SPLITCMD_H
#define VKB_ENGINE_OBJECTS_SPLITCMD_H

// split t.A [separator=] [name=]
int vkSplit();

#endif
