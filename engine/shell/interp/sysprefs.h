// The exported table of preference descriptions, sysprefs: one row per
// built-in setting whose preference flag is set, made from the system
// variable tables (engine/shell/interp/sysvars.cpp) by the first sysprefRows; the
// plug-in calls it when it is loaded, so a host finds the table complete.
#ifndef VKB_ENGINE_SHELL_INTERP_SYSPREFS_H
#define VKB_ENGINE_SHELL_INTERP_SYSPREFS_H

// One row: seven 8-byte fields.
struct S_SYSPREF {
  const char* name;         // the system variable
  const char* defaultText;  // its default as text; null for four empty arrays
  const char* label;        // display label
  const char* category;     // one of the 13 categories
  const char* keywords;     // comma-separated search words, usually ""
  const void* reserved;     // always null
  int editorKind;           // 0 value, 1 file, 2 directory, 5 colour scheme
  int reserved2;
};

enum { SYSPREF_ROWS = 291 };
enum { SYSPREF_VALUE = 0, SYSPREF_FILE = 1, SYSPREF_DIRECTORY = 2, SYSPREF_COLOR_SCHEME = 5 };

// SYSPREF_ROWS rows and a row of nulls, for a host's settings editor.
extern "C" S_SYSPREF sysprefs[SYSPREF_ROWS + 1];

// The rows made (the number of flagged settings, at most SYSPREF_ROWS).
int sysprefRows();

#endif
