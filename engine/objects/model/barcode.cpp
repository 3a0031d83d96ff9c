// Barcode search: fragments with gaps scored at every start of a
// molecule's sequence, the best start marked; and the molecule's sequence
// text.
#include "engine/objects/model/barcode.h"

#include <cctype>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace barcode {

// Barcode search runs in two steps. A text is first parsed into letter fragments and the gaps
// before them, then the fragments are tried at each start of a molecule's sequence. The best start
// is kept, and the same walk is repeated there to set mask bits in the residues it covers. Gaps
// count either residue numbers or positions in the sequence text. The number mode first writes
// each residue's sequence index into tmpIndex, which barcode_renu then reads to turn a start
// position into a residue.
const int kMaxGap = 1 << 20;

char codeOf(const S_RE* re) {
  char c = re->rety ? re->rety->code : 0;
  return std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                                     : 'X';
}

// The next sequence residue from re on.
S_RE* nextSequenceResidue(S_RE* re) {
  while (re && !isSequenceResidue(re)) re = re->next;
  return re;
}

// The sequence residue numbered number, searched from re on.
S_RE* residueNumbered(S_RE* re, int number) {
  for (; re; re = re->next)
    if (isSequenceResidue(re) && re->number == number) return re;
  return nullptr;
}

// Walks the fragments of one placement by residue numbers from start:
// visit(residue or null, letter) for every fragment letter.
template <class Visit>
void placeByNumbers(S_RE* start, char** fragments, const int* gaps, int count, Visit visit) {
  // With AB, gap 3, CD and a start numbered 10, A and B take residue 10 and its successor. If that
  // one is 11, running becomes 12 and C is looked up at number 15.
  int running = start->number;
  S_RE* from = start;
  for (int f = 0; f < count; f++) {
    // Only the first letter of a fragment is found by number; the rest follow chain order. The
    // search goes forward from the last placed residue, so an earlier residue with the same number
    // is not taken.
    S_RE* re = residueNumbered(from, running + gaps[f]);
    for (const char* c = fragments[f]; *c; c++) {
      visit(re, *c);
      // Once re is null, the fragment's remaining letters are visited with null, while running and
      // from keep their values for the next fragment.
      if (re) {
        running = re->number + 1;
        from = re->next;
        re = nextSequenceResidue(re->next);
      }
    }
  }
}

}  // namespace barcode

using namespace barcode;

int parse_barcode_residues(const char* text, char*** fragments, int** gaps, int* count, int* total,
                           int* mismatches) {
  *count = *total = 0;
  *mismatches = -1;
  const char* s = text;
  // Just one digit is taken here: "12AB" allows 1 mismatch and leaves 2 as the gap before AB,
  // which select_barcode_residues refuses.
  if (std::isdigit(static_cast<unsigned char>(*s))) *mismatches = *s++ - '0';
  int n = 0;
  for (const char* c = s; *c; c++) {
    if (!std::isalnum(static_cast<unsigned char>(*c))) return 0;
    // A fragment starts at a letter that is first or follows a digit. This count sizes both arrays
    // for the filling loop below; the c == s test keeps c[-1] inside the text.
    if (std::isalpha(static_cast<unsigned char>(*c)) && (c == s || !std::isalpha(static_cast<unsigned char>(c[-1])))) n++;
  }
  char** f = static_cast<char**>(banew(sizeof(char*) * (n ? n : 1)));
  int* g = static_cast<int*>(banew(sizeof(int) * (n ? n : 1)));
  if (!f || !g) return 0;
  int k = 0, gap = 0;
  while (*s) {
    if (std::isdigit(static_cast<unsigned char>(*s))) {
      gap = 0;
      // A gap longer than any chain is as good as any larger one; the cap
      // keeps page-given digits from overflowing.
      while (std::isdigit(static_cast<unsigned char>(*s))) {
        gap = gap * 10 + (*s++ - '0');
        // Capping after each digit bounds the intermediate value at 1048576 * 10 + 9, which fits
        // an int.
        if (gap > kMaxGap) gap = kMaxGap;
      }
      // Digits at the end of the text leave a gap that no fragment takes up, so they have no
      // effect.
      continue;
    }
    const char* start = s;
    while (std::isalpha(static_cast<unsigned char>(*s))) s++;
    f[k] = scratchCopy(start, static_cast<size_t>(s - start));
    if (!f[k]) return 0;
    g[k++] = gap;
    *total += static_cast<int>(s - start);
    gap = 0;
  }
  *fragments = f;
  *gaps = g;
  *count = k;
  return 1;
}

