// The command switch: executes the current command of the shell by its
// first word (macro call, return/call, keyword handler, assignment or
// implicit show), catching what the handlers throw.
#ifndef VKB_ENGINE_SHELL_INTERP_CMSWITCH_H
#define VKB_ENGINE_SHELL_INTERP_CMSWITCH_H

// Thrown below the switch when the user interrupts a running command; the
// switch swallows it and the command counts as successful.
struct UserInterrupt {};

// Executes sh->command. Returns 1 on success, 0 on failure (only the low
// byte matters).
int vkcmsw();

// Runs body(context) under the switch's catch frame: a UserInterrupt gives
// 1, any other exception is reported through wrErrorText and gives 0.
// *caught (when not null) tells whether an exception ended body.
int runCaught(int (*body)(void*), void* context, bool* caught);

// The selection-syntax summary that "selection help" prints.
extern const char* const SELECTION_SUMMARY;

#endif
