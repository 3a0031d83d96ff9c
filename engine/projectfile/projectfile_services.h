// What the interpreter needs of the binary project file and session
// persistence until that subsystem is built: the start-up copy of the
// default preferences.
#ifndef VKB_ENGINE_PROJECTFILE_PROJECTFILE_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_PROJECTFILE_SERVICES_H

// Saves the current choice of every system preference of the current shell
// as its default (sh->defaultPreferences); called at start-up when the shell
// is not embedded. Returns 1, or 0 after the allocation message.
int rdSystemPreferences();

#endif
