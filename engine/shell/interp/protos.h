// Argument checking of the built-in functions: gefuar matches the words of
// the current call against a short prototype text, fills the handler's
// out-arguments, sets the call's result type and removes the argument words.
#ifndef VKB_ENGINE_SHELL_INTERP_PROTOS_H
#define VKB_ENGINE_SHELL_INTERP_PROTOS_H

// report: non-zero reports a mismatch; prototype e.g. "d(aac)" or
// "I([IDS]{unique})". Out-arguments are pointers, except the minimum and
// maximum of "!", passed by value (int after i, double after d). 1 when the
// arguments match, else 0 with the word list unchanged.
int gefuar(int report, const char* prototype, ...);

#endif
