// Switching energy terms on and off by their codes: the set term form and
// the term row of the delete command.
#ifndef VKB_ENGINE_SHELL_VARS_SETTERM_H
#define VKB_ENGINE_SHELL_VARS_SETTERM_H

// Gives the terms named in text (codes split at " []{}:()=&^|+-*/<>,!~",
// other non-alphanumeric characters skipped) the active flag on (1) or off
// (0); with on and only every term goes off first; without text, on is the
// syntax error and off switches every term off. Then checks what dc (a
// map, optionally the next map argument; its work array) and xr
// (structure factors) need, switching them off with [2604]/[2605] when it
// is missing, stores the active codes in s_out and tells them under
// l_info. 1, or 0 after [2603], the missing-text error or an allocation
// message.
int vkSetTerm(int on, int only, const char* text);

#endif
