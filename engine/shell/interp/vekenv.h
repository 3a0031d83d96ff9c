// The process-wide environment of the engine: the text of the built-in
// start-up macro that every new shell runs first, the legal-name makers and
// the parray and string headers of tables.
#ifndef VKB_ENGINE_SHELL_INTERP_VEKENV_H
#define VKB_ENGINE_SHELL_INTERP_VEKENV_H

#include "base/values/kivstring.h"

struct S_VATB;
struct S_VAPTAY;

class VekEnv {
public:
  static KivString cool;  // defines the macro "cool" (display of a molecule)

  // ---- legal names (engine/shell/interp/shellnames.cpp)
  // A legal shell name from any text, at most 126 characters (maximum - 1
  // with a maximum other than -1), room for prefix and a point kept free
  // when a prefix is given; "x" when nothing is left.
  static KivString getGoodVekName_(const char* text, const char* prefix, int maximum);
  // The same with the table's name as the prefix (none for a null table).
  static KivString getGoodVekName(const char* text, const S_VATB* table, int maximum);
  // The text, or its first and last n / 2 characters around "...".
  static KivString smartTrunc(const KivString& text, int n);

  // ---- table headers (engine/shell/interp/tablecols.cpp)
  // The parray at the column (header false) or header (true) index when
  // it holds items of that kind, else null.
  static S_VAPTAY* getTableParray(const S_VATB* table, int index, int kind, bool header);
  // Adds an item to the parray header table.name, made when needed; with
  // replace its old items go first. The parray's index, or -1 (not made),
  // -2 (items of another kind) or -3 (old items not freed).
  static int appendToParrayHeader(S_VATB* table, const char* name, int kind, void* item,
                                  unsigned int flags, bool replace);
  // Sets the string header table.name to a copy of text ("" for null),
  // made when needed. 1, or 0 when it cannot be made.
  static int setStringHeader(S_VATB* table, const char* name, const char* text,
                             unsigned int flags);
};

#endif
