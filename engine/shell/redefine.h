// Settings given on a command line (name=value among the arguments) that
// hold only while the command or macro call runs: saved values, grouped
// per command in progress.
#ifndef VKB_ENGINE_SHELL_REDEFINE_H
#define VKB_ENGINE_SHELL_REDEFINE_H

#include "base/kivvariant.h"

struct S_CMWD;

// One saved value of a redefined variable.
struct S_STORE_INFO {
  int type = 0;              // word type of the variable; 0: nothing saved
  void* variable = nullptr;  // S_VAII, S_VADB, S_VAST, S_VALO or S_VAPREF
  KivVariant value;          // the value before the redefinition
  // Records the variable's current value and assigns the value word.
  // Returns 1, or 0 after reporting an unsuitable pair.
  int save(const S_CMWD* variableWord, const S_CMWD* valueWord);
  // Writes the saved value back.
  void restore() const;
};

// Opens a group for the current command, applies its name=value triples
// and unlinks them from the command's word list.
void pushVariableRedefinitions();
// Restores the values of the newest group and removes it; nothing when no
// group exists.
void popVariableRedefinitions();
// Groups in progress (0 before the first push).
int redefinitionDepth();

#endif
