// The assignment statement of the command language for names, scalars,
// strings, logicals and selections, and the one-line display of a single
// value word.
#ifndef VKB_ENGINE_SHELL_VARS_ASSIGN_H
#define VKB_ENGINE_SHELL_VARS_ASSIGN_H

// Executes the assignment (or the display of a single word) held in the
// shell's current command. Returns 1, or 0 after an error message; on
// success the target word points at the target record.
int vkShAssign();

#endif
