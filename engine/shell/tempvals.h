// Temporary values: nameless variable records for intermediate results,
// created in the per-command scratch area so that they vanish when the
// command ends.
#ifndef VKB_ENGINE_SHELL_TEMPVALS_H
#define VKB_ENGINE_SHELL_TEMPVALS_H

struct S_VAST;

// A string record with an empty name, flags 0 and an empty text with room
// for n characters; n negative gives a null text. Null when the scratch
// area failed.
S_VAST* mkbfst(int n);

#endif
