// The built-in function Align: a scratch alignment of two sequences (by
// sequence, with a position-specific score matrix, per-residue gap-opening
// penalties or accessibility weighting, or in 3D), of the first two
// (selected) sequences of the shell, a sub-alignment of an alignment, or
// the alignment of a molecule's tethers.
#include <cstring>

#include "engine/functions/objects/aligndidi.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/mcali.h"      // mkTzAlignment
#include "engine/sequence/align/pairalign.h"  // NW_al_pp_, mkSubAlignment
#include "engine/sequence/analysis/dbprofile.h"  // prepFacc
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"  // banew, isbfcm
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace falign {

// Printed by wrong() and by the range error of subAlignment(), so a change to the forms f_aLIGN
// accepts has to be carried over here by hand.
const char kSyntax[] =
    " Syntax:\n Align( <seq1n> <seq2m> [ <M_nxmPosScores> | area ] ) => <ali2>\n Align( <seq3D1> <seq3D2> [ distance | "
    "superimpose ] ) => <ali3D>\n Align( [selection] ) => <ali2> ; first two (selected) sequences\n Align( <ali> <seq1> "
    "<seq2> ) => <ali2> ; sub-alignment of seq1 vs seq2\n Align( <ali> <I_seqNumbers> ) => <sub-alignment>\n";

// Callers return this result directly, and twoSequences() takes a zero from readExtras() as the
// failure, so the value of wrer() has to stay the one that means failure.
int wrong() { return wrer("[1394] wrong arguments in function %s\n%s", "Align", kSyntax); }

// The maker's alignment as the word's value; its success.
int stored(S_CMWD* w, int ok, S_VAAL* const* a) {
  // The pointer arrives by address because the maker runs as another argument of the same call.
  // Argument order is not fixed in C++, so passing the pointer itself could read it while still
  // null. On failure the word's value is left as it was.
  if (!ok || !*a) return 0;
  w->value = *a;
  return 1;
}

// The first two sequences of the shell in store order, only those with
// the selection mark when selected.
bool firstTwo(bool selected, S_VASE** s1, S_VASE** s2) {
  // Both places start as null, so with fewer than two hits the caller gets null for the missing
  // ones together with false.
  S_VASE* found[2] = {nullptr, nullptr};
  int n = 0;
  for (int i = 0; i < sh->nSequences && n < 2; i++) {
    S_VASE* s = &sh->vase[i];
    // Entries with an empty name are passed over and do not count as sequences.
    if (!s->name[0] || (selected && !(s->flags & VA_SELECTED))) continue;
    found[n++] = s;
  }
  *s1 = found[0], *s2 = found[1];
  return n == 2;
}

// Single-precision copies of the array's elements in scratch.
float* banewflcp(const S_VADBAY* a) {
  // The request is for at least one float, so an empty array does not turn into a request of zero
  // bytes.
  float* f = static_cast<float*>(banew(sizeof(float) * static_cast<size_t>(a->size > 0 ? a->size : 1)));
  if (!f) return nullptr;
  for (int i = 0; i < a->size; i++) f[i] = static_cast<float>(a->pt[i]);
  return f;
}

// The extra arguments of the two-sequence form.
struct Extras {
  // Stays -1 when no keyword was given. The window and weight below are used only with distance
  // and superimpose, the matrix and gap arrays only in the other alignments.
  int keyword = -1;  // cm_distance, cm_superimpose or cm_area
  int window = 0;
  double weight = 0;
  const S_VAMT* matrix = nullptr;
  float* gap1 = nullptr;
  float* gap2 = nullptr;
};

// Sorts the trailing words by type, not position, so numbers, arrays and a matrix may come in any
// order and a repeated number replaces the earlier one. An empty list leaves the defaults and
// succeeds.
int readExtras(const S_CMWD* words, const S_VASE* s1, const S_VASE* s2, Extras& x) {
  bool first = true;
  for (const S_CMWD* w = words; w; w = w->next, first = false) {
    switch (w->type) {
      case WD_COMMAND:
        // A keyword is accepted only as the first extra word. The array case below depends on
        // this: it must already know whether area was given when it decides what an array is for.
        if (!first) return wrong();
        if (w->code == cm_distance || w->code == cm_superimpose) x.keyword = static_cast<int>(w->code);
        else if (w->code == cm_area) {
          x.keyword = cm_area;
          prepFacc(nullptr);
        } else return wrong();
        break;
      case WD_INTCONST: x.window = static_cast<int>(w->code); break;
      case WD_REALCONST: x.weight = w->real; break;
      case WD_RARRAYCONST: {
        const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
        if (!a) return wrong();
        // Arrays are told apart by length alone, and the gap places are filled first, even after
        // area. With lengths 120 and 150, an array of 150 becomes gap2. With two sequences of 120,
        // the first array goes to gap1 and the second to gap2. Only an array that finds no free
        // matching place is passed to prepFacc(), and only with area.
        if (a->size == s1->length && !x.gap1) {
          if (!(x.gap1 = banewflcp(a))) return 0;
        } else if (a->size == s2->length && !x.gap2) {
          if (!(x.gap2 = banewflcp(a))) return 0;
        } else if (x.keyword == cm_area) {
          prepFacc(a);
        } else {
          return wrer("[1389] wrong R_gapOpen in Align(seq_1 seq_2 ..R_gapOpen..) : Nof(R_gapOpen)!=Length(seq_i) %d!=%d",
                      a->size, x.gap1 ? s2->length : s1->length);
        }
        break;
      }
      case WD_MATRIXCONST: {
        const S_VAMT* m = static_cast<const S_VAMT*>(w->value);
        if (!m) return wrong();
        // Rows belong to the first sequence and columns to the second, so swapping the sequences
        // in a call requires a transposed matrix.
        if (m->rows != s1->length)
          return wrer("[1387] wrong matrix in Align(seq_1 seq_2 ..M_add..) : Nof(M_add)!=Length(seq_1) %d %d", m->rows,
                      s1->length);
        if (m->cols != s2->length)
          return wrer("[1388] wrong matrix in Align(seq_1 seq_2 ..M_add..) : Length(M_add)!=Length(seq_2) %d %d",
                      m->cols, s2->length);
        // A matrix that is not a scratch record is copied, so the aligner gets rows that belong to
        // scratch. The copy goes row by row through the row pointers and does not assume that the
        // rows adjoin.
        if (!isbfcm(m)) {
          S_VAMT* c = mkbfmt(m->rows, m->cols);
          if (!c) return 0;
          for (int r = 0; r < m->rows; r++) std::memcpy(c->mt[r], m->mt[r], sizeof(float) * static_cast<size_t>(m->cols));
          m = c;
        }
        x.matrix = m;
        break;
      }
      default: return wrong();
    }
  }
  return 1;
}

int twoSequences(S_CMWD* w, S_VASE* s1, S_VASE* s2, const S_CMWD* words) {
  Extras x;
  if (!readExtras(words, s1, s2, x)) return 0;
  S_VAAL* a = nullptr;
  // The two 3D modes leave here, so a matrix or gap arrays given with them are checked for size
  // but have no effect on the alignment.
  if (x.keyword == cm_distance || x.keyword == cm_superimpose) {
    const char* mode = x.keyword == cm_distance ? "distance" : "superimpose";
    return stored(w, NW_al_didi(s1, s2, mode, x.window, &a, x.weight), &a);
  }
  // The record only borrows the matrix rows and gap arrays and lives on the stack for this one
  // call. When none of the three was given, a null pointer is passed in its place.
  S_ALEXT ext{x.matrix ? x.matrix->mt : nullptr, x.gap1, x.gap2};
  bool extras = x.matrix || x.gap1 || x.gap2;
  return stored(w, NW_al_pp_(s1, s2, &a, x.keyword == cm_area ? 1 : 0, extras ? &ext : nullptr), &a);
}

int subAlignment(S_CMWD* w, S_VAAL* al, const S_VAIIAY* numbers) {
  const int n = numbers ? numbers->size : 0;
  // Numbers count from 1 and are all checked before anything is made. A null or empty array passes
  // the check and reaches mkSubAlignment() as a null pointer with count 0.
  for (int i = 0; i < n; i++)
    if (numbers->pt[i] < 1 || numbers->pt[i] > al->nseq)
      return wrer("[1390] Align: sequence number %d out of range [1:%d]\n%s", numbers->pt[i], al->nseq, kSyntax);
  S_VAAL* a = nullptr;
  return stored(w, mkSubAlignment(al, n > 0 ? numbers->pt : nullptr, n, &a), &a);
}

int pairOf(S_CMWD* w, S_VAAL* al, const S_VASE* s1, const S_VASE* s2) {
  int i1 = -1, i2 = -1;
  // Members are matched by address, not by name or content, and the first occurrence is kept.
  for (int k = 0; k < al->nseq; k++) {
    if (al->se[k] == s1 && i1 < 0) i1 = k;
    if (al->se[k] == s2 && i2 < 0) i2 = k;
  }
  if (i1 < 0 || i2 < 0 || s1 == s2) return wrer("[1391] Align(ali seq1 seq2): sequences not found in the source alignment");
  // Indices from 0 become the numbers from 1 that subAlignment() also uses: members found at 2 and
  // 5 give 3 and 6.
  const int numbers[2] = {i1 + 1, i2 + 1};
  S_VAAL* a = nullptr;
  return stored(w, mkSubAlignment(al, numbers, 2, &a), &a);
}

int tethers(S_CMWD* w, const S_VASLAT* sel) {
  const int slot = fnSlotOf(sel);
  // A slot outside 0 to 31 gets level 0 without touching the level table, and the next test then
  // refuses it.
  const int level = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : 0;
  if (level != 1 && level != 2) return wrong();
  // Only the first molecule of the selection is used; further ones are ignored.
  S_ML* ml = fnFirstMol(slot);
  if (!ml) return wrer("[1393] molecule not found in function %s", "Align");
  S_VAAL* a = nullptr;
  return stored(w, mkTzAlignment(ml, &a), &a);
}

}  // namespace falign

