// vkarcl: element access. The form is chosen by the number of words in
// the brackets; single indices, two indices (matrices, alignments, table
// cells), three (map cells), the class nouns (integer[n] ...) and
// collection indices are read here, the forms with several elements in
// subarray.cpp, the subsets of selections and tables in subset.cpp and the
// items of parrays in parrayelem.cpp.
#include "engine/sequence/align/seqstore.h"  // n_vase
#include "engine/shell/vars/element.h"

#include <cstring>

#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vsarray.h"
#include "tables/shell/pitem.h"

namespace element {

// Replaces an indexed word of an expression, such as a[3] or m[2,5], by the value that the
// brackets select. vkarcl finds the closing bracket and counts the words, then hands the indexed
// word to collectionElement or, through byForm, to the branch for that count and type; joinWords
// finally takes the bracket words out of the list. The branches check their 1-based indices first
// and then overwrite the indexed word itself, so whatever is needed from the old record has to be
// read before the result is set. A return of 0 ends the evaluation of the element.
bool isInt(const S_CMWD* w) { return w && w->type == WD_INTCONST; }
// "?": all rows or all columns.
bool isWhole(const S_CMWD* w) {
  return w && w->type == WD_UNKNOWN && w->value && static_cast<const char*>(w->value)[0] == '?';
}
// A constant's type is even and the variable's is the odd number just above it, so setting the
// lowest bit maps both to the variable type: 8 and 9 both give 9. Command words are kept as they
// are, or their type could be changed by this.
int kindOf(const S_CMWD* a) { return a->type == WD_COMMAND ? WD_COMMAND : (a->type | 1); }

// ---- results

void setRecord(S_CMWD* a, int type, void* record, long code) {
  a->type = type;
  a->code = code;
  // Cleared so that nothing of the former operand's number stays behind; callers that have a real
  // value, such as nounVariable, must set it after this call.
  a->real = 0;
  a->notDetermined = 0;
  a->value = record;
}

// A new one-character string.
int setCharacter(S_CMWD* a, char c) {
  S_VAST* s = mkbfst(1);
  if (!s) return 0;
  s->vu[0] = c;
  s->vu[1] = '\0';
  setRecord(a, WD_STRCONST, s, 1);
  return 1;
}

// A new string holding a copy of text.
int setText(S_CMWD* a, const char* text) {
  size_t n = text ? strlen(text) : 0;
  S_VAST* s = mkbfst(static_cast<int>(n));
  if (!s) return 0;
  // Null and empty text skip the copy and leave the string as mkbfst made it; otherwise n + 1
  // bytes take the terminating zero along.
  if (n) memcpy(s->vu, text, n + 1);
  setRecord(a, WD_STRCONST, s, static_cast<long>(n));
  return 1;
}

// A new real array of n matrix elements read with the given stride.
int setFloats(S_CMWD* a, const float* const* mt, int row, int col, int n, bool alongRow) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return 0;
  // mt is an array of row pointers. Along a row the column runs, otherwise the row does: row 0,
  // col 2, n 5 and alongRow false copy mt[0][2] to mt[4][2], the third column.
  for (int k = 0; k < n; k++) r->pt[k] = alongRow ? mt[row][k] : mt[k][col];
  setRecord(a, WD_RARRAYCONST, r, n);
  return 1;
}

// ---- single index

int stringAt(S_CMWD* a, long i) {
  const S_VAST* s = static_cast<const S_VAST*>(a->value);
  // A missing text counts as empty, so every index is then refused with the range [1:0]. For
  // "abc", index 2 reads text[1] and gives "b".
  const char* text = s && s->vu ? s->vu : "";
  int n = static_cast<int>(strlen(text));
  if (i < 1 || i > n) return wrer("[2185] index %ld of string %s out of range [%d:%d]", i, operandName(a), 1, n);
  return setCharacter(a, text[i - 1]);
}

