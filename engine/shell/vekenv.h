// The process-wide environment of the engine: the text of the built-in
// start-up macro that every new shell runs first.
#ifndef VKB_ENGINE_SHELL_VEKENV_H
#define VKB_ENGINE_SHELL_VEKENV_H

#include "base/kivstring.h"

class VekEnv {
public:
  static KivString cool;  // defines the macro "cool" (display of a molecule)
};

#endif