S_RE* barcode_renu(int index, S_RE* first) {
  if (!first || first->tmpIndex > index) return nullptr;
  for (S_RE* re = first; re; re = re->next)
    if (re->tmpIndex == index) return re;
  return nullptr;
}

void fill_mlse(const S_ML* molecule, char* buffer) {
  char* p = buffer;
  for (const S_RE* re = molecule->firstRes; re; re = re->next)
    if (isSequenceResidue(re)) *p++ = codeOf(re);
  *p = 0;
}

int select_barcode_residues(S_ML* ml, char** fragments, const int* gaps, int count, int total, int mismatches,
                            uint32_t mask, uint32_t flags) {
  if (count < 1 || (ml->type != 'A' && ml->type != 'N') || ml->nRes < total) return 0;
  const char* seq;
  if (ml->seq && ml->seq->se) {
    seq = ml->seq->se;
  } else {
    char* built = bsnew(static_cast<size_t>(ml->nRes) + 1);
    if (!built) return 0;
    fill_mlse(ml, built);
    seq = built;
  }
  // Without a given limit, up to 4 letters must match exactly, 5 to 9 may miss one, and 10 or more
  // may miss two.
  int allowed = mismatches >= 0 ? mismatches : total <= 4 ? 0 : total <= 9 ? 1 : 2;
  if (gaps[0] != 0) {
    wrou(" barcode with initial offset not ready\n");
    return 0;
  }
  bool byNumbers = flags & BARCODE_RESIDUE_NUMBERS;
  if (byNumbers) {
    int index = 0;
    // Residues outside the sequence get -1, which no start position equals, so the others are
    // numbered as fill_mlse writes them.
    for (S_RE* re = ml->firstRes; re; re = re->next) re->tmpIndex = isSequenceResidue(re) ? index++ : -1;
  }
  int length = static_cast<int>(std::strlen(seq));
  int best = -1, bestStart = 0;
  // The bound leaves out the gaps, so later fragments may run past the end; those letters simply
  // score nothing.
  for (int p = 0; p + total <= length; p++) {
    int score = 0;
    if (byNumbers) {
      S_RE* start = barcode_renu(p, ml->firstRes);
      if (!start) continue;
      placeByNumbers(start, fragments, gaps, count, [&score](S_RE* re, char c) {
        if (re && codeOf(re) == std::toupper(static_cast<unsigned char>(c))) score++;
      });
    } else {
      long pos = p;
      for (int f = 0; f < count; f++) {
        pos += gaps[f];
        for (const char* c = fragments[f]; *c; c++, pos++)
          if (pos < length && std::toupper(static_cast<unsigned char>(seq[pos])) == std::toupper(static_cast<unsigned char>(*c)))
            score++;
      }
    }
    // The strict comparison keeps the earliest of equally good starts.
    if (score > best) best = score, bestStart = p;
  }
  if (best < total - allowed) return 0;
  if (byNumbers) {
    bool missing = false;
    placeByNumbers(barcode_renu(bestStart, ml->firstRes), fragments, gaps, count, [&](S_RE* re, char) {
      if (re) re->selMask |= mask;
      else missing = true;
    });
    if (missing) {
      wrou(" select_barcode_residues> assertion failed\n");
      return 0;
    }
  } else {
    // Sequence positions count only the residues of the sequence.
    long pos = bestStart;
    for (int f = 0; f < count; f++) {
      pos += gaps[f];
      for (const char* c = fragments[f]; *c; c++, pos++) {
        int index = 0;
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          if (!isSequenceResidue(re)) continue;
          if (index++ == pos) {
            re->selMask |= mask;
            break;
          }
        }
      }
    }
  }
  return total - best;
}