int iarrayAt(S_CMWD* a, long i) {
  const S_VAIIAY* v = static_cast<const S_VAIIAY*>(a->value);
  // Size -1 marks a virtual array. It is tested before the range, which would otherwise refuse
  // every index with a misleading message.
  if (v->size == -1) return wrer("[2186] can't do it yet for virtual arrays");
  if (i < 1 || i > v->size || !v->pt)
    return wrer("[2187] index %ld of array %s out of range [%d:%d]", i, operandName(a), 1, v->size);
  setInteger(a, v->pt[i - 1]);
  return 1;
}

int rarrayAt(S_CMWD* a, long i) {
  const S_VADBAY* v = static_cast<const S_VADBAY*>(a->value);
  if (v->size == -1) return wrer("[2188] can't do it yet for virtual arrays");
  if (i < 1 || i > v->size || !v->pt)
    return wrer("[2189] index %ld of array %s out of range [%d:%d]", i, operandName(a), 1, v->size);
  // The qualifiers are an optional parallel array; without it the element gets qualifier 0.
  setReal(a, v->pt[i - 1], v->spec ? v->spec[i - 1] : 0);
  return 1;
}

int sarrayAt(S_CMWD* a, long i) {
  const S_VASTAY* v = static_cast<const S_VASTAY*>(a->value);
  // A virtual array has no length to compare with here, so readVirtualElement decides whether the
  // element can be had.
  if (v->size == -1) {
    char* text = nullptr;
    if (!readVirtualElement(v, i, &text)) return 0;
    S_VAST* s = mkbfst(-1);  // the text read is already a scratch string
    if (!s) return 0;
    s->vu = text;
    setRecord(a, WD_STRCONST, s, static_cast<long>(strlen(text)));
    return 1;
  }
  if (i < 1 || i > v->size || !v->pt)
    return wrer("[2191] index %ld of array %s out of range [%d:%d]", i, operandName(a), 1, v->size);
  return setText(a, v->pt[i - 1]);
}

int matrixRow(S_CMWD* a, long i) {
  const S_VAMT* m = static_cast<const S_VAMT*>(a->value);
  // A matrix without data counts as 0 by 0, so the range test refuses every index before mt is
  // used.
  int rows = m->mt ? m->rows : 0, cols = m->mt ? m->cols : 0;
  if (i < 1 || i > rows) return wrer("[2193] index in matrix out of range [1:%d,1:%d]", rows, cols);
  return setFloats(a, m->mt, static_cast<int>(i - 1), 0, cols, true);
}

int sequenceAt(S_CMWD* a, long i) {
  const S_VASE* s = static_cast<const S_VASE*>(a->value);
  // Without letters the length counts as 0, so the test below also guards the access to se.
  int n = s->se ? s->length : 0;
  if (i < 1 || i > n) return wrer("[2194] index %ld of sequence %s out of range [%d:%d]", i, operandName(a), 1, n);
  return setCharacter(a, s->se[i - 1]);
}

int alignmentAt(S_CMWD* a, long i) {
  const S_VAAL* al = static_cast<const S_VAAL*>(a->value);
  if (i < 1 || i > al->length)
    return wrer("[2196] index %ld of alignment %s out of range [%d:%d]", i, operandName(a), 1, al->length);
  // The element of an alignment is itself an alignment, one column wide, so further alignment
  // operations can take it.
  S_VAAL* c = subAlignment(al, static_cast<int>(i), static_cast<int>(i));
  if (!c) return 0;
  setRecord(a, WD_ALIGNCONST, c, 0);
  return 1;
}

int profileAt(S_CMWD* a, long i) {
  const S_VAPF* p = static_cast<const S_VAPF*>(a->value);
  if (i < 1 || i > p->length || !p->mx)
    return wrer("[2197] index %ld of profile %s out of range [%d:%d]", i, operandName(a), 1, p->length);
  // As with alignments, a single position gives a profile of length one, not a number.
  S_VAPF* c = subProfile(p, static_cast<int>(i), static_cast<int>(i));
  if (!c) return 0;
  setRecord(a, WD_PROFCONST, c, 0);
  return 1;
}

