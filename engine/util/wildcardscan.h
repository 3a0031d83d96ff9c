// A wildcard pattern compiled once for many first-match searches: each
// element becomes a 256-entry table of the characters it takes, and the
// start positions are sifted by the first element before matching. It
// gives the answer pn_ends2 gives with the repetition matchers and the
// open end clear, for the patterns it takes; the others stay with
// pn_ends2.
#ifndef VKB_ENGINE_UTIL_WILDCARDSCAN_H
#define VKB_ENGINE_UTIL_WILDCARDSCAN_H

struct S_PNCODE;

// The compiled form of pattern for pn_new_match (ci 0) or pn_ci_new_match
// (ci 1). Null for a pattern left to pn_ends2: a malformed one (its
// message is the matcher's), a repetition of variable or zero count, a
// star inside a pattern with repetitions, a search the repetition matcher
// could find too long; or when out of memory. Nothing is reported.
S_PNCODE* pn_compile(const char* pattern, int ci);
void pn_release(S_PNCODE* code);

// pn_ends2(pattern, text, matcher, minimum, result, position) with
// sh->pnopen clear, for minimum >= 0: *position the first matching offset
// or -1, *result the matcher's value there (0 for none).
void pn_first(const S_PNCODE* code, const char* text, int minimum, int* result, int* position);

#endif
