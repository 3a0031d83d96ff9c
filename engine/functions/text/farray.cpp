// Rarray, Array and Vector: new real arrays from sizes, ranges, bit
// strings, arrays of other kinds, matrices and alignments; parrays of
// variants; vector products, transformation vectors and the latent
// vectors of PLS models. Each handler tries its prototypes in a fixed
// order: an integer also fits a real argument, so three numbers starting
// with an integer are a count and two bounds.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/values/extreal.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"  // KivVariantMap
#include "base/values/numvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnmodel.h"  // plsLatentVectors
#include "engine/forcefield/energy/compmatrix.h"  // S_CMMT
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/objects/pairscore.h"  // alignmentStrength
#include "engine/objects/model/selslots.h"  // fnNextAtom, n_slat
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // setSettingInteger
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/exprwords.h"  // mapSizes, mapValueCount
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // demandArraySpec
#include "tables/shell/pitem.h"     // PT_VARIANT
#include "tables/shell/vektable.h"

namespace farray {

const char* const kRarraySyntax =
    "Syntax:\n"
    " Rarray( [<i_n>=0 [<r_value>=0]] ) -> <Rn>\n"
    " Rarray( <Sn>|<In>|<Rn> [reverse] ) -> <Rn>\n"
    " Rarray( <i_n> <r_from> <r_to> | <r_from> <r_to> <r_step> ) -> <R_ruler>\n"
    " Rarray( <s_bitstring> translate ) -> <Rn> # '_A_' to {0. 1. 0.} \n"
    " Rarray( <S> <s> ) -> <R_1or0> # 1 for S[i]==s; 0. otherwise\n"
    " Rarray( <seq> <R26_property> ) -> <R_seqWeights>\n"
    " Rarray( <M> [<i_setType>(1)] ) -> <R> # 1:rows;2:cols;3,4:tria_w_diag;5:diag;6,7:off_diag_tria\n"
    " Rarray( <ali_l> [exact] ) -> <R_l_conservation>\n"
    " Rarray( <Rm> <ali_m> [<seq_l>|<i_seq>] ) => <Rl_projected>\n"
    " Rarray( <Rl> [<seq_l>|<i_seq>] <ali_m> <r_gap> ) => <Rm>\n"
    " Rarray( <map> ) -> <R>\n"
    " Rarray( <as_n> ) -> <R_n_atomUserField>\n";

const char* const kArraySyntax =
    "Syntax:\n"
    "  Array( [ <i_numberOfElements> (0)] ) => <q_array> # array\n"
    "  Array( T_table ) => <q_array> # array\n";

const char* const kVectorSyntax =
    "Syntax:\n"
    "  Vector(<R_3xyz1>,<R_3xyz2>)=> <R_vectorProduct>\n"
    "  Vector(<M_4x4transformation>)=> <R_12transformation> # see Augment,transform\n"
    "  Vector(<PLS_Model> <i_num>)=> <R_latentVector> # \n"
    "  ";

// The largest count the size forms take: beyond it the prototypes with a
// count do not match and the call falls through to the range forms.
const int kMaxCount = 214748364;

int wrongRarray() { return wrer("[1563] wrong arguments. %s", kRarraySyntax); }

// A null record yields 0 with no message of its own; callers that want the syntax printed go
// through outRarray instead. On success just the value pointer of w is set.
int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

// The builders return null both for refused arguments and for a failed allocation, without
// reporting; here either case becomes the [1563] message with the syntax.
int outRarray(S_CMWD* w, S_VADBAY* r) { return r ? out(w, r) : wrongRarray(); }

// A count of 0 gives an empty array, since the loop then writes nothing.
S_VADBAY* filled(int n, double v) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) r->pt[i] = v;
  return r;
}

// n values from `from` to `to` in equal steps; one value is the midpoint.
S_VADBAY* spaced(int n, double from, double to) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  if (n == 1) r->pt[0] = (from + to) / 2;
  // The factor stays 0 for a single value, which avoids dividing by n - 1 = 0; the loop and the
  // end assignment are skipped then too. For n = 5 from 0 to 1 the factor is 0.25 and the values
  // are 0, 0.25, 0.5, 0.75, 1.
  const double k = n > 1 ? 1. / (n - 1) : 0.;
  for (int i = 0; i < n && n > 1; i++) r->pt[i] = from + (to - from) * (i * k);
  // Rounding in the product could leave the last value a hair off, so the end is stored exactly.
  if (n > 1) r->pt[n - 1] = to;
  return r;
}

