// Selection of the force-field energy terms from a text of term codes and
// group words, and the current selection as a text.
#ifndef VKB_ENGINE_SHELL_INTERP_TERMSEL_H
#define VKB_ENGINE_SHELL_INTERP_TERMSEL_H

enum { TERMS_RESET = 0x400000 };  // switch every term off first

// Switches on the terms named in text; with TERMS_RESET in flags every
// term is switched off first. Returns 1.
int setEnergyTerms(const char* text, int flags);

// The codes of the active terms in table order, joined by ","; a static
// buffer that the next call overwrites.
char* s_energyTerms(int ignored);

#endif