// ---- class nouns: noun[n] is the n-th user variable of the kind

struct Noun {
  int keyword;
  // Must be the odd type: nounVariable subtracts 1 from it to get the constant type of the result.
  int type;          // odd variable type of the store
  const char* label; // for [2181]
};

// Sequences and colours are not listed because classNoun handles them before it searches this
// table. A new entry also needs its case in storeCounts, which otherwise answers with the counts
// of tables.
const Noun kNouns[] = {
    {cm_alignment, WD_ALIGNMENT, "alignment variable"}, {cm_grob, WD_GROB, "grob   variable"},
    {cm_iarray, WD_IARRAY, "iarray variable"},          {cm_integer, WD_INTEGER, "integer variable"},
    {cm_logical, WD_LOGICAL, "logical variable"},       {cm_matrix, WD_MATRIX, "matrix variable"},
    {cm_profile, WD_PROFILE, "profile variable"},       {cm_rarray, WD_RARRAY, "rarray variable"},
    {cm_real, WD_REAL, "real variable"},                {cm_sarray, WD_SARRAY, "sarray variable"},
    {cm_string, WD_STRING, "string variable"},          {cm_table, WD_TABLE, "table variable"},
};

// The variables of a store and its system part.
void storeCounts(int type, int* all, int* system) {
  switch (type) {
    case WD_ALIGNMENT: *all = sh->nAlignments, *system = sh->nSysAlignments; break;
    case WD_GROB: *all = sh->nGrobs, *system = sh->nSysGrobs; break;
    case WD_IARRAY: *all = sh->nIarrays, *system = sh->nSysIarrays; break;
    case WD_INTEGER: *all = sh->nIntegers, *system = sh->nSysIntegers; break;
    case WD_LOGICAL: *all = sh->nLogicals, *system = sh->nSysLogicals; break;
    case WD_MATRIX: *all = sh->nMatrices, *system = sh->nSysMatrices; break;
    case WD_PROFILE: *all = sh->nProfiles, *system = sh->nSysProfiles; break;
    case WD_RARRAY: *all = sh->nRarrays, *system = sh->nSysRarrays; break;
    case WD_REAL: *all = sh->nReals, *system = sh->nSysReals; break;
    case WD_SARRAY: *all = sh->nSarrays, *system = sh->nSysSarrays; break;
    case WD_STRING: *all = sh->nStrings, *system = sh->nSysStrings; break;
    default: *all = sh->nTables, *system = sh->nSysTables; break;
  }
}

int nounVariable(S_CMWD* a, const Noun& noun, long n) {
  int all = 0, system = 0;
  storeCounts(noun.type, &all, &system);
  // Only user variables are numbered; the system ones stand first in each store and are left out.
  int c = all - system;
  // Zero and negative numbers count back from the end. With 5 user variables, 0 becomes 5, the
  // last one, and -1 becomes 4; -5 becomes 0 and is refused.
  if (n <= 0) n += c;
  if (n < 1 || n > c) return wrer("[2181] %s number %ld out of range [%d:%d]", noun.label, n, 1, c);
  // With 20 system variables, number 1 gives store index 20, the first one after them.
  int index = system + static_cast<int>(n) - 1;
  void* r = nu2pva(index, noun.type);
  if (!r) return 0;
  // Integers, logicals and reals carry their value in the word as well as the pointer to their
  // record, so code and real are both filled. The other kinds, except tables, keep the store index
  // in code.
  switch (noun.type) {
    case WD_INTEGER:
      setRecord(a, WD_INTCONST, r, static_cast<long>(static_cast<S_VAII*>(r)->value));
      a->real = static_cast<double>(static_cast<S_VAII*>(r)->value);
      return 1;
    case WD_LOGICAL:
      setRecord(a, WD_LOGCONST, r, static_cast<S_VALO*>(r)->value);
      a->real = static_cast<double>(a->code);
      return 1;
    case WD_REAL: {
      const S_VADB* d = static_cast<const S_VADB*>(r);
      setRecord(a, WD_REALCONST, r, truncatedReal(d->value));
      a->real = d->value;
      // Set after setRecord, which has just reset it to 0.
      a->notDetermined = d->qualifier;
      return 1;
    }
    case WD_TABLE:
      setRecord(a, WD_TABLECONST, r, 0);  // row mask 0: no rows marked
      return 1;
    default:
      // The odd variable type less 1 is the constant type, so the result is read as a value,
      // though it still points to the variable's own record.
      setRecord(a, noun.type - 1, r, index);
      return 1;
  }
}

