// The group command's dispatcher.
#ifndef VKB_ENGINE_OBJECTS_GROUPCMD_H
#define VKB_ENGINE_OBJECTS_GROUPCMD_H

// group t.A [t.B "op[,name]" | all "op"]... [name=] [separator=]
int vkGroup();

#endif