int f_aLIGN(S_CMWD* w) {
  using namespace falign;
  // Reset before any form is tried, so a mode left by an earlier call does not carry over into
  // this one.
  sh->alignAccMode = 0;
  void* a = nullptr;
  void* b = nullptr;
  void* c = nullptr;
  S_CMWD* rest = nullptr;
  S_CMWD* key = nullptr;
  S_VASE *s1 = nullptr, *s2 = nullptr;
  if (gefuar(0, "A()")) return firstTwo(false, &s1, &s2) ? twoSequences(w, s1, s2, nullptr) : wrong();
  if (gefuar(0, "A({selection})", &key)) return firstTwo(true, &s1, &s2) ? twoSequences(w, s1, s2, nullptr) : wrong();
  // The words after the two sequences come back as a list in rest, which readExtras() walks. Once
  // a form matches, its helper's result is final and no later form is tried.
  if (gefuar(0, "A(CC..)", &a, &b, &rest))
    return twoSequences(w, static_cast<S_VASE*>(a), static_cast<S_VASE*>(b), rest);
  if (gefuar(0, "A(AI)", &a, &b)) return subAlignment(w, static_cast<S_VAAL*>(a), static_cast<const S_VAIIAY*>(b));
  if (gefuar(0, "A(ACC)", &a, &b, &c))
    return pairOf(w, static_cast<S_VAAL*>(a), static_cast<const S_VASE*>(b), static_cast<const S_VASE*>(c));
  if (gefuar(0, "A(a)", &a)) return tethers(w, static_cast<const S_VASLAT*>(a));
  return wrong();
}