// The store index of the n-th used sequence slot (1-based), or -1.
int usedSequenceSlot(long n) {
  // A slot with an empty name is free. The count goes down only at used slots, because --n is not
  // reached for a free one: with used, free, used, n = 2 gives index 2.
  for (int i = 0; sh->vase && i < sh->nSequences; i++)
    if (sh->vase[i].name[0] && --n == 0) return i;
  return -1;
}

int sequenceVariable(S_CMWD* a, long n) {
  // The range test relies on n_vase counting the same named slots that usedSequenceSlot walks, so
  // that a number within range finds a slot.
  int c = n_vase();
  if (n <= 0) n += c;
  if (n < 1 || n > c) return wrer("[2183] sequence variable number %ld out of range [%d:%d]", n, 1, c);
  int slot = usedSequenceSlot(n);
  setRecord(a, WD_SEQCONST, &sh->vase[slot], slot);
  return 1;
}

int colorName(S_CMWD* a, long n) {
  // Colours are numbered from 1 here and from 0 in fukrnaName. Unlike variables, zero and negative
  // numbers are not turned into positions from the end.
  const char* name = fukrnaName(static_cast<int>(n - 1));
  if (!name) return 0;
  char* text = scratchCopy(name, strlen(name));
  if (!text) return 0;
  // The name goes back as a plain unresolved word, not as a string constant.
  setRecord(a, WD_UNKNOWN, text, static_cast<long>(strlen(text)));
  return 1;
}

int classNoun(S_CMWD* a, long n) {
  if (a->code == cm_sequence) return sequenceVariable(a, n);
  if (a->code == cm_color) return colorName(a, n);
  // Reached only for nouns other than sequence and color; a command word that is not in the table
  // is no class and is refused.
  for (const Noun& noun : kNouns)
    if (noun.keyword == a->code) return nounVariable(a, noun, n);
  return wrer("[2184] %s is not a class", operandName(a));
}

int singleIndex(S_CMWD* a, long i) {
  // Through kindOf a constant and a variable of the same kind share one branch.
  switch (kindOf(a)) {
    case WD_STRING: return stringAt(a, i);
    case WD_IARRAY: return iarrayAt(a, i);
    case WD_RARRAY: return rarrayAt(a, i);
    case WD_SARRAY: return sarrayAt(a, i);
    case WD_MATRIX: return matrixRow(a, i);
    case WD_SEQUENCE: return sequenceAt(a, i);
    case WD_ALIGNMENT: return alignmentAt(a, i);
    case WD_PROFILE: return profileAt(a, i);
    case WD_TABLE: case WD_ASELECTION: case WD_VSELECTION: return subsetByIndex(a, i);
    case WD_PARRAY: return parrayByIndex(a, i);
    case WD_COMMAND: return classNoun(a, i);
    default: return wrer("[2206] wrong index expression");
  }
}

// ---- two indices

