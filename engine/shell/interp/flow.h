// Flow control of the command language: the open-block records (if, for,
// while, macro calls) and controls_flow, which the command loop calls for
// every line to follow the block structure and consume control words.
#ifndef VKB_ENGINE_SHELL_INTERP_FLOW_H
#define VKB_ENGINE_SHELL_INTERP_FLOW_H

#include "engine/shell/interp/sysvars.h"  // for the counts of the settings a call keeps

struct S_HISTORY;
struct S_CMWD;
struct S_MAVAAK;
struct S_MACRO;

enum { VK_FLOW_LEVELS = 400, FLOW_IF = 0, FLOW_FOR = 5, FLOW_WHILE = 10, FLOW_MACRO_BODY = 12 };

// Option bits of a macro call (S_FLOWLEVEL::options).
enum { FLOWOPT_AUTO = 1, FLOWOPT_MUTE = 2, FLOWOPT_KEEP = 4, FLOWOPT_UNDO = 8 };

// One open block; level 0 of the shell's array is the top level.
struct S_FLOWLEVEL {
  S_HISTORY* start;        // the opening line (for a macro: the calling line)
  int kind;                // FLOW_IF, FLOW_FOR, FLOW_WHILE or FLOW_MACRO_BODY
  int from, to, step;      // for-loop bounds and step
  int iterator;            // index of the for-loop's integer variable
  unsigned char active;    // the block's lines are executed
  unsigned char taken;     // if-blocks: a branch has been executed
  // macro and function calls (kind 12)
  int macroFlags;
  const S_MACRO* macro;    // the macro being run
  int savedInts[SV_INTEGERS];
  double savedReals[SV_REALS];
  int savedPrefs[SV_PREFERENCES];
  unsigned char savedLogicals[SV_LOGICALS];
  unsigned char keepKinds[46];
  unsigned char keepLogicals[SV_LOGICALS], keepInts[SV_INTEGERS], keepReals[SV_REALS],
      keepPrefs[SV_PREFERENCES];
  unsigned char options;   // FLOWOPT_* of the call
  S_CMWD* returnValue;
  S_MAVAAK* bindings;
  int nBindings;
};

// Handles the current line's control words. 1: go on (the loop runs the
// line from sh->command when sh->evaluating is set and command is not
// null); 0: an error was reported.
int controls_flow();

// Sets sh->evaluating from skipMode and the open levels: 1 when nothing is
// searched or skipped and every level from 1 to levelDepth is active.
void recomputeEvaluating();

#endif
