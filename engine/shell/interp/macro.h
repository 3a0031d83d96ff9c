// Macros and functions: definition ("macro"/"function"), calls with
// parameter binding and scope restore, "return", the "call" script, the
// full text of a macro, and the "keep" command of running calls.
#ifndef VKB_ENGINE_SHELL_INTERP_MACRO_H
#define VKB_ENGINE_SHELL_INTERP_MACRO_H

#include "base/values/kivstring.h"  // for macroText

struct S_CMWD;
struct S_MACRO;

// The binding of one formal parameter of a running call.
struct S_MAVAAK {
  char savedName[127];     // name the bound variable had before the call
  unsigned char savedMark; // its scope mark before the call
  int type;                // word type of the actual
  int bindFlags;           // bit 0: the actual itself is bound, give it back
  void* variable;          // the bound variable record
};

// The "macro" (0) and "function" (1) commands: defines or redefines the
// macro named by the next word. 1, or 0 after an error.
int mkMacro(int isFunction);

// Starts a call of the macro named by word (type 4). With bit 45 of flags
// the body runs at once and word takes the return value. 1 or 0.
int execMacro(S_CMWD* word, unsigned long long flags);

// Ends the innermost running call ("return", "endmacro", "endfunction").
int vkReturn();

// The script that "call" pushes for the macro word and its arguments; owned
// here until the next call. Null after an error.
char* callMacro(S_CMWD* word);

// The full text of a macro from its definition line to "endmacro\n".
KivString macroText(const S_MACRO* macro);

struct S_FLOWLEVEL;
// Marks a system logical, integer, real or preference record (of word type
// type) as kept by the call of level L: its value is not restored when the
// call ends. False for any other record.
bool keepSystemValue(S_FLOWLEVEL& L, const void* record, int type);

#endif