int matrixCell(S_CMWD* a, const S_CMWD* x, const S_CMWD* y) {
  const S_VAMT* m = static_cast<const S_VAMT*>(a->value);
  // Without data both sizes are 0, which makes all three forms below fail their range tests before
  // mt is touched.
  int rows = m->mt ? m->rows : 0, cols = m->mt ? m->cols : 0;
  if (isInt(x) && isInt(y)) {
    long i = x->code, j = y->code;
    if (i < 1 || i > rows || j < 1 || j > cols)
      return wrer("[2216] index in matrix out of range [1:%d,1:%d]", rows, cols);
    setReal(a, m->mt[i - 1][j - 1], 0);
    return 1;
  }
  // "?" with a column number takes the whole column, one value per row; the form after it takes a
  // whole row. "?" in both places has no branch and ends in the last message.
  if (isWhole(x) && isInt(y)) {
    long j = y->code;
    if (j < 1 || j > cols) return wrer("[2217] index in matrix out of range [1:%d,1:%d]", rows, cols);
    return setFloats(a, m->mt, 0, static_cast<int>(j - 1), rows, false);
  }
  if (isInt(x) && isWhole(y)) {
    long i = x->code;
    if (i < 1 || i > rows) return wrer("[2218] index in matrix out of range [1:%d,1:%d]", rows, cols);
    return setFloats(a, m->mt, static_cast<int>(i - 1), 0, cols, true);
  }
  return wrer("[2219] wrong index expression of the type  [index,index]");
}

int alignmentCell(S_CMWD* a, long c, long s) {
  const S_VAAL* al = static_cast<const S_VAAL*>(a->value);
  if (c < 1 || c > al->length || s < 1 || s > al->nseq || !al->al || !al->se)
    return wrer("[2220] index %ld or %ld of alignment %s out of range [%d:%d,%d:%d]", c, s, operandName(a), 1,
                al->length, 1, al->nseq);
  const S_VASE* seq = al->se[s - 1];
  // The row of a sequence gives, for each column, a 0-based position in that sequence, negative at
  // a gap. With the row 0, 1, -1, 2 and the sequence ACD, column 3 gives "-" and column 4 gives
  // se[2], "D".
  int p = al->al[s - 1] ? al->al[s - 1][c - 1] : -1;
  // A missing sequence or a position beyond its length is shown as a gap too, rather than read.
  bool inside = seq && seq->se && p >= 0 && p < seq->length;
  return setCharacter(a, inside ? seq->se[p] : '-');
}

// The element of row r (0-based) of a column record, by its type.
int tableCellValue(S_CMWD* a, int type, const void* column, int r) {
  switch (type) {
    case WD_IARRAYCONST: {
      const S_VAIIAY* v = static_cast<const S_VAIIAY*>(column);
      // A column can be shorter than the table's row count, so its own size is tested as well.
      // Leaving the switch leads to the common message at the end.
      if (!v->pt || r >= v->size) break;
      setInteger(a, v->pt[r]);
      return 1;
    }
    case WD_RARRAYCONST: {
      const S_VADBAY* v = static_cast<const S_VADBAY*>(column);
      if (!v->pt || r >= v->size) break;
      setReal(a, v->pt[r], v->spec ? v->spec[r] : 0);
      return 1;
    }
    case WD_SARRAYCONST: {
      const S_VASTAY* v = static_cast<const S_VASTAY*>(column);
      if (!v->pt || r >= v->size) break;
      return setText(a, v->pt[r]);
    }
    case WD_PARRAYCONST:
      return parrayCell(a, static_cast<const S_VAPTAY*>(column), r);
    default:
      break;
  }
  return wrer("[2232] vek-absurd in index expression\n");
}

int tableCell(S_CMWD* a, long r, long c) {
  const S_VATB* t = static_cast<const S_VATB*>(a->value);
  // The row comes first, then the column, both from 1; the column picks the record and its type,
  // and the row is passed on counted from 0.
  if (r < 1 || r > t->nRow || c < 1 || c > t->nCol || !t->tb || !t->tbty)
    return wrer("[2220] index %ld or %ld of table %s out of range [%d:%d,%d:%d]", r, c, operandName(a), 1, t->nRow, 1,
                t->nCol);
  const void* column = t->tb[c - 1];
  if (!column) return wrer("[2232] vek-absurd in index expression\n");
  return tableCellValue(a, t->tbty[c - 1], column, static_cast<int>(r - 1));
}

