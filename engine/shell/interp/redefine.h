// Settings given on a command line (name=value among the arguments) that
// hold only while the command or macro call runs: saved values, grouped
// per command in progress.
#ifndef VKB_ENGINE_SHELL_INTERP_REDEFINE_H
#define VKB_ENGINE_SHELL_INTERP_REDEFINE_H

// Opens a group for the current command, applies its name=value triples
// and unlinks them from the command's word list.
void pushVariableRedefinitions();
// Restores the values of the newest group and removes it; nothing when no
// group exists.
void popVariableRedefinitions();
// Groups in progress (0 before the first push).
int redefinitionDepth();

#endif
