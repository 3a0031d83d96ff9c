// Interpreter services that start-up calls and whose own Parts are not built
// yet: the exit hook, the terminal size, the system
// collection. Each
// moves to its own file, and out of this one, when its Part is built.
#ifndef VKB_ENGINE_SHELL_STARTUP_PENDING_H
#define VKB_ENGINE_SHELL_STARTUP_PENDING_H

// Sets the terminal size of the current shell (80 by 24 unless the output
// is a terminal that tells its size); returns the columns.
int fnwwsz();

#endif