// The ruler from `from` towards `to`; a zero step is a unit step towards
// `to`, a step pointing away is refused. The count is checked in 64 bits
// so that a tiny step reports instead of asking for a vast array.
S_VADBAY* ruler(double from, double to, double step) {
  // Equal bounds take the -1 branch, which is harmless: the quotient below is 0 and the ruler
  // holds just the starting value.
  if (step == 0) step = to > from ? 1. : -1.;
  if ((from < to && step < 0) || (from > to && step > 0)) return nullptr;
  // The small addend makes up for division rounding. From 0 to 0.3 by 0.1 the quotient comes out
  // just under 3; without the addend the floor would be 2 and the last mark would be lost. A range
  // that is no multiple stops short: 0 to 1 by 0.3 gives k = 3.
  const double k = std::floor(std::fabs(to - from) / std::fabs(step) + 1e-13);
  // The negated comparison also refuses a NaN from the bounds or step. The limit is tested while k
  // is still a double, because converting a value too large for int would be undefined.
  if (!(k >= 0) || k + 1 > kMaxCount) return nullptr;
  const int n = static_cast<int>(k) + 1;
  if (n == 1) return filled(1, from);
  // The end handed on is the last whole step and not the bound itself, so the spacing stays as
  // given: 0 to 1 by 0.3 yields 0, 0.3, 0.6, 0.9.
  return spaced(n, from, from + k * step);
}

bool blankish(char c) { return c == '_' || c == '-' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Each character becomes one element: blanks, underscores and dashes give 0 and everything else
// gives 1, including the character '0'. A null text gives an empty array.
S_VADBAY* bits(const char* s) {
  const int n = s ? static_cast<int>(std::strlen(s)) : 0;
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) r->pt[i] = blankish(s[i]) ? 0. : 1.;
  return r;
}

// One property per residue letter A to Z; any other character takes X's.
int residueProperty(S_CMWD* w, const S_VASE* seq, const S_VADBAY* prop) {
  // The letter is used directly as an index, c - 'A', so a shorter array would be read past its
  // end.
  if (prop->size != 26)
    return wrer("[1554] wrong property array size %d. Must be %d. in function %s(seq_ R_)", prop->size, 26,
                "Rarray");
  const int n = seq->se ? seq->length : 0;
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrongRarray();
  bool beyond = false;
  for (int i = 0; i < n; i++) {
    const char c = seq->se[i];
    if (c >= 'A' && c <= 'Z') {
      r->pt[i] = prop->pt[c - 'A'];
    } else {
      // Lower-case letters land here too, as the test above accepts capitals alone; they take the
      // value at index 23.
      r->pt[i] = prop->pt['X' - 'A'];
      beyond = true;
    }
  }
  // Reported once after the loop, however many characters were affected. It does not fail the
  // call: the array is still returned.
  if (beyond) wrer("[1555] Some characters were beyond the range ['A':'Z'] in function %s(seq_ R_)", "Rarray");
  return out(w, r);
}

S_VADBAY* ofInts(const S_VAIIAY* a) {
  S_VADBAY* r = mkbfdbay(a->size);
  if (!r) return nullptr;
  for (int i = 0; i < a->size; i++) r->pt[i] = a->pt[i];
  return r;
}

S_VADBAY* ofVariants(const S_VAPTAY* p) {
  // A parray without storage counts as empty whatever its size says; inside a real one, a null
  // element becomes 0.
  const int n = p->pt ? p->size : 0;
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) {
    const KivVariant* v = static_cast<const KivVariant*>(p->pt[i]);
    r->pt[i] = v ? v->toReal() : 0.;
  }
  return r;
}

