// Small commands of the interpreter: pause, the quit message's substitution,
// clear graphic, modify of a graphics object and the check of an output
// variable's name.
#ifndef VKB_ENGINE_SHELL_INTERP_PAUSE_H
#define VKB_ENGINE_SHELL_INTERP_PAUSE_H

struct S_VAGROB;

// A copy of text in the scratch area with every "$P" replaced by the name
// of the command file being read (unchanged without one). Sized by the
// number of "$P" in the text.
char* substVars(char* text);
// Prints text (when not empty) and waits seconds (negative: without limit)
// or until a graphics event, a user interrupt or a typed line ends it;
// -666 tests the run-time limit timeLimit instead. "START DEBUGGER" and
// "QUIT DEBUGGER" switch l_commands on and back. Returns at once when
// nothing could end an unlimited wait (no terminal, no graphics). 1.
int vkPause(const char* text, double seconds);
// Wall-clock seconds of the day as a real number.
double timeOfDay();
// Removes every representation from the nodes marked in slot (negative:
// all atoms). 1, or 0 after "too many a_selections".
int clearGraphic(int slot, int mode);
// Rescales the points of a graphics object by the command's numbers: one
// number makes the longest extent that size, three set the extents per
// axis (0: keep). 1.
int vkModifyGrob(S_VAGROB* grob);
// 1 when name may be used as a new output variable: null, unknown, or a
// table (which is deleted); else "name %s is busy. choose another name\n"
// and 0.
int checkOutputName(const char* name);
// The GUI refresh handler: takes its string argument and does nothing. 1.
int vkRefreshGui();

#endif
