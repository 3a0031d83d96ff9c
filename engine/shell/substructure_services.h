// What the interpreter needs of the substructure search until that
// subsystem is built: the default key patterns that start-up copies into
// the string array S_chemkeys.
#ifndef VKB_ENGINE_SHELL_SUBSTRUCTURE_SERVICES_H
#define VKB_ENGINE_SHELL_SUBSTRUCTURE_SERVICES_H

enum { CHEMKEYS_COUNT = 96 };

// The key patterns, key 0 first, followed by a null pointer.
extern const char* const chemkeys_[CHEMKEYS_COUNT + 1];

#endif
