// New atom names unique by their running number: the leading letters of a
// name followed by one more than the largest number any other atom of the
// residue (of the whole object for hetero residues) carries after them.
#ifndef VKB_CHEM_SHELL_UNIQUENAME_H
#define VKB_CHEM_SHELL_UNIQUENAME_H

struct S_AT_;

// The prefix (the letters the name begins with, possibly none) and 1 plus
// the largest decimal number that follows it in the name of another atom
// bearing the prefix and something after it (such a name without digits
// counts as 0); 1 when there is none. A static buffer valid until the next
// call; callers cut it to the atom name's width.
const char* atomUniqueName(const S_AT_* atom, const char* name);

#endif
