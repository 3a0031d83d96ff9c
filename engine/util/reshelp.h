// Residue helpers over the molecular object tree: an atom of a residue by
// name, an atom's element symbol for writers and labels, the residue that
// pairs with one by two backbone hydrogen bonds (beta strands), and the
// consensus mark of two residue letters.
#ifndef VKB_ENGINE_UTIL_RESHELP_H
#define VKB_ENGINE_UTIL_RESHELP_H

struct S_AT_;
struct S_RE_;

// The first atom of the residue with that name, never one of the next
// residue's atoms; null when there is none.
S_AT_* fnnaat(S_RE_* residue, const char* name);
// The element symbol of the atom's code with its first letter upper-cased,
// in a static buffer that the next call overwrites.
const char* mendName(const S_AT_* atom);
// The residue next to (direction 1) or before (direction 0) the partner
// residue bonded to the amide hydrogen and the carbonyl oxygen by a pair
// of antiparallel backbone hydrogen bonds, or null. With hydrogen and
// oxygen of one residue the partner pairs with that residue; otherwise the
// oxygen belongs to the residue before a residue and the hydrogen to the
// one after it.
S_RE_* fnhbre(S_AT_* hydrogen, S_AT_* oxygen, int direction);
// The consensus mark of two residue letters: the letter when they are
// equal, else ^ - + # ~ for a shared class, else a full stop.
char cons2Char(char a, char b);

#endif
