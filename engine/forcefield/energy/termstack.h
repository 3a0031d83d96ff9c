// The saved-flag stack of an energy-term table: a command that switches
// terms for its own run pushes every term's active flag and pops it when
// it ends, so that nested runs give back what they found.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_TERMSTACK_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_TERMSTACK_H

struct S_TERM;

// Number of entries that are terms (the totals after them carry no flag).
enum { TERMS_SWITCHED = 26 };

// saved = saved * 2 + active for the first 26 entries of table.
void pushTerms(S_TERM* table);
// active = saved & 1, saved = saved >> 1 for the first 26 entries.
void popTerms(S_TERM* table);

#endif