int ofTexts(S_CMWD* w, const S_VASTAY* s) {
  S_VADBAY* r = mkbfdbay(s->size);
  if (!r) return wrongRarray();
  for (int i = 0; i < s->size; i++) {
    KivString t(s->pt[i] ? s->pt[i] : "");
    t.trimSpaces();
    // Reset for every element, so that a qualifier found in one text cannot carry over to the
    // next.
    E_DBSPEC q = DBSPEC_PLAIN;
    bool ok = false;
    const double v = atodspec(-1, t.c_str(), &q, &ok, true);
    // The first text that does not convert ends the call, so no partly converted array reaches the
    // caller. The message counts elements from 1.
    if (!ok)
      return wrer("[1556] element #%d (\"%s\") of the sarray may not be converted to a real in function Rarray(S_)",
                  i + 1, t.c_str());
    r->pt[i] = v;
    if (q != DBSPEC_PLAIN) {
      // The qualifier array is requested at the first element that needs one. A list of plain
      // numbers therefore never asks for it, and later qualified elements reuse it.
      if (!r->spec && !demandArraySpec(r, true)) return wrongRarray();
      r->spec[i] = static_cast<unsigned char>(q);
    }
  }
  return out(w, r);
}

// A null element and a null x are both compared as empty texts, so they match each other. The
// comparison is exact, with case and spaces counting.
S_VADBAY* equalMask(const S_VASTAY* s, const char* x) {
  S_VADBAY* r = mkbfdbay(s->size);
  if (!r) return nullptr;
  for (int i = 0; i < s->size; i++) r->pt[i] = std::strcmp(s->pt[i] ? s->pt[i] : "", x ? x : "") == 0 ? 1. : 0.;
  return r;
}

// Takes one element from every row, the column being named by the iarray. For rows (5 6) and (7 8)
// with columns {2, 1} the result is 6, 7.
int columnPick(S_CMWD* w, const S_VAMT* m, const S_VAIIAY* cols) {
  if (cols->size != m->rows) return wrer(" different matrix and iarray dimensions %d != %d", m->rows, cols->size);
  S_VADBAY* r = mkbfdbay(m->rows);
  if (!r) return wrongRarray();
  for (int i = 0; i < m->rows; i++) {
    const int c = cols->pt[i];
    // Columns are numbered from 1 by the user, hence the c - 1 below. The check runs inside the
    // loop, so a bad index is found only when its row is reached, and the array filled so far is
    // not returned.
    if (c < 1 || c > m->cols)
      return wrer(" iarray contains index %d out range 1:%d at position %d", c, m->cols, i + 1);
    r->pt[i] = m->mt[i][c - 1];
  }
  return out(w, r);
}

// Whether element (i, j) belongs to the part of the given set type.
bool inPart(int type, int i, int j) {
  // Type 3 is the upper triangle with the diagonal and 4 the lower; 6 and 7 are the same without
  // it. The default covers 0 and 1, which take the whole matrix.
  switch (type) {
    case 3: return j >= i;
    case 4: return j <= i;
    case 5: return j == i;
    case 6: return j > i;
    case 7: return j < i;
    default: return true;
  }
}

S_VADBAY* matrixPart(const S_VAMT* m, int type) {
  // Type 0 is accepted and behaves as 1, rows in order. For rows (1 2) and (3 4), type 1 gives 1 2
  // 3 4, type 2 gives 1 3 2 4, type 3 gives 1 2 4 and type 7 gives 3.
  if (type < 0 || type > 7) return nullptr;
  // Multiplied in 64 bits, as 50000 by 50000 already exceeds an int.
  const long long total = static_cast<long long>(m->rows) * m->cols;
  if (total > kMaxCount) return nullptr;
  S_VADBAY* r = mkbfdbay(static_cast<int>(total));
  if (!r) return nullptr;
  int n = 0;
  if (type == 2) {
    for (int j = 0; j < m->cols; j++)
      for (int i = 0; i < m->rows; i++) r->pt[n++] = m->mt[i][j];
  } else {
    for (int i = 0; i < m->rows; i++)
      for (int j = 0; j < m->cols; j++)
        if (inPart(type, i, j)) r->pt[n++] = m->mt[i][j];
  }
  // Space was taken for the whole matrix because the triangles are counted only while copying; the
  // size is now cut to what was written. The test on i and j also works for matrices that are not
  // square.
  r->size = n;
  return r;
}

