// Wildcard patterns as queries of the protein database search: the chance
// score of a pattern, the searched form of a pattern query, the comparison
// of one pattern with one database entry, and the pattern scan.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_DBPATTERN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_DBPATTERN_H

struct S_DBHIT;

// -log10 of the chance that the wildcard pattern matches at one position of
// a random protein, from the shell's background frequencies of A..Z: the
// sum over the pattern's letters and classes, repeats counted.
double pn_probability(const char* pattern);

// The searched form of a pattern query: a final '$' removed (the match must
// reach the entry's end), else a '*' appended unless it ends with one.
// searched has room for strlen(pattern) + 2 bytes. Returns the pattern's
// fixed length (pn_len), -1 for a malformed pattern (searched is then "").
int dbpnSearched(const char* pattern, char* searched);

// The first match of a searched pattern of fixed length in an entry of len
// letters (NUL-terminated at entry[len]). 1 with *start (from 0) and
// *matched (letters up to a final '*'), 0 for no match or an entry too short
// to be searched (11 letters or fewer), -1 after an error of the matcher.
// ci: ignore letter case.
int dbpnCompare(const char* searched, int length, const char* entry, int len, int ci, int* start,
                int* matched);

// One pattern query against one entry: the first match scored by
// pP = probability - log10(len). 1 when pP is above threshold, with the
// record filled but for query, subsequence and header (QMI 1, QMX length,
// MI and MX widened by margin within the entry, Ident 100, SC = pP, H the
// matched share of the entry, LN); 0 for no hit; -1 after an error of the
// matcher.
int dbpnHit(const char* searched, int length, double probability, const char* entry, int len, int ci,
            int margin, double threshold, S_DBHIT* hit);

// The pattern scan of the database search on the scan frame: the queries
// are the frame's (pafida_se1 the searched texts, pafida_l1 the fixed
// lengths, 0 skipped), the first match of each in each entry a hit when
// its pP is above the last record of the hit list; hits ordered by cehi.
// 1 when every entry was compared, 0 when the scan stopped early.
int pafidapn();

#endif
