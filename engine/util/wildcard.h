// The engine's wildcard pattern language for names, sequences, table cells
// and text: four matchers that test a pattern against the start of a text,
// the minimum length of a match, the first-match searches and the two
// replacers. Texts the replacers return live in the scratch area.
//
// Pattern: ? one character, * any run, [..] / [!..] a class of characters
// and ranges x-y, "\{m\}" / "\{m,n\}" a repetition of the element before it
// (only the *_new_* matchers), a leading ^ and a trailing $ (only the
// searches and replacers). There is no escape character.
//
// Open end: while sh->pnopen is set a match succeeds as soon as the pattern
// is used up; clear, the pattern must use up the whole text. The searches
// and replacers set and clear it themselves and leave it clear.
#ifndef VKB_ENGINE_UTIL_WILDCARD_H
#define VKB_ENGINE_UTIL_WILDCARD_H

// A matcher: 0 for no match (or after an error), otherwise 1 plus the
// number of text characters the pattern consumed.
typedef int (*pn_matcher)(const char* pattern, const char* text);

// The repetition matchers' step allowance per text character (beyond a
// fixed base), and the largest repetition count they read: larger counts
// are read as this. The compiled scan (wildcardscan.h) keeps within both.
constexpr long long kPnStepsPerChar = 256;
constexpr long long kPnMostCount = 1000000000LL;
// Whether a repetition "\{" begins at p.
bool pn_is_modifier(const char* p);
// Reads the decimal count at *s (capped at kPnMostCount) and moves *s past
// it; false when no digit is there.
bool pn_read_count(const char** s, long long* v);

// Wildcards and classes; "[3195] missing ]" for an unclosed class.
int pn_match(const char* pattern, const char* text);
// The same ignoring ASCII case; "[3196] missing ]".
int pn_ci_match(const char* pattern, const char* text);
// Wildcards, classes and repetitions; messages [3185] to [3189], and
// "[3183] ... too complex" when the search for a match would be too deep
// or too long (patterns come from pages). Uses scratch and gives it back.
int pn_new_match(const char* pattern, const char* text);
// The same ignoring ASCII case; messages [3190] to [3194].
int pn_ci_new_match(const char* pattern, const char* text);

// pn_match (ci 0) or pn_ci_match (ci 1) that also sets *exhausted when a
// star's run reached the end of the text: then no later start of the same
// text can match either, and a scan may stop.
int pn_match_ex(const char* pattern, const char* text, int ci, int* exhausted);

// The smallest number of characters a match consumes; -1 for a malformed
// pattern (unclosed class or repetition, bad repetition numbers).
int pn_len(const char* pattern);

// First position of text where the pattern matches: 1 after searching,
// with *position the offset (-1 when nothing matched) and *result the
// matcher's result; 0 after "[3182] invalid pattern" or after an error of
// the matcher (the search stops at the first). A trailing $ is cut
// for the call, so the pattern must be writable. Out-arguments may be null.
int pn_ends(char* pattern, const char* text, pn_matcher match, int* result,
            int* position);
// The same search with the minimum length given by the caller, who also
// sets pnopen and cuts a $; 0 after "[3181] invalid pattern" for a negative
// minimum or after an error of the matcher. *position is written only when nothing matched (-1) or on a
// match.
int pn_ends2(const char* pattern, const char* text, pn_matcher match,
             int minimum, int* result, int* position);

// text with every match of pattern replaced (a pattern ending in * cuts the
// text at its first match); a new scratch text, or null after an error.
// The pattern must be writable (a trailing $ is cut for the call).
char* vkReplace(const char* text, char* pattern, const char* replacement);
// The same for count patterns tried in order at each position: patterns[k]
// is replaced by replacements[k * stride] (stride 0 or 1). Null after an
// error.
char* vkMuReplace(const char* text, int count, char** patterns, int stride,
                  const char** replacements);

#endif
