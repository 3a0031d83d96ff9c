// The branches of element access that take several elements at once:
// index arrays a[{2,5,1}], ranges a[2:7] and sequence[2:4], and the row,
// column and block forms of matrices. Every result is a new scratch record
// of copies.
#include <cstring>

#include "engine/objects/model/objtree.h"  // S_SWFT
#include "engine/sequence/align/seqstore.h"  // n_vase
#include "engine/shell/vars/element.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vsarray.h"

namespace subarray {

// A variable and a constant of the same kind have type codes that differ in the lowest bit alone,
// so setting that bit lets one case label serve both. The command code is kept exact, because it
// is compared as it stands.
int kindOf(const S_CMWD* a) { return a->type == WD_COMMAND ? WD_COMMAND : (a->type | 1); }
bool isInt(const S_CMWD* w) { return w && w->type == WD_INTCONST; }
// The wildcard index is an unknown word whose text starts with a question mark. The value is
// tested for null before its first character is read.
bool isWhole(const S_CMWD* w) {
  return w && w->type == WD_UNKNOWN && w->value && static_cast<const char*>(w->value)[0] == '?';
}
bool isColon(const S_CMWD* w) { return isOperator(w, AR_COLON); }

// Turns the operand word itself into the result. The functions that build one new record call this
// last, so an allocation that fails earlier leaves the operand as it was.
void setRecord(S_CMWD* a, int type, void* record, long code) {
  a->type = type;
  a->code = code;
  a->real = 0;
  a->notDetermined = 0;
  a->value = record;
}

// ---- index arrays

// Checks every member against 1..count; the message names the first
// member out of range. False after it.
bool membersInRange(const S_VAIIAY* ia, int count, const char* format) {
  // An empty index array passes with no message. The position in the message is 1-based: with
  // {2,9} and a count of 5 it names member #2 with index 9. The comma operator drops the value of
  // wrer, so the result is false whatever wrer returns.
  for (int k = 0; k < ia->size; k++)
    if (ia->pt[k] < 1 || ia->pt[k] > count) return wrer(format, k + 1, ia->pt[k], count), false;
  return true;
}

// Members may repeat and come in any order, and the result follows the index array. From
// {10,20,30} the index array {3,1,3} gives {30,10,30}.
int iarrayMembers(S_CMWD* a, const S_VAIIAY* ia) {
  const S_VAIIAY* v = static_cast<const S_VAIIAY*>(a->value);
  if (!membersInRange(ia, v->size, "[2207] member #%d of index array (index=%d) is out of range [1:%d]")) return 0;
  if (v->size == -1) return wrer("[2208] can't do it yet for virtual arrays");
  S_VAIIAY* r = mkbfiiay(ia->size);
  if (!r) return 0;
  for (int k = 0; k < ia->size; k++) r->pt[k] = v->pt[ia->pt[k] - 1];
  setRecord(a, WD_IARRAYCONST, r, ia->size);
  return 1;
}

int rarrayMembers(S_CMWD* a, const S_VAIIAY* ia) {
  const S_VADBAY* v = static_cast<const S_VADBAY*>(a->value);
  if (!membersInRange(ia, v->size, "[2209] -member #%d of index array (index=%d) is out of range [1:%d]")) return 0;
  if (v->size == -1) return wrer("[2210] can't do it yet for virtual arrays");
  int m = ia->size;
  S_VADBAY* r = mkbfdbay(m);
  if (!r) return 0;
  // The spec bytes run parallel to the values, one per element, and exist only when the source has
  // them. An empty index array skips the allocation, so r->spec then stays as mkbfdbay left it.
  if (v->spec && m && !(r->spec = static_cast<unsigned char*>(banew0(static_cast<size_t>(m))))) return 0;
  for (int k = 0; k < m; k++) {
    r->pt[k] = v->pt[ia->pt[k] - 1];
    if (r->spec) r->spec[k] = v->spec[ia->pt[k] - 1];
  }
  setRecord(a, WD_RARRAYCONST, r, m);
  return 1;
}

int sarrayMembers(S_CMWD* a, const S_VAIIAY* ia) {
  const S_VASTAY* v = static_cast<const S_VASTAY*>(a->value);
  S_VASTAY* r = nullptr;
  // A size of -1 marks a virtual array, whose elements are not in pt. readVirtualElements gets the
  // raw members, without the range check that the other branch makes first.
  if (v->size == -1) {
    if (!(r = readVirtualElements(v, ia->pt, ia->size))) return 0;
  } else {
    if (!membersInRange(ia, v->size, "[2211] -member #%d of index array (index=%d) is out of range [1:%d]"))
      return 0;
    if (!(r = mkbfstay(ia->size))) return 0;
    for (int k = 0; k < ia->size; k++) {
      // A null element counts as an empty string, so the result has a text of its own in every
      // place, independent of the source.
      const char* text = v->pt[ia->pt[k] - 1] ? v->pt[ia->pt[k] - 1] : "";
      if (!(r->pt[k] = scratchCopy(text, strlen(text)))) return 0;
    }
  }
  // The length is taken from the record itself, since in the virtual branch readVirtualElements
  // built it.
  setRecord(a, WD_SARRAYCONST, r, r->size);
  return 1;
}

// Each member picks a whole row, so the result has one row per member and all the columns of the
// source.
int matrixMembers(S_CMWD* a, const S_VAIIAY* ia) {
  const S_VAMT* v = static_cast<const S_VAMT*>(a->value);
  // A matrix without data counts as having no rows, so the range check refuses any member before
  // v->mt is read.
  int rows = v->mt ? v->rows : 0, cols = v->mt ? v->cols : 0;
  if (!membersInRange(ia, rows, "[2211] -member #%d of index array (index=%d) is out of range [1:%d]")) return 0;
  S_VAMT* r = mkbfmt(ia->size, cols);
  if (!r) return 0;
  for (int k = 0; r->mt && k < ia->size; k++)
    memcpy(r->mt[k], v->mt[ia->pt[k] - 1], sizeof(float) * static_cast<size_t>(cols));
  setRecord(a, WD_MATRIXCONST, r, 0);
  return 1;
}

// ---- ranges

// j of 0 or beyond n stands for n; then 1 <= i <= j <= n. False after the
// message with the kind word.
bool rangeFits(long i, long* j, int n, const char* kind, const char* name) {
  // The end is corrected through the pointer, because the caller sizes its copy from it. With n =
  // 10, both [3:0] and [3:99] become 3 to 10, while [11:12] fails. With n = 0 every start fails,
  // so a range that passes holds at least one element.
  if (*j == 0 || *j > n) *j = n;
  if (i < 1 || i > n || *j < 1 || *j < i)
    return wrer("[2182] index of %s  %s  out of range [%d:%d]", kind, name, 1, n), false;
  return true;
}

int stringRange(S_CMWD* a, long i, long j) {
  const S_VAST* s = static_cast<const S_VAST*>(a->value);
  const char* text = s && s->vu ? s->vu : "";
  if (!rangeFits(i, &j, static_cast<int>(strlen(text)), "string", operandName(a))) return 0;
  // The count leaves out the terminator, which is written at index j-i+1 below. For "abcdef" and
  // [2:4], three characters are copied from offset 1, giving "bcd".
  S_VAST* r = mkbfst(static_cast<int>(j - i + 1));
  if (!r) return 0;
  memcpy(r->vu, text + i - 1, static_cast<size_t>(j - i + 1));
  r->vu[j - i + 1] = '\0';
  setRecord(a, WD_STRCONST, r, j - i + 1);
  return 1;
}

int iarrayRange(S_CMWD* a, long i, long j) {
  const S_VAIIAY* v = static_cast<const S_VAIIAY*>(a->value);
  // This test has to come before rangeFits, which would take -1 for a real length and report a
  // range error instead.
  if (v->size == -1) return wrer("[2223] can't do it yet for virtual arrays");
  // An array without storage counts as empty, so the range is refused before v->pt is used in the
  // copy.
  if (!rangeFits(i, &j, v->pt ? v->size : 0, "iarray", operandName(a))) return 0;
  int m = static_cast<int>(j - i + 1);
  S_VAIIAY* r = mkbfiiay(m);
  if (!r) return 0;
  memcpy(r->pt, v->pt + i - 1, sizeof(int) * static_cast<size_t>(m));
  setRecord(a, WD_IARRAYCONST, r, m);
  return 1;
}

int rarrayRange(S_CMWD* a, long i, long j) {
  const S_VADBAY* v = static_cast<const S_VADBAY*>(a->value);
  if (v->size == -1) return wrer("[2224] can't do it yet for virtual arrays");
  if (!rangeFits(i, &j, v->pt ? v->size : 0, "rarray", operandName(a))) return 0;
  int m = static_cast<int>(j - i + 1);
  S_VADBAY* r = mkbfdbay(m);
  if (!r) return 0;
  memcpy(r->pt, v->pt + i - 1, sizeof(double) * static_cast<size_t>(m));
  // The spec bytes are cut with the same offset and length as the values, so byte k still belongs
  // to value k.
  if (v->spec) {
    if (!(r->spec = static_cast<unsigned char*>(banew0(static_cast<size_t>(m))))) return 0;
    memcpy(r->spec, v->spec + i - 1, static_cast<size_t>(m));
  }
  setRecord(a, WD_RARRAYCONST, r, m);
  return 1;
}

// The texts are copied one by one, not as a block of pointers, so the result does not depend on
// the strings of the source.
int sarrayRange(S_CMWD* a, long i, long j) {
  const S_VASTAY* v = static_cast<const S_VASTAY*>(a->value);
  if (v->size == -1) return wrer("[2225] can't do it yet for virtual arrays");
  if (!rangeFits(i, &j, v->pt ? v->size : 0, "sarray", operandName(a))) return 0;
  int m = static_cast<int>(j - i + 1);
  S_VASTAY* r = mkbfstay(m);
  if (!r) return 0;
  for (int k = 0; k < m; k++) {
    const char* text = v->pt[i - 1 + k] ? v->pt[i - 1 + k] : "";
    if (!(r->pt[k] = scratchCopy(text, strlen(text)))) return 0;
  }
  setRecord(a, WD_SARRAYCONST, r, m);
  return 1;
}

// Residues i to j of a per-residue text, in the scratch space; null text
// or one too short for the range stays null. False after the scratch
// message.
bool textRange(const char* text, long i, int m, char** out) {
  *out = nullptr;
  // The text must reach residue j, which is i-1+m: for i = 3 and m = 4 it needs at least 6
  // characters. A shorter text is no error; the sequence just comes out without it.
  if (!text || strlen(text) < static_cast<size_t>(i - 1 + m)) return true;
  return (*out = scratchCopy(text + i - 1, static_cast<size_t>(m))) != nullptr;
}

// Whether the site record overlaps residues i to j; a bond between two
// residues (disulfide, thioether, thiolester) must lie wholly inside, as
// half a bond is no site.
bool siteKept(const S_SWFT* site, long i, long j) {
  // For the range 10 to 20, an ordinary site at 5 to 12 overlaps and is kept, to be cut later, but
  // a bond from 5 to 12 is dropped because residue 5 lies outside.
  if (site->from > j || site->to < i) return false;
  bool bond = site->kind == 's' || site->kind == 't' || site->kind == 'e';
  return !bond || (site->from >= i && site->to <= j);
}

// The sites of the range, renumbered from its first residue and cut at
// both ends, into *out in the scratch space; a cut end is marked open. A
// record whose successor is dropped no longer continues into the next one
// kept. False after the scratch message.
bool siteRange(const S_SWFT* site, long i, long j, S_SWFT** out) {
  const int length = static_cast<int>(j - i + 1);
  // For residues 11 to 20 the shift is 10 and the length 10. A site at 8 to 14 becomes -2 to 4 and
  // is cut to 1 to 4 with an open start; one at 18 to 25 becomes 8 to 15 and is cut to 8 to 10
  // with an open end.
  const int shift = static_cast<int>(i - 1);
  S_SWFT* last = nullptr;
  for (; site; site = site->next) {
    if (!siteKept(site, i, j)) {
      if (last) last->flags &= static_cast<unsigned char>(~SITE_CONTINUED);
      // Forgetting the last copy means a run of dropped records clears its flag once only, and the
      // next kept record starts afresh.
      last = nullptr;
      continue;
    }
    S_SWFT* c = static_cast<S_SWFT*>(banew0(sizeof(S_SWFT)));
    if (!c) return false;
    *c = *site;
    // The structure copy brought along the source's link. Without this reset the new list would
    // run on into the records of the source.
    c->next = nullptr;
    // The description must be duplicated too, as the structure copy took over only the pointer. A
    // null one stays null.
    if (site->de && !(c->de = scratchCopy(site->de, strlen(site->de)))) return false;
    c->flags &= static_cast<unsigned char>(~(SITE_OPEN_START | SITE_OPEN_END));
    c->from = site->from - shift;
    if (c->from <= 0) {
      c->from = 1;
      c->flags |= SITE_OPEN_START;
    }
    c->to = site->to - shift;
    if (c->to > length) {
      c->to = length;
      c->flags |= SITE_OPEN_END;
    }
    // The further points of a three- or four-point site move with the
    // residues they name.
    if (sitePoints(site) >= 3) c->pos3 = site->pos3 - shift;
    if (sitePoints(site) >= 4) c->pos4 = site->pos4 - shift;
    *out = c;
    // out moves on to the link of the newest copy, so the records keep their order. If no site is
    // kept, nothing is written, and the caller's field must already be null.
    out = &c->next;
    last = c;
  }
  // The last record copied has no successor in the new list, whatever followed it in the source.
  if (last) last->flags &= static_cast<unsigned char>(~SITE_CONTINUED);
  return true;
}

// The entry's comment records with a text, in order, into *out in the
// scratch space. False after the scratch message.
bool commentCopies(const S_SEFD* e, S_SEFD** out) {
  for (; e; e = e->next) {
    if (!e->text || !e->text[0]) continue;
    // The record starts zeroed and only its text, code and link are set, so the list ends properly
    // after the last copy.
    S_SEFD* c = static_cast<S_SEFD*>(banew0(sizeof(S_SEFD)));
    if (!c || !(c->text = scratchCopy(e->text, strlen(e->text)))) return false;
    memcpy(c->code, e->code, sizeof c->code);
    *out = c;
    out = &c->next;
  }
  return true;
}

// Residues i to j with their annotations: the per-residue texts, the sites
// that fall in the range and the comments; the shell's shared default (none)
// goes along as it is.
int sequenceRange(S_CMWD* a, long i, long j) {
  const S_VASE* s = static_cast<const S_VASE*>(a->value);
  if (!rangeFits(i, &j, s->se ? s->length : 0, "sequence", operandName(a))) return 0;
  int m = static_cast<int>(j - i + 1);
  S_VASE* r = mkbfse(m);
  if (!r) return 0;
  memcpy(r->se, s->se + i - 1, static_cast<size_t>(m));
  r->se[m] = '\0';
  if (const S_SEEX* x = s->seex) {
    // The zeroed record gives the site and comment lists their null start, which siteRange and
    // commentCopies rely on when they find nothing to keep.
    S_SEEX* c = static_cast<S_SEEX*>(banew0(sizeof(S_SEEX)));
    if (!c || !textRange(x->ss, i, m, &c->ss) || !textRange(x->ac, i, m, &c->ac) ||
        !textRange(x->ftmask, i, m, &c->ftmask) || !siteRange(x->sites, i, j, &c->sites) ||
        !commentCopies(x->extra, &c->extra))
      return 0;
    // These two are properties of the whole entry, not of single residues, so they are assigned
    // without cutting.
    c->xref = x->xref;
    c->reso = x->reso;
    // The extension is attached only when complete; a failure above returns with the operand still
    // naming the source sequence.
    r->seex = c;
  }
  setRecord(a, WD_SEQCONST, r, 0);
  return 1;
}

int alignmentRange(S_CMWD* a, long i, long j) {
  const S_VAAL* v = static_cast<const S_VAAL*>(a->value);
  if (!rangeFits(i, &j, v->length, "alignment", operandName(a))) return 0;
  S_VAAL* r = subAlignment(v, static_cast<int>(i), static_cast<int>(j));
  if (!r) return 0;
  setRecord(a, WD_ALIGNCONST, r, 0);
  return 1;
}

int profileRange(S_CMWD* a, long i, long j) {
  const S_VAPF* v = static_cast<const S_VAPF*>(a->value);
  // A profile without its matrix counts as empty. This check is what lets subProfile read p->mx
  // without a test.
  if (!rangeFits(i, &j, v->mx ? v->length : 0, "profile", operandName(a))) return 0;
  S_VAPF* r = subProfile(v, static_cast<int>(i), static_cast<int>(j));
  if (!r) return 0;
  setRecord(a, WD_PROFCONST, r, 0);
  return 1;
}

// sequence[i:j]: one sequence word per used slot i to j, the first in a's
// place, the others new words linked after it.
int sequenceWords(S_CMWD* a, long i, long j) {
  int n = n_vase();
  if (!rangeFits(i, &j, n, "class", operandName(a))) return 0;
  S_CMWD* last = nullptr;
  long used = 0;
  // Slots with an empty name are free and not counted. With the names A, empty, B, C, the range
  // [2:3] takes the slots 2 and 3: B is the second used slot and C the third, where the loop
  // stops.
  for (int slot = 0; sh->vase && slot < sh->nSequences && used < j; slot++) {
    if (!sh->vase[slot].name[0] || ++used < i) continue;
    S_CMWD* w = a;
    if (last) {
      if (!(w = static_cast<S_CMWD*>(banew0(sizeof(S_CMWD))))) return 0;
      joinWords(last, w);
    }
    // The word points at the stored sequence in its slot, not at a scratch copy, and its code is
    // the slot number.
    setRecord(w, WD_SEQCONST, &sh->vase[slot], slot);
    last = w;
  }
  // The current word moves to the last one placed, past the words linked in after the operand.
  sh->currentWord = last;
  return 1;
}

// ---- matrix blocks

// A new matrix of rows r0..r1 and columns c0..c1 (1-based, checked).
int matrixBlock(S_CMWD* a, const S_VAMT* m, long r0, long r1, long c0, long c1) {
  int rows = static_cast<int>(r1 - r0 + 1), cols = static_cast<int>(c1 - c0 + 1);
  S_VAMT* r = mkbfmt(rows, cols);
  if (!r) return 0;
  // Rows are separate pointers, so the block is copied one row segment at a time. For rows 2 to 3
  // and columns 2 to 4 the result is 2 by 3, and its first value is m->mt[1][1].
  for (int k = 0; k < rows; k++)
    memcpy(r->mt[k], m->mt[r0 - 1 + k] + (c0 - 1), sizeof(float) * static_cast<size_t>(cols));
  setRecord(a, WD_MATRIXCONST, r, 0);
  return 1;
}

// Stricter than rangeFits: an end of 0 or beyond n is refused, not taken as the last row or
// column.
bool spans(long lo, long hi, int n) { return lo >= 1 && hi <= n && hi >= lo; }

int fiveWords(S_CMWD* a, const S_CMWD* in) {
  if (kindOf(a) != WD_MATRIX) return wrer("[2240] wrong index expression of the type  [index,index]");
  const S_VAMT* m = static_cast<const S_VAMT*>(a->value);
  int R = m->mt ? m->rows : 0, C = m->mt ? m->cols : 0;
  // The chain must hold at least three words, since two links are followed without a test; d may
  // be null, as isInt and isWhole check for that. The comma leaves no word of its own, so the
  // place of the colon tells the forms apart: [2:4,3] arrives as 2, colon, 4, 3.
  const S_CMWD* b = in->next;
  const S_CMWD* c = b->next;
  const S_CMWD* d = c->next;
  if (isInt(in) && isColon(b) && isInt(c) && isInt(d)) {  // [i:j,k]: column k
    long i = in->code, j = c->code, k = d->code;
    if (!spans(i, j, R) || k < 1 || k > C) return wrer("[2237] index of matrix out of range [1:%d,1:%d]", R, C);
    // A single column comes back as a real array, not as a matrix: [2:4,3] gives three values,
    // taken from m->mt[1][2], m->mt[2][2] and m->mt[3][2].
    S_VADBAY* r = mkbfdbay(static_cast<int>(j - i + 1));
    if (!r) return 0;
    for (long x = i; x <= j; x++) r->pt[x - i] = m->mt[x - 1][k - 1];
    setRecord(a, WD_RARRAYCONST, r, j - i + 1);
    return 1;
  }
  if (isInt(in) && isInt(b) && isColon(c) && isInt(d)) {  // [i,k:l]: row i
    long i = in->code, k = b->code, l = d->code;
    if (i < 1 || i > R || !spans(k, l, C)) return wrer("[2238] index of matrix out of range [1:%d,1:%d]", R, C);
    S_VADBAY* r = mkbfdbay(static_cast<int>(l - k + 1));
    if (!r) return 0;
    // The matrix holds floats and the real array doubles, so the values are converted one by one;
    // a block copy would not do.
    for (long x = k; x <= l; x++) r->pt[x - k] = m->mt[i - 1][x - 1];
    setRecord(a, WD_RARRAYCONST, r, l - k + 1);
    return 1;
  }
  // The wildcard stands for the full extent of its side, so the result stays a matrix even when
  // the other range covers one row.
  if (isInt(in) && isColon(b) && isInt(c) && isWhole(d)) {  // [i:j,?]
    if (!spans(in->code, c->code, R)) return wrer("[2241] index of matrix out of range [1:%d,1:%d]", R, C);
    return matrixBlock(a, m, in->code, c->code, 1, C);
  }
  if (isWhole(in) && isInt(b) && isColon(c) && isInt(d)) {  // [?,k:l]
    if (!spans(b->code, d->code, C)) return wrer("[2241] index of matrix out of range [1:%d,1:%d]", R, C);
    return matrixBlock(a, m, 1, R, b->code, d->code);
  }
  return wrer("[2239] wrong index expression of the type  [index,index]");
}

int sevenWords(S_CMWD* a, const S_CMWD* in) {
  if (kindOf(a) != WD_MATRIX) return wrer("[2242] wrong index expression of the type  [index,index]");
  const S_VAMT* m = static_cast<const S_VAMT*>(a->value);
  int R = m->mt ? m->rows : 0, C = m->mt ? m->cols : 0;
  const S_CMWD* w[6];
  w[0] = in;
  // Five links are followed without a test, so the caller must pass a chain this long. Only the
  // last word may be null, which isInt catches.
  for (int k = 1; k < 6; k++) w[k] = w[k - 1]->next;
  if (!(isInt(w[0]) && isColon(w[1]) && isInt(w[2]) && isInt(w[3]) && isColon(w[4]) && isInt(w[5])))
    return wrer("[2243] wrong index expression of the type array[index1:index2]");
  // Both ranges are checked before anything is allocated, because matrixBlock trusts its bounds.
  if (!spans(w[0]->code, w[2]->code, R) || !spans(w[3]->code, w[5]->code, C))
    return wrer("[2241] index of matrix out of range [1:%d,1:%d]", R, C);
  return matrixBlock(a, m, w[0]->code, w[2]->code, w[3]->code, w[5]->code);
}

}  // namespace subarray