// The reversed copy keeps each element's qualifier with its value.
S_VADBAY* reversed(const S_VADBAY* a) {
  S_VADBAY* r = mkbfdbay(a->size);
  if (!r) return nullptr;
  const int n = a->size;
  for (int i = 0; i < n; i++) r->pt[i] = a->pt[n - 1 - i];
  // Qualifiers are optional, so the copy gets them just when the source has them, mirrored with
  // the same index as the values.
  if (a->spec) {
    if (!demandArraySpec(r, true)) return nullptr;
    for (int i = 0; i < n; i++) r->spec[i] = a->spec[n - 1 - i];
  }
  return r;
}

// The alignment row of the numbered (1-based) or given sequence, -1 with
// the message reported.
int alignedRow(const S_VAAL* al, int number, const S_VASE* seq, bool toAlignment) {
  // The number counts only when no sequence is given. The flag toAlignment changes nothing but
  // which message is printed.
  if (!seq) {
    if (number >= 1 && number <= al->nseq) return number - 1;
    wrer(toAlignment ? "[1561] Sequence number out of range %d:%d (in the alignment %s) in function Rarray()"
                     : "[1559] Sequence number out of range %d:%d (in the alignment %s) in function Rarray()",
         1, al->nseq, al->name);
    return -1;
  }
  // The match is by address: another sequence object with the same name and letters is not found.
  for (int k = 0; k < al->nseq; k++)
    if (al->se[k] == seq) return k;
  wrer(toAlignment ? "[1560] sequence %s not in the alignment %s in function Rarray()"
                   : "[1558] sequence %s not in the alignment %s in function Rarray()",
       seq->name, al->name);
  return -1;
}

int ontoSequence(S_CMWD* w, const S_VADBAY* a, const S_VAAL* al, int number, const S_VASE* seq) {
  // The array must hold one value per alignment column, because it is indexed by column in the
  // loop below.
  if (a->size != al->length) {
    wrer("[1557] rarray and alignment have different sizes in function Rarray()");
    return wrongRarray();
  }
  const int k = alignedRow(al, number, seq, false);
  if (k < 0) return wrongRarray();
  const S_VASE* s = al->se[k];
  const int n = s ? s->length : 0;
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrongRarray();
  for (int j = 0; j < al->length; j++) {
    // The alignment row holds, for every column, the 0-based residue index of the sequence, or a
    // value outside 0 to n - 1 where no residue stands. Values of such columns are dropped: with
    // row 0, -1, 1 and values 5, 6, 7 the sequence receives 5, 7.
    const int res = al->al[k][j];
    if (res >= 0 && res < n) r->pt[res] = a->pt[j];
  }
  return out(w, r);
}

int ontoAlignment(S_CMWD* w, const S_VADBAY* a, int number, const S_VASE* seq, const S_VAAL* al, double gap) {
  const int k = alignedRow(al, number, seq, true);
  if (k < 0) return wrongRarray();
  const S_VASE* s = al->se[k];
  const int n = s ? s->length : 0;
  // The opposite direction from ontoSequence: the array now has one value per residue, so its size
  // is checked against the sequence and not the alignment.
  if (a->size != n) {
    wrer("[1562] rarray and the sequence have different sizes in function Rarray()");
    return wrongRarray();
  }
  // Every column starts with the gap value and the loop overwrites those that hold a residue. With
  // row 0, -1, 1, values 5, 7 and gap 9 the result is 5, 9, 7.
  S_VADBAY* r = filled(al->length, gap);
  if (!r) return wrongRarray();
  for (int j = 0; j < al->length; j++) {
    const int res = al->al[k][j];
    if (res >= 0 && res < n) r->pt[j] = a->pt[res];
  }
  return out(w, r);
}

// A copy of the vector's values.
S_VADBAY* copyOf(const NumVector<double>& v) {
  const int n = v.size();
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) r->pt[i] = v[i];
  return r;
}

// The values of the single real vector of the parray.
S_VADBAY* vectorItem(const S_VAPTAY* p) {
  // Reads the first item without looking at the count; f_rARRAY makes sure there is exactly one. A
  // null item is treated as an empty vector.
  const NumVector<double>* v = p->pt ? static_cast<const NumVector<double>*>(p->pt[0]) : nullptr;
  return copyOf(v ? *v : NumVector<double>());
}

