// What the directory, stack and sstructure commands call in the sequence
// subsystem; least forms until it lands.
#ifndef VKB_ENGINE_SHELL_DIRCMDS_SERVICES_H
#define VKB_ENGINE_SHELL_DIRCMDS_SERVICES_H

struct S_VASE;

// The secondary-structure string of a sequence, whole (from = to = 0) or
// for the 1-based range between from and to (either order). 1, or 0 after
// a message.
int vkSetSeqSstructure(S_VASE* sequence, const char* text, int from, int to);

#endif
