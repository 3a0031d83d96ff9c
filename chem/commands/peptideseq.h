// The build command's front end for molecules from residue sequences:
// rdimse takes a residue-sequence file, ready residue-sequence text, a
// one-letter sequence or a line of three-letter names, makes the
// residue-sequence text and hands it to the reader (rdimse3).
#ifndef VKB_CHEM_COMMANDS_PEPTIDESEQ_H
#define VKB_CHEM_COMMANDS_PEPTIDESEQ_H

#include <string>

struct S_VASE;

// name: the name= option or null; text: the string argument or null;
// string: the keyword string was given; sequence: a sequence argument or
// null; first: the first residue number. Nonzero when rdimse3 built the
// new object (the shell's last), 0 after the error.
int rdimse(const char* name, const char* text, bool string, const S_VASE* sequence, int first);

// The residue-sequence text of a one-letter sequence: molecules cut at
// ",", "." and ";", each between nh3+ and coo- groups and numbered from
// first (the N-terminal group takes first - 1); letters without a residue
// type are skipped with a warning, other characters ignored.
std::string oneLetterText(const char* sequence, int first);
// The residue-sequence text of three-letter names: a molecule at the start
// and at every ",", "." or ";", no terminal groups.
std::string threeLetterText(const char* names);

#endif