// Reads three values from both arrays without checking; f_vECTOR tests the sizes first. (1 0 0)
// with (0 1 0) gives (0 0 1), and swapping the arguments flips the sign.
S_VADBAY* crossProduct(const S_VADBAY* a, const S_VADBAY* b) {
  S_VADBAY* r = mkbfdbay(3);
  if (!r) return nullptr;
  const double* x = a->pt;
  const double* y = b->pt;
  r->pt[0] = x[1] * y[2] - y[1] * x[2];
  r->pt[1] = x[2] * y[0] - y[2] * x[0];
  r->pt[2] = x[0] * y[1] - y[0] * x[1];
  return r;
}

// Rotation rows with the translation column less the rotation of the
// point held in the fourth row.
S_VADBAY* transformation(const S_VAMT* m) {
  S_VADBAY* r = mkbfdbay(12);
  if (!r) return nullptr;
  for (int i = 0; i < 3; i++) {
    // Each matrix row fills four consecutive elements, with the translation at 3, 7 and 11. With
    // an identity rotation, 5 in the first row's last column and 2 at the start of the fourth row,
    // element 3 is 5 - 2 = 3.
    double t = m->mt[i][3];
    for (int k = 0; k < 3; k++) {
      r->pt[4 * i + k] = m->mt[i][k];
      t -= static_cast<double>(m->mt[3][k]) * m->mt[i][k];
    }
    r->pt[4 * i + 3] = t;
  }
  return r;
}

// The user field of each marked atom, objects in list order.
S_VADBAY* userField(int slot) {
  S_VADBAY* r = mkbfdbay(n_slat(LEVEL_ATOM, slot));
  if (!r) return nullptr;
  int n = 0;
  // The array was sized by a separate count, so the walk is bounded by that size as well; if it
  // finds fewer atoms the size is lowered afterwards.
  for (S_AT* a = fnNextAtom(nullptr, slot); a && n < r->size; a = fnNextAtom(a, slot)) r->pt[n++] = a->uVal;
  r->size = n;
  return r;
}

// One map variant per row of the table's row selection (selection 0
// holds every row).
S_VAPTAY* rowCollections(S_VATB* t, long selection) {
  // Selections map to the 32 bits of a row's mark word: 0 tests bit 0, and 33 would test bit 1.
  // The unsigned conversion keeps the shift within 0 to 31 for a negative number too.
  const unsigned bit = 1u << (static_cast<unsigned long>(selection) % 32);
  int n = 0;
  for (int r = 0; r < t->nRow; r++)
    if (t->ms && (static_cast<unsigned>(t->ms[r]) & bit)) n++;
  S_VAPTAY* p = mkbfptay(n, PT_VARIANT);
  if (!p) return nullptr;
  const VekTable table(t);
  n = 0;
  // This pass must use the same test as the counting pass above, since the parray has exactly that
  // many slots. A table without mark words selects no row and gives an empty parray.
  for (int r = 0; r < t->nRow; r++)
    if (t->ms && (static_cast<unsigned>(t->ms[r]) & bit))
      p->pt[n++] = new KivVariant(KivVariantMap(table.rowAsCollection(r)));
  return p;
}

// One value per alignment column: the conservation the alignment scorer
// gives (simple, exact or the matrix-normalised default).
S_VADBAY* conservation(const S_VAAL* a, const S_CMWD* k) {
  S_VADBAY* r = mkbfdbay(a->length > 0 ? a->length : 0);
  if (!r) return nullptr;
  // The scorer writes straight into the new array, which has one slot per column. A missing option
  // word is passed as code 0, the default scoring.
  if (!alignmentStrength(a, r->pt, k ? k->code : 0)) return nullptr;
  return r;
}

