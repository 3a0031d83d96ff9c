// The frame the database search's scan routines share: the sequence file
// read in parts within maxMemory, every entry of a part handed to the
// routine's comparison in place, the ordered hit list of fixed capacity
// with its bisection insertion and its order relations, the echo of new
// hits, the progress line and the interrupt stop. Also the search state
// the command sets before a scan (module globals) and the exact and
// near-exact scan that runs on the frame.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_DBSCAN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_DBSCAN_H

#include <cstdint>

struct S_VAANY;

// One hit of the search.
struct S_DBHIT {
  S_VAANY* query;     // the query record (sequence, profile or pattern)
  char* subsequence;  // owned (malloc): the hit region as letters, or null
  char* header;       // owned (malloc): the entry's cleaned header, or null
  int32_t entry;      // database entry number, from 0
  int32_t QMI, QMX;   // first and last matched query position, from 1
  int32_t MI, MX;     // first and last matched entry position, from 1
  int32_t LMIN;       // the shorter of query and entry lengths
  float Ident;        // percent identity; 0 marks a dropped hit
  float SC;           // score
  float pP;           // -log10 of the hit's probability; the main key
  float H;            // fraction of the entry covered
  float LN;           // ln(query length) / ln(entry length)
};
static_assert(sizeof(S_DBHIT) == 72, "the search's hit record is 72 bytes");

// ---- search state, set by the command before a scan

// The hit list: mnhits records (the setting mnSolutions when it was made),
// nnhits of them valid. The pP of hits[mnhits - 1] is the entry
// threshold: set before the scan, untouched while the list is not full,
// the worst kept hit once it is.
extern S_DBHIT* hits;
extern int mnhits;
extern int nnhits;

// The database: ndbse entries, bfix their ndbse + 1 sequence offsets,
// lemx the longest entry, the sequence and accessibility file names, the
// 256-byte translation of sequence-file bytes, and lgross = bfix[ndbse] -
// bfix[0] (set by the frame).
extern int ndbse;
extern const int32_t* bfix;
extern int lemx;
extern const char* fbsq;
extern const char* fbsa;
extern unsigned char aa_btoa[256];
extern long long lgross;
// The data offset at which progress is next reported; 0 before a search.
extern long long pafida_rep;

// The queries: pafida_nse of them; seli[q] the record, pafida_se1[q] its
// codes (exact: sequence-file codes; patterns: the searched text) and
// pafida_l1[q] its length (0: skipped).
extern S_VAANY** seli;
extern int pafida_nse;
extern char** pafida_se1;
extern int* pafida_l1;
// Options: margin=n (widening of hits) and distance=n (differences of
// the near-exact scan; 0: exact).
extern int marginFiDa;
extern int nmutatFiDa;

// ---- the hit list

// Makes the hit list of capacity records in the scratch buffer, all
// cleared, with threshold as the last record's pP; nnhits = 0. 1, or 0
// when the scratch buffer has no room (nothing reported).
int dbhitsNew(int capacity, float threshold);
// Frees the owned texts of the valid records (the records themselves are
// scratch space).
void dbhitsFree();

// Order relations: negative when a sorts first, positive when b does, 0
// for a tie. Float fields compare as b - a in single precision (not a
// number sorts b first).
// pP, then SC, then Ident, then LN, all descending.
int cehi(const S_DBHIT* a, const S_DBHIT* b);
// The query's place in the shell's sequence store ascending, then Ident
// and LN descending.
int cehi1(const S_DBHIT* a, const S_DBHIT* b);
// Entry number ascending.
int cehinu(const S_DBHIT* a, const S_DBHIT* b);

// Inserts a copy of r (its texts now owned by the list) into the hits by
// cmp, with the Part's position search and its early stop on an equal pP.
// Returns the place from 0, or -1 when the list was full and r sorted
// last (r's subsequence is then freed).
int dbhitInsert(const S_DBHIT& r, int (*cmp)(const S_DBHIT*, const S_DBHIT*));

// ---- the frame

// Which routine runs: its message numbers, whether the part is translated
// through aa_btoa, and the echo's columns.
enum { DBSCAN_PROFILE = 0, DBSCAN_EXACT = 1, DBSCAN_PATTERN = 2 };

// A scan routine's part in the frame. compare is called once per entry j
// with the entry's len bytes at entry (raw codes for DBSCAN_EXACT, else
// translated), followed by the separator; it compares the entry with
// every query and inserts its hits. It returns 1 to go on, 0 to end the
// scan (its message given). data is handed to it unchanged.
struct S_DBSCANNER {
  int routine;  // DBSCAN_PROFILE, DBSCAN_EXACT or DBSCAN_PATTERN
  int (*compare)(const unsigned char* entry, int len, int j, void* data);
  void* data;
  unsigned char echoCheck;  // 1: echo only when alignOldStatWeight >= 0.9
};

// The index k of the last entry boundary a part starting at entry first
// reaches within limit bytes: the largest k with bfix[k] <= bfix[first] +
// limit; first when first equals last.
int fnix(int first, int last, long long limit);
// The part limit in bytes: maxMemory megabytes in 64 bits (the product of
// 2048 and 1048576 does not fit 32), truncated, at least the longest entry
// (lemx) plus one; 0 for a setting that is not a positive number.
long long dbscanPartLimit();
// Reads up to n bytes of fd into buffer, asking again after a short read
// (a regular file's read stops short only at its end or above the
// kernel's per-call cap); the bytes read.
long long dbscanRead(int fd, unsigned char* buffer, long long n);
// The progress line for done bytes of residue data (bfix[j] - bfix[0]
// for the entry j about to be compared); done = 0 starts a search.
void progressReport(long long done);
// Runs the scan over the sequence file fbsq with the state above. 1 when
// every entry was compared, 0 when the scan stopped early (a failure,
// reported, or an interrupt); the hits found are kept either way.
int dbscanRun(const S_DBSCANNER& scanner);

// ---- the scans on the frame

// The exact and near-exact subsequence scan (option exact): hits ordered
// by cehi1. 1, or 0 as dbscanRun.
int pafidaex();

#endif
