// The make command (vkMake, declared with the command handlers) and its
// obsolete pseudo-object form.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_MAKECMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_MAKECMD_H

// make pseudo: " obsolete", 0.
int mkPseudoObject();

#endif
