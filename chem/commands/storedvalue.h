// The saved value of a variable redefined on a command line (name=value
// among a command's words), with the save that installs the new value.
#ifndef VKB_CHEM_COMMANDS_STOREDVALUE_H
#define VKB_CHEM_COMMANDS_STOREDVALUE_H

#include "base/values/kivvariant.h"

struct S_CMWD;
struct S_VAST;

// One saved value of a redefined variable.
struct S_STORE_INFO {
  int type = 0;              // word type of the variable; 0: nothing saved
  void* variable = nullptr;  // S_VAII, S_VADB, S_VAST, S_VALO or S_VAPREF
  KivVariant value;          // the value before the redefinition
  // Records the variable's current value and assigns the value word.
  // Returns 1, or 0 after reporting an unsuitable pair.
  int save(const S_CMWD* variableWord, const S_CMWD* valueWord);
  // Writes the saved value back (with the groups, engine/shell/interp/redefine.cpp).
  void restore() const;
};

// A colour-ramp string variable (the VA_COLOR_RAMP flag) rebuilds user
// colour ramp 1 from its text, after a redefinition and after the restore
// alike; other strings change nothing.
void applyColorRamp(const S_VAST* variable);

#endif