// Every grid value of the map's first layer in storage order.
S_VADBAY* mapValues(const S_VAMP* m) {
  int nx = 0, ny = 0, nz = 0;
  mapSizes(m, &nx, &ny, &nz);
  const long long n = static_cast<long long>(nx) * ny * nz;
  // Refuses a map without a grid, one whose sizes promise more values than it holds, and a product
  // too large for the int size of an array.
  if (nx <= 0 || ny <= 0 || nz <= 0 || !m->grid || n > mapValueCount(m) || n > 2147483647LL) return nullptr;
  // The loop below writes every element, so starting values are not needed.
  S_VADBAY* r = mkbfdbayUnset(static_cast<int>(n), nullptr);
  if (!r) return nullptr;
  for (long long i = 0; i < n; i++) r->pt[i] = m->grid[i];
  return r;
}

// The residue comparison score of the two letters at each position; a
// character outside A to Z is read as X.
int residueScores(S_CMWD* w, const S_VASE* a, const S_VASE* b) {
  if (sh->ncmmt <= 0 || !sh->cmmt[0]) return wrer("[2736] residue comparison matrices not loaded");
  if (a->length != b->length) return wrer("sequences should have equal length");
  S_VADBAY* r = mkbfdbay(a->length);
  if (!r) return 0;
  // Case is ignored here, unlike in residueProperty. The cast matters because toupper on a
  // negative char is undefined.
  auto letter = [](char c) {
    const int u = std::toupper(static_cast<unsigned char>(c));
    return u >= 'A' && u <= 'Z' ? u - 'A' : 'X' - 'A';
  };
  for (int i = 0; i < a->length; i++) r->pt[i] = sh->cmmt[0]->m[letter(a->se[i])][letter(b->se[i])];
  return out(w, r);
}

}  // namespace farray

int f_rARRAY(S_CMWD* w) {
  namespace fa = farray;
  // Cleared before any prototype is tried, so a failed call leaves 0 as well.
  setSettingInteger("i_out", 0);
  int n = 0, number = 0;
  double a = 0, b = 0, c = 0;
  const char* s = nullptr;
  S_CMWD* k = nullptr;
  S_VASE* seq = nullptr;
  S_VASE* seq2 = nullptr;
  S_VADBAY* d = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VAPTAY* p = nullptr;
  S_VASTAY* sa = nullptr;
  S_VAMT* m = nullptr;
  S_VAAL* al = nullptr;
  S_VAMP* map = nullptr;
  S_VASLAT* sel = nullptr;
  if (gefuar(0, "D()")) return fa::outRarray(w, mkbfdbay(0));
  if (gefuar(0, "D(i!)", &n, 0, fa::kMaxCount)) return fa::outRarray(w, fa::filled(n, 0.));
  if (gefuar(0, "D(i!d)", &n, 0, fa::kMaxCount, &a)) return fa::outRarray(w, fa::filled(n, a));
  // Must stand before the three-real form, which would also accept an integer first. Rarray(3 1.
  // 2.) means three values 1, 1.5, 2, while Rarray(1. 2. 0.5) falls to the ruler below.
  if (gefuar(0, "D(i!dd)", &n, 0, fa::kMaxCount, &a, &b)) return fa::outRarray(w, fa::spaced(n, a, b));
  if (gefuar(0, "D(ddd)", &a, &b, &c)) return fa::outRarray(w, fa::ruler(a, b, c));
  // A text with any word other than translate is refused at once; the forms with reverse, simple
  // and exact further down let a wrong word fall through to the final message.
  if (gefuar(0, "D(sc)", &s, &k)) return k->code == cm_translate ? fa::outRarray(w, fa::bits(s)) : fa::wrongRarray();
  if (gefuar(0, "D(CD)", &seq, &d)) return fa::residueProperty(w, seq, d);
  if (gefuar(0, "D(I)", &ia)) return fa::outRarray(w, fa::ofInts(ia));
  if (gefuar(0, "D(q)", &p)) return fa::outRarray(w, fa::ofVariants(p));
  if (gefuar(0, "D(S)", &sa)) return fa::ofTexts(w, sa);
  if (gefuar(0, "D(Ss)", &sa, &s)) return fa::outRarray(w, fa::equalMask(sa, s));
  if (gefuar(0, "D(MI)", &m, &ia)) return fa::columnPick(w, m, ia);
  if (gefuar(0, "D(M)", &m)) return fa::outRarray(w, fa::matrixPart(m, 1));
  if (gefuar(0, "D(Mi)", &m, &n)) return fa::outRarray(w, fa::matrixPart(m, n));
  // Hands back the argument's own record without copying; all the other forms build a new array.
  if (gefuar(0, "D(D)", &d)) return fa::out(w, d);
  if (gefuar(0, "D(Dc)", &d, &k) && k->code == cm_reverse) return fa::outRarray(w, fa::reversed(d));
  if (gefuar(0, "D(A)", &al)) return fa::outRarray(w, fa::conservation(al, nullptr));
  if (gefuar(0, "D(Ac)", &al, &k) && (k->code == cm_simple || k->code == cm_exact))
    return fa::outRarray(w, fa::conservation(al, k));
  if (gefuar(0, "D(DAi)", &d, &al, &number)) return fa::ontoSequence(w, d, al, number, nullptr);
  if (gefuar(0, "D(DAC)", &d, &al, &seq)) return fa::ontoSequence(w, d, al, 0, seq);
  if (gefuar(0, "D(DiAd)", &d, &number, &al, &a)) return fa::ontoAlignment(w, d, number, nullptr, al, a);
  if (gefuar(0, "D(DCAd)", &d, &seq, &al, &a)) return fa::ontoAlignment(w, d, 0, seq, al, a);
  // Parrays holding any other number of vectors are not taken and end at the syntax message.
  if (gefuar(0, "D(B)", &p) && p->pt && p->size == 1) return fa::outRarray(w, fa::vectorItem(p));
  if (gefuar(0, "D(m)", &map)) return fa::outRarray(w, fa::mapValues(map));
  if (gefuar(0, "D(a)", &sel)) return fa::outRarray(w, fa::userField(fnSlotOf(sel)));
  if (gefuar(0, "D(CC)", &seq, &seq2)) return fa::residueScores(w, seq, seq2);
  return fa::wrongRarray();
}