int indexByArray(S_CMWD* a, const S_CMWD* in) {
  using namespace subarray;
  // The index word must hold an integer array; its type is not tested here.
  const S_VAIIAY* ia = static_cast<const S_VAIIAY*>(in->value);
  switch (kindOf(a)) {
    case WD_IARRAY: return iarrayMembers(a, ia);
    case WD_RARRAY: return rarrayMembers(a, ia);
    case WD_SARRAY: return sarrayMembers(a, ia);
    case WD_MATRIX: return matrixMembers(a, ia);
    // These mark elements instead of copying them. For atom selections the members must ascend, as
    // they are matched in one forward pass: {5,2} would choose element 5 alone. Table rows may
    // come in any order, and a variable selection is refused there with [2214].
    case WD_TABLE: case WD_ASELECTION: case WD_VSELECTION: return subsetByArray(a, in);
    case WD_PARRAY: return parrayByArray(a, ia);
    default: return wrer("[2214] wrong index expression");
  }
}

int indexByRange(S_CMWD* a, long i, long j, S_CMWD*) {
  using namespace subarray;
  switch (kindOf(a)) {
    case WD_STRING: return stringRange(a, i, j);
    case WD_IARRAY: return iarrayRange(a, i, j);
    case WD_RARRAY: return rarrayRange(a, i, j);
    case WD_SARRAY: return sarrayRange(a, i, j);
    case WD_SEQUENCE: return sequenceRange(a, i, j);
    case WD_ALIGNMENT: return alignmentRange(a, i, j);
    case WD_PROFILE: return profileRange(a, i, j);
    case WD_TABLE: case WD_ASELECTION: case WD_VSELECTION: return subsetByRange(a, i, j);
    case WD_PARRAY: return parrayByRange(a, i, j);
    // A command word can be indexed only if it is the sequence class, where the range counts
    // stored sequences, not residues.
    case WD_COMMAND:
      if (a->code == cm_sequence) return sequenceWords(a, i, j);
      return wrer("[2184] not implemented for %s, only for sequences ", operandName(a));
    default: return wrer("[2235] wrong index expression");
  }
}

