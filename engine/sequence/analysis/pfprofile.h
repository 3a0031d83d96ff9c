// The generalized-profile record and the library reader: reprf_ reads the
// next profile ("ID ...; MATRIX." entries of a PROSITE file) into S_PFPROF.
// The routines take their arguments by pointer and give a result code
// instead of exceptions; formatted reads go through the libf2c runtime,
// whose unit table is process-wide (PfUnitLock).
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PFPROFILE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PFPROFILE_H

#include <cstdint>
#include <vector>

namespace pf {

constexpr int kMaxLength = 9999;        // match positions of one profile
constexpr int kMaxAlphabet = 26;        // letters of the profile alphabet
constexpr int kMaxBlocks = 8;           // normalisation or cut-off blocks, values in one list
constexpr int32_t kImpossible = -536870912;
// The largest score a profile may give: a path over the longest sequence
// (100000 residues) and profile adds at most two scores per step, so state
// sums stay inside 32 bits. Published profiles keep within a few hundred.
constexpr int32_t kMaxScore = 8191;
constexpr int kInsertScores = 47;       // scores of one insert position
constexpr int kMatchScores = 28;        // scores of one match position
constexpr int kRecord = 132;            // characters of a library record
constexpr int kName = 32;               // characters of a parameter name
constexpr int kValue = 1024;            // characters of a parameter value
constexpr int kMaxName = 255;           // characters of a library file name

// Score indices of an insert position: 0 outside the alphabet (I0),
// 1 .. 26 the letters (I), then the begin, end and transition scores.
enum {
  I0 = 0, B0 = 27, B1, E0, E1, BM, BI, BD, BE, MM, MI, MD, ME, IM, II, ID, IE, DM, DI, DD, DE
};
// Score indices of a match position: 0 outside the alphabet (M0),
// 1 .. 26 the letters (M), 27 the deletion (D).
enum { M0 = 0, D = 27 };

enum { LINEAR = 1, GLE_ZSCORE = 2, GLE_ZSCAVE = 3 };  // normalisation functions
enum { UNIQUE = 1, PROTECT = 2 };                     // disjointness
// The blocks of the "MA" records.
enum { BLK_NONE = 0, BLK_GENERAL, BLK_DISJOINT, BLK_NORMALIZATION, BLK_CUT_OFF, BLK_DEFAULT, BLK_I, BLK_M };

}  // namespace pf

struct S_PFNORM {
  int function;      // pf::LINEAR ..., 0 when the block names none
  int mode;          // default: the block's own index (1-based)
  int priority;      // default: the block's own index (1-based)
  char text[33];     // NUL-terminated
  double r[5];       // R1 .. R5
};

struct S_PFCUT {
  int level;         // default 0
  int score;         // raw cut-off
  char text[33];
  int nscores;       // values in nscore (N_SCORE)
  double nscore[pf::kMaxBlocks];
  int nmodes;        // values in mode (MODE)
  int mode[pf::kMaxBlocks];
};

// One profile, refilled by every reprf_ call. Texts are NUL-terminated.
struct S_PFPROF {
  char id[65];              // from the ID line
  char ac[65];              // AC text before its first ';', then one blank
  char de[257];             // DE text without trailing blanks
  char abc[pf::kMaxAlphabet + 2];  // abc[0] '-', abc[1 .. nabc] the letters
  int nabc;
  int length;               // L, match positions 1 .. L
  int circular;             // 1 for TOPOLOGY=CIRCULAR
  int disjoint;             // pf::UNIQUE or pf::PROTECT
  int n1, n2;               // the protected region of PROTECT
  int nnorm;
  S_PFNORM norm[pf::kMaxBlocks];
  int ncut;
  S_PFCUT cut[pf::kMaxBlocks];
  // Insert positions 0 .. L: (L + 1) x kInsertScores; match positions
  // 1 .. L: (L + 1) x kMatchScores with row 0 unused. Symbols alike.
  std::vector<int32_t> ins, mat;
  std::vector<char> syi, sym;

  int32_t* insertAt(int k) { return &ins[static_cast<size_t>(k) * pf::kInsertScores]; }
  int32_t* matchAt(int k) { return &mat[static_cast<size_t>(k) * pf::kMatchScores]; }
  const int32_t* insertAt(int k) const { return &ins[static_cast<size_t>(k) * pf::kInsertScores]; }
  const int32_t* matchAt(int k) const { return &mat[static_cast<size_t>(k) * pf::kMatchScores]; }
};

// Reads the next profile of the library fprf on unit *lunit into *prf.
// *irc: 0 a profile was read, -1 the end of the library, 1 a format error
// (its line "Profile format error, last record read: ..." is on standard
// output; an entry cut before its AC or DE line leaves -1 after the line).
// The unit is opened with status "OLD" on every call, so that an open unit
// goes on where it stopped; the name "-" on unit 5 reads standard input.
// Files are refused on the preconnected units 0, 5 and 6 and outside
// 1 .. 99, and names of more than pf::kMaxName characters. A PROTECT
// profile holds 1 <= n1, n2 <= length.
void reprf_(int* lunit, const char* fprf, S_PFPROF* prf, int* irc);

// Closes the unit reprf_ opened (nothing when it is not open, nor for the
// preconnected units).
void pfCloseUnit(int lunit);

// The helpers of the reader.
// Texts are fixed-length and blank-padded: a record of pf::kRecord
// characters, a parameter name of pf::kName, a value of pf::kValue.

// Position (1-based) of the last non-blank character of text[0 .. len), 0
// for an all-blank text.
int lblnk_(const char* text, int len);

// One integer of a list: a blank item is 0, an item holding '*' is dflt.
// *irc becomes 1 when the item is no 32-bit integer (it is left otherwise).
int32_t pintr_(const char* text, int32_t dflt, int len, int* irc);

// The comma-separated integers of text[0 .. len) into vals, their number
// into *nval. Returns 0, or 1 when an item is no integer or there are more
// than maxval items.
int pints_(int* nval, int32_t* vals, int maxval, const char* text, int32_t dflt, int len);

// The next parameter of the "MA" records on *lunit. rcin holds the current
// record (*lr its length without trailing blanks), *ix the read position
// (0-based; column 6 is 5). *iblk is the block code (pf::BLK_...), *nblk 1
// when the parameter opens its block; pname is the blank-padded name (all
// blank for a block without parameters), pval[0 .. *lval) the value.
// *irc: 0 a parameter, 2 the profile ended at the record now in rcin, -1 it
// ended at the end of the file, 1 a format error (an unknown block, a value
// longer than pf::kValue, a read error).
void nextp_(int* lunit, char* rcin, int* lr, int* ix, int* iblk, int* nblk, char* pname, char* pval,
            int* lval, int* irc);

// Map a match-position (getpm_) or insert-position (getpi_) parameter to
// its score index *ind and read its value into scores; a value below low is
// raised to it. *irc: 0 done, -1 not a name of that position, 1 a value
// that is no integer list or has more values than letters.
void getpm_(const char* pname, const char* pval, int lval, int* ind, int32_t* scores, int nabc, int32_t low,
            int* irc);
void getpi_(const char* pname, const char* pval, int lval, int* ind, int32_t* scores, int nabc, int32_t low,
            int* irc);

// Held by one scan from its first read to its close: the runtime's unit
// table is shared by the whole process.
struct PfUnitLock {
  PfUnitLock();
  ~PfUnitLock();
  PfUnitLock(const PfUnitLock&) = delete;
  PfUnitLock& operator=(const PfUnitLock&) = delete;
};

#endif
