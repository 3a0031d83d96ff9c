// The generalized-profile record and the library reader: reprf_ reads the
// next profile ("ID ...; MATRIX." entries of a PROSITE file) into S_PFPROF.
// The routines keep the shape of the published profile tools: arguments by
// pointer, a result code instead of exceptions; formatted reads go through
// the libf2c runtime, whose unit table is process-wide (PfUnitLock).
#ifndef VKB_ENGINE_SEQUENCE_PFPROFILE_H
#define VKB_ENGINE_SEQUENCE_PFPROFILE_H

#include <cstdint>
#include <vector>

namespace pf {

constexpr int kMaxLength = 9999;        // match positions of one profile
constexpr int kMaxAlphabet = 26;        // letters of the profile alphabet
constexpr int kMaxBlocks = 8;           // normalisation or cut-off blocks, values in one list
constexpr int32_t kImpossible = -536870912;
constexpr int kInsertScores = 47;       // scores of one insert position
constexpr int kMatchScores = 28;        // scores of one match position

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
// output). The unit is opened on the first call and stays open.
void reprf_(int* lunit, const char* fprf, S_PFPROF* prf, int* irc);

// Closes the unit reprf_ opened (nothing when it is not open).
void pfCloseUnit(int lunit);

// Held by one scan from its first read to its close: the runtime's unit
// table is shared by the whole process.
struct PfUnitLock {
  PfUnitLock();
  ~PfUnitLock();
  PfUnitLock(const PfUnitLock&) = delete;
  PfUnitLock& operator=(const PfUnitLock&) = delete;
};

#endif