// Any n other than 5 goes to the form with two ranges, so callers should pass only 5 or 7. The
// count is one more than the number of index words read.
int subMatrix(S_CMWD* a, const S_CMWD* in, int n) {
  return n == 5 ? subarray::fiveWords(a, in) : subarray::sevenWords(a, in);
}

// Expects 1 <= i <= j <= a->length, which alignmentRange has made sure of.
S_VAAL* subAlignment(const S_VAAL* a, int i, int j) {
  S_VAAL* r = mkbfal(a->nseq);
  if (!r) return nullptr;
  int m = j - i + 1;
  r->length = m;
  if (i == j) r->flags |= 0x40000;  // single column
  for (int s = 0; s < a->nseq; s++) {
    // The member sequences are shared with the source alignment, not copied or cut; only the rows
    // are new.
    r->se[s] = a->se ? a->se[s] : nullptr;
    int* row = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(m)));
    if (!row) return nullptr;
    // banew, unlike banew0, is not relied on to clear the memory, so every cell is written. A
    // missing source row is filled with -1.
    for (int k = 0; k < m; k++) row[k] = a->al && a->al[s] ? a->al[s][i - 1 + k] : -1;
    r->al[s] = row;
  }
  // This runs only once all rows are in place, and its failure fails the whole call.
  return al2WLdimt(r) ? r : nullptr;
}

S_VAPF* subProfile(const S_VAPF* p, int i, int j) {
  int m = j - i + 1;
  S_VAPF* r = mkbfpf(m);
  if (!r) return nullptr;
  for (int k = 0; k < m; k++) memcpy(r->mx[k], p->mx[i - 1 + k], 29 * sizeof(float));
  r->shared = p->shared;
  // The per-position values are optional; without them in the source, the field stays as mkbfpf
  // left it.
  if (p->values) {
    if (!(r->values = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(m))))) return nullptr;
    memcpy(r->values, p->values + i - 1, sizeof(int) * static_cast<size_t>(m));
  }
  return r;
}