int twoIndices(S_CMWD* a, const S_CMWD* x, const S_CMWD* y) {
  int kind = kindOf(a);
  // Matrices are sent off before the integer test, since they alone accept "?" as an index here.
  if (kind == WD_MATRIX) return matrixCell(a, x, y);
  if (kind != WD_ALIGNMENT && kind != WD_TABLE)
    return wrer("[2222] wrong index expression of the type  [index,index]");
  if (!isInt(x) || !isInt(y)) return wrer("[2221] wrong index expression of the type  [index,index]");
  return kind == WD_ALIGNMENT ? alignmentCell(a, x->code, y->code) : tableCell(a, x->code, y->code);
}

// ---- three indices: a map cell

int mapCell(S_CMWD* a, long i, long j, long k) {
  const S_VAMP* m = static_cast<const S_VAMP*>(a->value);
  int nx, ny, nz;
  mapSizes(m, &nx, &ny, &nz);
  if (i < 1 || i > nx || j < 1 || j > ny || k < 1 || k > nz)
    return wrer("[2216] index in map out of range [1:%d,1:%d,1:%d]", nx, ny, nz);
  // The first index runs fastest, then the second. With nx = 10 and ny = 20, cell [3,2,1] is at (0
  // * 20 + 1) * 10 + 2 = 12. The cast makes the product 64 bits wide, so a large map does not
  // overflow an int.
  long long at = ((k - 1) * static_cast<long long>(ny) + (j - 1)) * nx + (i - 1);
  // A header that promises more cells than the block holds is not read past.
  if (at >= mapValueCount(m)) return wrer("[2216] index in map out of range [1:%d,1:%d,1:%d]", nx, ny, nz);
  setReal(a, m->grid[at], 0);
  return 1;
}

int fourWords(S_CMWD* a, const S_CMWD* in) {
  const S_CMWD* b = in->next;
  const S_CMWD* c = b->next;
  // The colon is a word of its own, so [2:5] has as many words as [1,2,3]. The range is handed
  // back as -1 because only byForm has the closing bracket that indexByRange needs; 0 and 1 stay
  // free for failure and success.
  if (isInt(in) && isOperator(b, AR_COLON) && isInt(c)) return -1;  // a range
  if (isInt(in) && isInt(b) && isInt(c)) {
    if (kindOf(a) != WD_MAP) return wrer("[2236a] wrong index expression of the type array[index1:index2]");
    return mapCell(a, in->code, b->code, c->code);
  }
  return wrer("[2236] wrong index expression of the type array[index1:index2]");
}

// ---- collections

// p[...] of a collection or variant array. *last is the last word taken.
int collectionElement(S_CMWD* a, S_CMWD* in, S_CMWD** last) {
  S_VAPTAY* p = static_cast<S_VAPTAY*>(a->value);
  // After the delete command the element must not be read out: the array itself stays the operand
  // and remembers where its index words begin. They are still taken out of the word list by
  // vkarcl, as last is the closing bracket.
  if (a->prev && a->prev->type == WD_COMMAND && a->prev->code == cm_delete) {
    // The deletion consumes the index words itself.
    S_CMWD* close = in;
    while (!isOperator(close, AR_BRACKET_CLOSE)) close = close->next;
    p->pendingIndex = in;
    a->type = WD_PARRAYCONST;
    *last = close;
    return 1;
  }
  // Goes in as the type of the indexed word and comes back as that of the element; it decides how
  // the record r is to be read.
  int type = a->type;
  S_CMWD* close = nullptr;
  void* r = collectionIndex(p, in, &type, &close);
  if (!r) return wrer("[2214] wrong index expression");
  a->type = type;
  a->notDetermined = 0;
  switch (type) {
    case WD_INTCONST:
      // Numbers and logicals are copied into the word through the setters, while other elements
      // are passed on as the record itself.
      setInteger(a, static_cast<S_VAII*>(r)->value);
      break;
    case WD_LOGCONST:
      setLogical(a, static_cast<S_VALO*>(r)->value);
      break;
    case WD_REALCONST:
      setReal(a, static_cast<S_VADB*>(r)->value, static_cast<S_VADB*>(r)->qualifier);
      break;
    default:
      a->value = r;
      // For an element that is again an array, code tells its item kind.
      if (type == WD_PARRAYCONST || type == WD_PARRAY) a->code = static_cast<S_VAPTAY*>(r)->itemKind;
  }
  *last = close ? close : in;
  return 1;
}

