// Interpreter services that start-up calls and whose own Parts are not built
// yet: the exit hook, the terminal size, the system
// collection and the start-up macro text. Each
// moves to its own file, and out of this one, when its Part is built.
#ifndef VKB_ENGINE_SHELL_STARTUP_PENDING_H
#define VKB_ENGINE_SHELL_STARTUP_PENDING_H

#include "base/kivstring.h"  // for VekEnv::cool

// The engine's exit hook: the engine never ends its own process, so it
// returns without effect.
void vkExitVEK(int code);

// Sets the terminal size of the current shell (80 by 24 unless the output
// is a terminal that tells its size); returns the columns.
int fnwwsz();

// Creates the system collection HTTP.cookies. Returns 1.
int initCollections();

// The process-wide environment of the engine.
class VekEnv {
public:
  static KivString cool;  // text of the start-up macro "cool"
};

#endif
