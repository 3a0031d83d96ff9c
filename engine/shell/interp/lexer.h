// The command lexer: alias and $ substitution, tokenising of the current
// line into command words, the per-line token cache that replayed history
// lines are rebuilt from, and the pass that resolves words to records.
#ifndef VKB_ENGINE_SHELL_INTERP_LEXER_H
#define VKB_ENGINE_SHELL_INTERP_LEXER_H

#include "vkwords.h"

// One cached token: its text in the cache's line copy, its length and the
// word type and code it was given.
struct S_CMWDTK { char* start; int length; long code; int type; };

// The token cache of a history entry: the word count, a private copy of
// the lexed line, the tokens and the name-table generation they were
// classified under.
struct S_HITK { int count; char* line; S_CMWDTK* tokens; int generation; };

// Raw argument of the current unix command (a scratch copy), or null.
extern char* unixArgument;

// Lexes sh->rawLine into the words starting at sh->wordPool[0]. Returns 1,
// or 0 after an error was reported.
int azcmll();

// $ substitution in sh->workLine; warn is l_warn (0 for the unix
// argument). Returns 1, or 0 after an error was reported.
int sbDollars2(int warn);

// True when word is the target of an assignment: the next word is one of
// "=", "+=", "-=", "*=", "/=", "//=", or it is "[" and the word after the
// first following "]" is one of them.
bool az_assign(const S_CMWD* word);

// Frees a history entry's token cache (null is allowed).
void freeTokenCache(S_HITK* cache);
// Grows the loop level's word pool to hold the given number of words
// (words and links move with it); false when no memory was left.
bool growWordPool(int words);

#endif