bool isCollection(const S_CMWD* a) {
  // Constants count too, and a null record is refused before its item kind is read.
  if (kindOf(a) != WD_PARRAY || !a->value) return false;
  int k = static_cast<const S_VAPTAY*>(a->value)->itemKind;
  return k == PT_COLLECTION || k == PT_VARIANT;
}

bool isDatabaseTable(const S_CMWD* a) {
  // The exact type is compared, so a table constant does not match even if its record has an index
  // header.
  return a->type == WD_TABLE && a->value && static_cast<const S_VATB*>(a->value)->indexHeader;
}

// The form by the word count n of "[" up to "]".
int byForm(S_CMWD* a, S_CMWD* in, int n, S_CMWD* close) {
  // The closing bracket is counted and a colon is a word, but a comma is not: [3] has 2 words,
  // [2,5] 3, [2:5] 4, [?,1:3] 5 and [1:2,3:4] 7.
  switch (n) {
    case 2:
      if (isInt(in)) return singleIndex(a, in->code);
      if (in->type == WD_IARRAYCONST) return indexByArray(a, in);
      return wrer("[2215] wrong index expression of the type [index]");
    case 3: return twoIndices(a, in, in->next);
    case 4: {
      int r = fourWords(a, in);
      // Only -1 means a range, and fourWords has then made sure that the first and third words are
      // integers, so their codes can be used as bounds.
      return r >= 0 ? r : indexByRange(a, in->code, in->next->next->code, close);
    }
    case 5:
    case 7: return subMatrix(a, in, n);
    default: return wrer("[2243] wrong index expression of the type array[index1:index2]");
  }
}

}  // namespace element

int vkarcl() {
  using namespace element;
  S_CMWD* a = sh->currentWord;
  if (!a || !isOperator(a->next, AR_BRACKET_OPEN)) return wrer("[2206] wrong index expression");
  S_CMWD* in = a->next->next;
  // Starts at 1 for the closing bracket itself, so empty brackets give 1 and are refused by
  // byForm.
  int n = 1;
  S_CMWD* close = a->next->next;
  // Stops at the first closing bracket, so brackets inside the index must have been evaluated
  // before this call.
  for (; close && !isOperator(close, AR_BRACKET_CLOSE); close = close->next) n++;
  if (!close) return wrer("[2138] Unbalanced parenthesis");
  // Collections come before the choice by word count, as collectionIndex reads the index words
  // itself and reports where it stopped.
  if (n >= 2 && isCollection(a)) {
    S_CMWD* last = nullptr;
    if (!collectionElement(a, in, &last)) return 0;
    // Joins to the word after the last one taken, so that the index words leave the list.
    joinWords(a, last->next);
    return 1;
  }
  // Tables with an index header are refused here, before byForm could treat them as ordinary
  // tables.
  if (n >= 2 && isDatabaseTable(a)) return wrer("[2214] wrong index expression");
  if (!byForm(a, in, n, close)) return 0;
  // A sequence range leaves the current word on the last word it made.
  joinWords(sh->currentWord, close->next);
  return 1;
}
