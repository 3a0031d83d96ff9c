// Alignment of one generalized profile with one sequence by dynamic
// programming: xali1_ gives the best score (or stops at the cut-off),
// xalip_ lists the disjoint alignments that reach the cut-off under the
// profile's protected region N1 .. N2. Residue codes are seq[1 .. n], the
// index of each residue's letter in the profile alphabet, 0 outside it.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PFALIGN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PFALIGN_H

#include <cstdint>
#include <vector>

struct S_PFPROF;

namespace pf {

constexpr int kCombined = 12;      // combined begin and end entries per insert position
constexpr int kMaxAlignments = 2000;
constexpr int32_t kCombinedFloor = -402653184;
constexpr int kMaxSequence = 100000;

}  // namespace pf

// One alignment of xalip_: score, first residue, first and last residue
// aligned within the protected region, last residue.
struct S_PFALI {
  int score;
  int first;
  int pin;
  int pout;
  int last;
};

// The combined begin and end scores of every insert position k = 0 .. L
// into comb[12 k .. 12 k + 11]: B1+BM, B1+BI, B1+BD, B0+BM, B0+BI, B0+BD,
// ME+E1, IE+E1, DE+E1, ME+E0, IE+E0, DE+E0, each raised to -402653184.
// comb holds 12 (L + 1) entries.
void pfcomb(const S_PFPROF* prf, int32_t* comb);

// The best alignment score of the profile with seq[1 .. n] (n >= 1). Unless
// unique is set, stops at the first row whose best score reaches cutoff;
// the score returned then only tells that the cut-off is reached.
int xali1_(const S_PFPROF* prf, const int32_t* comb, const int* seq, int n, int cutoff, int unique);

// What the rows of the best-score pass read of a profile, laid out in the
// order they read it: per insert position k the transition scores, the
// delete score of match position k and the combined begin and end scores
// of a row before the last (pf::kRowStep entries), and per residue code c
// (0 .. pf::kMaxAlphabet) the insert scores of positions 0 .. L, then the
// match scores of positions 0 .. L (position 0 holds 0).
namespace pf {
constexpr int kRowStep = 16;
}
struct S_PFROWS {
  int length = 0;
  std::vector<int32_t> step;  // (L + 1) x pf::kRowStep
  std::vector<int32_t> code;  // (pf::kMaxAlphabet + 1) x 2 (L + 1)
  // The entries of step again, one array of L + 1 per entry, and the sum
  // of the delete and the delete-to-delete score of each position.
  std::vector<int32_t> lanes;  // (pf::kRowStep + 1) x (L + 1)
};
void pfrows(const S_PFPROF* prf, const int32_t* comb, S_PFROWS* rows);

// xali1_ with the rows of the profile as pfrows lays them out: the same
// score, read from them.
int xali1_(const S_PFPROF* prf, const int32_t* comb, const S_PFROWS& rows, const int* seq, int n, int cutoff,
           int unique);

// Every disjoint alignment reaching cutoff, in the order found, into
// ali[0 .. *nali - 1] (room for pf::kMaxAlignments). *irc: 0 done, 1 an
// illegal alignment (message written, no list), -1 the list is full
// (warning written, the list kept).
void xalip_(const S_PFPROF* prf, const int32_t* comb, const int* seq, int n, int cutoff, S_PFALI* ali,
            int* nali, int* irc);
// xalip_ reading the rows before the last from the laid-out rows (null:
// from the profile): the same alignments.
void xalip_(const S_PFPROF* prf, const int32_t* comb, const S_PFROWS* rows, const int* seq, int n, int cutoff,
            S_PFALI* ali, int* nali, int* irc);

#endif
