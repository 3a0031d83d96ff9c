// Pattern search over sequences and the residues of molecules (find
// pattern), and the searched form of a pattern that the PROSITE scan shares.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_FINDPATTERN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_FINDPATTERN_H

// The searched form of a wildcard pattern into out (room for
// strlen(pattern) + 2 bytes): a leading '^' removed (*anchored 1, else 0),
// a trailing '$' removed (the match must reach the text's end), otherwise
// a '*' appended unless the pattern ends with one. The minimal length of a
// match (pn_len), or -1 for a malformed pattern.
int pnSearchForm(const char* pattern, char* out, int* anchored);

// The start positions (from 1) of a searched pattern of minimal length
// length in a text of n residues: 1 when anchored, else n - length + 1;
// 0 when the text is shorter than the pattern.
int pnStarts(int n, int length, int anchored);

struct S_VASE;

// The record of the current command's next sequence word (constants
// before variables), or null.
const S_VASE* findSequenceWord();
// The first sequence of the shell that has a name, or null.
const S_VASE* firstNamedSequence();

// find pattern s_pattern [mute|number] [i_mnhits] [targets...] on the
// current command: hit lines in s_out, residues hit in as_out, the hit
// count in i_out and the score of the hits in r_out. 1, or 0 after an
// error.
int vkFindPattern();

#endif