int f_aRRAY(S_CMWD* w) {
  namespace fa = farray;
  int n = 0;
  S_VATB* t = nullptr;
  // The argument word carries a table's row selection; taken before the
  // prototypes are tried.
  const S_CMWD* first = w->next ? w->next->next : nullptr;
  const long selection = first ? first->code : 0;
  if (gefuar(0, "q()")) return fa::out(w, mkbfptay(0, PT_VARIANT));
  if (gefuar(0, "q(i)", &n)) return fa::out(w, mkbfptay(n, PT_VARIANT));
  if (gefuar(0, "q(T)", &t)) return fa::out(w, fa::rowCollections(t, selection));
  return wrer("[3941] wrong arguments. %s", fa::kArraySyntax);
}

int f_vECTOR(S_CMWD* w) {
  namespace fa = farray;
  S_VADBAY* a = nullptr;
  S_VADBAY* b = nullptr;
  S_VAMT* m = nullptr;
  S_VAPTAY* p = nullptr;
  int i = 0;
  if (gefuar(0, "D(DD)", &a, &b)) {
    // Two arrays that match the prototype but are not both of size 3 end here with the syntax and
    // never reach the later forms.
    if (a->size == 3 && b->size == 3) {
      if (S_VADBAY* r = fa::crossProduct(a, b)) return fa::out(w, r);
    }
    return wrer("%s\n", fa::kVectorSyntax);
  }
  if (gefuar(0, "D(M)", &m)) {
    if (m->rows != 4 || m->cols != 4)
      return wrer("[1751] 4x4 matrix is converted to transformation vector only in function NumVector(M)");
    if (S_VADBAY* r = fa::transformation(m)) return fa::out(w, r);
    return wrer("%s\n", fa::kVectorSyntax);
  }
  if (gefuar(0, "D(Fi)", &p, &i)) {
    const GVector<NumVector<double> >* latent = plsLatentVectors(p);
    // Ends with 0 and prints nothing at this point, unlike the range check that follows.
    if (!latent) return 0;
    if (i < 1 || i > latent->size()) return wrer("Vector number %d is out of range [1-%d]\n", i, latent->size());
    // The values are copied, so the result does not share storage with the model's latent vectors.
    return fa::outRarray(w, fa::copyOf((*latent)[i - 1]));
  }
  return wrer("%s\n", fa::kVectorSyntax);
}
