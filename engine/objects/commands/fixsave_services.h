// Freeing every variable of an object with its fixed state saved one bit
// up in each mask (unfixSaveAll), and putting the state back
// (fixRestoreAll). Least forms until the chemistry bridge's own land.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_FIXSAVE_SERVICES_H
#define VKB_ENGINE_OBJECTS_COMMANDS_FIXSAVE_SERVICES_H

struct S_OB_;

void unfixSaveAll(S_OB_* object);
void fixRestoreAll(S_OB_* object);

#endif
