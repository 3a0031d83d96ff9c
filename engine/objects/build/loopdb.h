// The loop database: a binary file of protein backbone chains named by
// LIBRARY.lps, its reader, the fingerprint index over the windows of one
// loop length, and the scan that fits, screens and applies database
// fragments to a loop of the current object (loopindex.cpp, loopsearch.cpp).
#ifndef VKB_ENGINE_OBJECTS_BUILD_LOOPDB_H
#define VKB_ENGINE_OBJECTS_BUILD_LOOPDB_H

#include <cstdint>

struct S_AT_;
struct S_LPCAND;

// One window of the index.
struct S_LPIXET {
  int32_t off;    // file offset of the record of the window's second residue
  uint64_t fp;    // geometric and sequence fingerprint
  uint64_t trace; // shape code of the CA trace
};

enum { LPIX_MAX = 1000000 };     // entries of the index
enum { LPDB_BUFFER = 509 };      // decoded residues of one chain kept at once
enum { LPDB_MAX_LOOP = 508 };    // longest loop (residues)
enum { LPDB_MATCHES = 250 };     // matches findLoopMatches takes

// Mode bits of searchOneLoop, by bit number; they equal the flag values of
// the command words index, test, minimize and stack.
enum E_LPSM : unsigned long long {
  LPSM_TAG = 1ULL << 15,       // tag stored conformations with their source
  LPSM_APPLY = 1ULL << 25,     // apply the window at an offset and stop
  LPSM_KEEPNEXT = 1ULL << 30,  // with APPLY: the residue after the loop stays
  LPSM_COLLECT = 1ULL << 36,   // collect a candidate list
  LPSM_SKIPSELF = 1ULL << 48,  // skip a chain spelling the query sequence
  LPSM_REFINE = 1ULL << 49,    // close stored loops by tether minimisation
  LPSM_STACK = 1ULL << 50      // store accepted loops in the stack
};

// One decoded residue: N, CA, C, O (x, y, z each) and two angles (radians).
typedef double S_LPRES[14];

// A walk over the loaded database: chains of residue records decoded into
// a buffer of the last LPDB_BUFFER residues.
struct S_LPWALK {
  const unsigned char* buf;  // the file's bytes
  long long len;
  long long pos;             // read position
  int R;                     // residue payload of the current chain
  int n;                     // loop length: residues kept when the buffer shifts
  int count;                 // residues in the buffer
  int total;                 // residues of the current chain read
  int chains;                // chain headers read
  char code[5];              // the current chain's source code and chain
  char chain;
  double c[3];               // C of the previous residue
  S_LPRES res[LPDB_BUFFER];
  char seq[LPDB_BUFFER + 1];
};
// Starts a walk over the input buffer at pos for loop length n.
void lpdbStart(S_LPWALK* w, long long pos, int n);
// Reads one item: 1 a residue was decoded, 2 a chain header was read, 0 the
// end of the file, -1 a malformed header or a record past the end.
int lpdbStep(S_LPWALK* w);
// The chain payload R and the residue count in front of offset: walks the
// file from its start; 1 when off starts a record that has a record of the
// same chain in front of it, else 0.
int lpdbLocate(const unsigned char* buf, long long len, long long off, int* R);

// Loads the database into the input buffer; 1, or 0 after [804].
int loadLoopDatabase();
// The same unless the input buffer still holds the database: other readers
// refill the buffer between a load and a scan.
int ensureLoopDatabase();
// Closes the input buffer when it holds the loop database (after a build:
// a later open replaces the buffer without freeing it).
void releaseLoopDatabase();

// Fingerprint of a window: a = CA, C, O of the entry anchor s, b = those of
// the last residue e (9 doubles each), seq the letters from s on (len of
// them; only the first 12 count).
uint64_t loopFingerprint(const double* a, const double* b, const char* seq, int len);
// Trace code of n + 1 residues' CA positions (3 doubles each, CA_s first);
// 0 for n below 2; -1 when a neighbouring CA-CA distance of s ... s + n - 1
// lies outside 3.5 to 4.0 A (a chain break).
int loopTrace(const double* ca, int n, uint64_t* trace);

// Builds the index of all windows of loop length n; 1, or 0 after an error.
int mkLoopIndex(int n);
// The shell's index and its count (null/0 before the first mkLoopIndex).
S_LPIXET* loopIndexEntries();
int loopIndexCount();
// Frees the shell's index (shell teardown).
void freeLoopIndex();

// Index entries matching the loop of six points (CA, C, O of the last loop
// residue, then CA, C, O of the entry anchor) and letters seq; the count,
// *out a malloc'ed list (null for none). A null out only prints the
// fingerprint and returns 0.
int findLoopMatches(double pts[6][3], const char* seq, S_LPIXET*** out);

// The scan (see loopsearch.cpp): -1 after an error, else the count of the
// mode.
int searchOneLoop(S_AT_* cin, S_AT_* cout, int count, unsigned long long mode, S_LPCAND** out,
                  double* best, double threshold);
// Registers the loop in the loop table and fills its candidates; 1 or 0.
int searchLoops(S_AT_* cin, S_AT_* cout, int registerOnly, double threshold);
// One random loop-database move of the loop between two residues.
int mcLoopStep(struct S_RE_* first, struct S_RE_* last);

// Backbone angles in degrees of a decoded residue of the walk's buffer
// (-1001 when they cannot be computed): phi from the C of the residue
// before it, psi to the N of the residue after it.
double Phi(const double* res);
double Psi(const double* res);
// Psi of the residue of C atom c to the point p (a database N) moved by rm.
double FirstPsi(const double* rm, const double* p, const S_AT_* c);
// Psi from the moved point p as N over c's CA and C to the atom two places
// after c in the chain; 0 when it is missing.
double LastPsi(const double* rm, const double* p, const S_AT_* c);

#endif
