// Assignment statement targets that are preferences.
#ifndef VKB_ENGINE_SHELL_VARS_ASSIGNPREF_H
#define VKB_ENGINE_SHELL_VARS_ASSIGNPREF_H

struct S_CMWD;

// Chooses one of the target preference's words by number, by word, by
// "nextItem" or from another preference, then runs the choice's side
// effects. 1, or 0 after the refusal's message.
int assignPreference(S_CMWD* first, const S_CMWD* value);

#endif
