// copyVar: the deep copy of one shell variable record into another of the
// same kind, for assignments, macro argument binding and commands that
// store values under new names. Alignments share their member sequences
// and profiles their reference; tables are copytable.cpp's.
#include "engine/shell/vars/copyvar.h"

#include <cstdlib>
#include <cstring>

#include "engine/objects/commands/autolink.h"
#include "engine/objects/model/selslots.h"
#include "tables/shell/arrayextra.h"
#include "engine/shell/vars/copytable.h"
#include "engine/sequence/align/alicolors.h"  // cp_alkr
#include "engine/objects/grob/grob.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"  // pitem_take
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"

namespace {

// Allocations name the record type and this module as the assignment's.
#define CNNEW(type, name, n) \
  static_cast<type*>(vkNNew(sizeof(type), (n), name, "vkassign", __LINE__))

const unsigned int kCopyClearedFlags = 0xF;  // per-record marks and protection

unsigned int copiedFlags(unsigned int flags) { return flags & ~kCopyClearedFlags; }

int copyString(S_VAST* t, const S_VAST* s) {
  t->aux = nullptr;
  t->flags = copiedFlags(s->flags);
  if (!s->vu) {
    t->vu = nullptr;
    return 1;
  }
  size_t n = strlen(s->vu);
  char* text = CNNEW(char, "char", static_cast<long long>(n) + 1);
  t->vu = text;  // a failed string target keeps no text
  if (!text) return 0;
  memcpy(text, s->vu, n + 1);
  return 1;
}

// New element block of n elements, at least one element's room.
template <class T>
T* newElements(const char* name, int n) {
  return CNNEW(T, name, n > 0 ? n : 1);
}

// Gives the target array the new element block: its own elements, a copy
// of the display extras, no link, the source's flags without the protected
// bits.
template <class A, class T>
void adoptElements(A* t, const A* s, T* pt, int n) {
  t->pt = pt;
  t->size = n;
  t->extra = copyArrayExtra(static_cast<const ArrayExtra*>(s->extra));
  t->link = nullptr;
  t->flags = copiedFlags(s->flags);
}

int copyIarray(S_VAIIAY* t, const S_VAIIAY* s) {
  int n = s->size > 0 ? s->size : 0;
  int* pt = newElements<int>("int", n);
  if (!pt) return t->pt = nullptr, t->size = 0, 0;
  if (n && s->pt) memcpy(pt, s->pt, sizeof(int) * static_cast<size_t>(n));
  adoptElements(t, s, pt, n);
  return 1;
}

int copyRarray(S_VADBAY* t, const S_VADBAY* s) {
  int n = s->size > 0 ? s->size : 0;
  double* pt = newElements<double>("double", n);
  t->spec = nullptr;  // the caller owns what the target held
  if (!pt) return t->pt = nullptr, t->size = 0, 0;
  if (n && s->pt) memcpy(pt, s->pt, sizeof(double) * static_cast<size_t>(n));
  adoptElements(t, s, pt, n);
  if (s->spec && n && !copyArraySpec(t, s->spec, false)) return 0;
  return 1;
}

int copySarray(S_VASTAY* t, const S_VASTAY* s) {
  int n = s->size > 0 ? s->size : 0;
  char** pt = newElements<char*>("char *", n);
  if (!pt) return t->pt = nullptr, t->size = 0, 0;
  for (int i = 0; i < n; i++) {
    const char* text = s->pt ? s->pt[i] : nullptr;
    pt[i] = text ? msncpy(text, -1) : nullptr;
    if (text && !pt[i]) {
      for (int k = 0; k < i; k++) free(pt[k]);
      free(pt);
      t->pt = nullptr;
      t->size = 0;
      return 0;
    }
  }
  adoptElements(t, s, pt, n);
  return 1;
}

int copyMatrix(S_VAMT* t, const S_VAMT* s) {
  t->aux = nullptr;
  t->flags = copiedFlags(s->flags);
  if (!s->mt || s->rows <= 0 || s->cols <= 0) {
    t->mt = nullptr;
    t->rows = t->cols = 0;
    return 1;
  }
  float** mt = reinterpret_cast<float**>(new_mt(s->rows, s->cols, sizeof(float)));
  if (!mt) return t->mt = nullptr, t->rows = t->cols = 0, 0;
  for (int i = 0; i < s->rows; i++)
    memcpy(mt[i], s->mt[i], sizeof(float) * static_cast<size_t>(s->cols));
  t->mt = mt;
  t->rows = s->rows;
  t->cols = s->cols;
  return 1;
}

// The whole block (header and grid); a target block of the same byte size
// is reused.
int copyMap(S_VAMP* t, const S_VAMP* s) {
  if (!s->fi || s->bytes < 1024) return wrer("[792] Cannot assign empty map");
  long long bytes = s->bytes & ~3LL;
  if (!t->fi || t->bytes != s->bytes) {
    void* block = vkNNew(1, bytes, "float", "vkassign", __LINE__);
    if (!block) return 0;
    // A block of another size goes: nothing else holds it.
    free(t->fi);
    t->fi = block;
  }
  memcpy(t->fi, s->fi, static_cast<size_t>(bytes));
  t->bytes = s->bytes;
  t->layers = s->layers;
  t->grid = reinterpret_cast<float*>(static_cast<char*>(t->fi) + 1024);
  // The target's work array belonged to its old grid.
  if (t != s) {
    free(t->buffer1);
    t->buffer1 = nullptr;
    t->modelSigma = 0;
  }
  t->flags = copiedFlags(s->flags);
  return 1;
}

// The letters, the description and a deep copy of a private extension:
// the copy owns its extension apart from the source's.
int copySequence(S_VASE* t, const S_VASE* s) {
  S_SEEX* seex = nullptr;
  if (!copySeexRecord(s->seex, &seex, false)) return 0;
  int n = s->length > 0 ? s->length : 0;
  char* se = nullptr;
  char* de = nullptr;
  if (s->se && n) {
    if (!(se = CNNEW(char, "char", static_cast<long long>(n) + 1))) return freeSeexRecord(seex), 0;
    memcpy(se, s->se, static_cast<size_t>(n));
    se[n] = '\0';
  }
  if (s->de && !(de = msncpy(s->de, -1))) {
    free(se);
    freeSeexRecord(seex);
    return 0;
  }
  t->se = se;
  t->de = de;
  t->length = se ? n : 0;
  t->seex = seex;
  t->flags = copiedFlags(s->flags);
  return 1;
}

// With `from` (the source itself), each item the source may let go moves
// into the target as its copy would be, and the source keeps a null.
int fillParray(S_VAPTAY* t, const S_VAPTAY* s, S_VAPTAY* from) {
  int n = s->size > 0 && s->pt ? s->size : 0;
  void** pt = newElements<void*>("void*", n);
  if (!pt) return t->pt = nullptr, t->size = 0, 0;
  memset(pt, 0, sizeof(void*) * static_cast<size_t>(n > 0 ? n : 1));
  for (int i = 0; i < n; i++) {
    if (!s->pt[i]) continue;
    if (from && (pt[i] = pitem_take(s->itemKind, from->pt[i]))) {
      from->pt[i] = nullptr;
      continue;
    }
    if ((pt[i] = copyParrayItem(s, i))) continue;
    S_VAPTAY half = *t;  // the items made so far go again
    half.pt = pt;
    half.size = i;
    half.album = nullptr;
    half.positions = nullptr;
    freeParray(&half);
    t->pt = nullptr;
    t->size = 0;
    return 0;
  }
  t->itemKind = s->itemKind;
  t->ptFlags = 0;
  t->pendingIndex = nullptr;
  t->album = nullptr;
  t->collection = nullptr;
  t->related = nullptr;
  t->positions = nullptr;
  adoptElements(t, s, pt, n);
  return 1;
}

int copyParray(S_VAPTAY* t, const S_VAPTAY* s) { return fillParray(t, s, nullptr); }

// A target whose copy failed half way is deleted with what it got; 0.
int failedTarget(int (*dt)(int), int index) {
  if (index >= 0) dt(index);
  return 0;
}

// A new rows x cols matrix of ints with the source's values, or null
// (also for an absent or empty source).
template <class T>
T** copyMatrix(T** from, int rows, int cols, bool* failed) {
  if (!from || rows <= 0 || cols <= 0) return nullptr;
  T** to = reinterpret_cast<T**>(new_mt(rows, cols, sizeof(T)));
  if (!to) {
    *failed = true;
    return nullptr;
  }
  for (int i = 0; i < rows; i++) {
    if (from[i]) memcpy(to[i], from[i], sizeof(T) * static_cast<size_t>(cols));
    else for (int j = 0; j < cols; j++) to[i][j] = -1;  // a missing row reads as gaps
  }
  return to;
}

char* copyText(const char* text, bool* failed) {
  if (!text) return nullptr;
  char* copy = msncpy(text, -1);
  if (!copy) *failed = true;
  return copy;
}

// The column fields of set field, values and names the copy's own.
S_ALFIELD* copyFields(const S_ALFIELD* f, bool* failed) {
  if (!f) return nullptr;
  S_ALFIELD* c = NEW0(S_ALFIELD);
  if (!c) {
    *failed = true;
    return nullptr;
  }
  for (int k = 0; k < 3; k++) {
    c->name[k] = copyText(f->name[k], failed);
    if (!f->values[k] || f->columns[k] <= 0) continue;
    if ((c->values[k] = CNNEW(double, "double", f->columns[k]))) {
      memcpy(c->values[k], f->values[k], sizeof(double) * static_cast<size_t>(f->columns[k]));
      c->columns[k] = f->columns[k];
    } else {
      *failed = true;
    }
  }
  return c;
}

// The members are shared; rows, scores, texts, column marks, colour blocks
// and column fields are the target's own.
int copyAlignment(S_VAAL* t, const S_VAAL* s, int index) {
  int n = s->nseq > 0 ? s->nseq : 0, length = s->length > 0 ? s->length : 0;
  bool failed = false;
  S_VASE** se = CNNEW(S_VASE*, "S_VASE *", n + 1);
  if (!se) failed = true;
  for (int i = 0; se && i <= n; i++) se[i] = i < n && s->se ? s->se[i] : nullptr;
  int* marks = nullptr;
  if (s->columnMarks && length) {
    if ((marks = CNNEW(int, "int", length))) memcpy(marks, s->columnMarks, sizeof(int) * static_cast<size_t>(length));
    else failed = true;
  }
  int** al = copyMatrix(s->al, n, length, &failed);
  float** m1 = copyMatrix(s->m1, n, n, &failed);
  float** m2 = copyMatrix(s->m2, n, n, &failed);
  char* consensus = nullptr;
  if (s->consensus) {
    if ((consensus = CNNEW(char, "char", static_cast<long long>(length) + 1))) {
      size_t k = strnlen(s->consensus, static_cast<size_t>(length));
      memcpy(consensus, s->consensus, k);
      memset(consensus + k, 0, static_cast<size_t>(length) + 1 - k);
    } else {
      failed = true;
    }
  }
  t->se = se;
  t->al = al;
  t->m1 = m1;
  // Distances due on the source are due on the copy of its rows.
  t->distancesDue = s->distancesDue && s->distancesDue == s->al && !s->m1 ? al : nullptr;
  t->m2 = m2;
  t->columnMarks = marks;
  t->consensus = consensus;
  t->de = copyText(s->de, &failed);
  t->text1 = copyText(s->text1, &failed);
  t->text2 = copyText(s->text2, &failed);
  t->text3 = copyText(s->text3, &failed);
  t->mask = copyText(s->mask, &failed);
  t->title = copyText(s->title, &failed);
  t->colors = cp_alkr(s->colors);
  if (s->colors && !t->colors) failed = true;
  t->fields = copyFields(s->fields, &failed);
  memcpy(t->type, s->type, sizeof t->type);
  t->nseq = n;
  t->length = length;
  t->setting = s->setting;
  t->nID = s->nID;
  t->gapOpen = s->gapOpen, t->gapExtension = s->gapExtension;
  t->score = s->score, t->gapScore = s->gapScore, t->pP = s->pP;
  t->Lmin = s->Lmin, t->nOverlap = s->nOverlap;
  t->colorSchema = s->colorSchema;
  t->tree = nullptr;  // a cache of the distances: the copy builds its own
  t->flags = copiedFlags(s->flags);
  if (failed) return failedTarget(dtAlignment, index);
  if (settingOn("l_autoLink")) autoLink(nullptr, settingOn("l_info") ? 0 : AUTOLINK_QUIET);
  return 1;
}

// The reference is shared; the per-position values (made even when the
// source has none) and the 29 values of every position are the target's.
int copyProfile(S_VAPF* t, const S_VAPF* s, int index) {
  int n = s->length > 0 ? s->length : 0;
  bool failed = false;
  int* values = CNNEW(int, "int", n > 0 ? n : 1);
  if (!values) failed = true;
  else if (n) {
    if (s->values) memcpy(values, s->values, sizeof(int) * static_cast<size_t>(n));
    else memset(values, 0, sizeof(int) * static_cast<size_t>(n));
  }
  t->values = values;
  t->mx = copyMatrix(s->mx, n, 29, &failed);
  t->shared = s->shared;
  t->length = n;
  t->buffer = nullptr;
  t->flags = copiedFlags(s->flags);
  if (failed) return failedTarget(dtProfile, index);
  return 1;
}

int copyGrob(S_VAGROB* t, const S_VAGROB* s, int index) {
  char name[VA_NAME_SIZE];
  memcpy(name, t->name, sizeof name);
  signed char level = t->level;
  int ok = grob_copy(t, s, 0);
  memcpy(t->name, name, sizeof name);
  t->level = level;
  t->flags = copiedFlags(s->flags);  // a protected source gives no protected copy
  if (ok) return 1;
  int shown = 0;
  if (index >= 0) dtGrob(index, &shown);
  return 0;
}

// The index of a record in its store, for the deletion of a failed target
// (-1 for a record outside the store).
template <class T>
int storeIndex(const T* r, const T* store, int count) {
  return store && r >= store && r < store + count ? static_cast<int>(r - store) : -1;
}

int copyPreference(S_VAPREF* t, const S_VAPREF* s) {
  if (t == s) return 1;
  char name[VA_NAME_SIZE];
  memcpy(name, t->name, sizeof name);
  signed char level = t->level;
  *t = *s;
  memcpy(t->name, name, sizeof name);
  t->level = level;
  return 1;
}

// The first slot from 4 to 21 that no named selection of the store uses,
// 22 when all are taken.
template <class T>
int freeSlot(const T* store, int count) {
  for (int slot = 4; slot <= 21; slot++) {
    bool used = false;
    for (int i = 0; i < count && !used; i++) used = store[i].slot == slot;
    if (!used) return slot;
  }
  return 22;
}

// A target without a slot takes the first free one; the source's marks
// (and, for atom selections, its level) move into it.
template <class T>
int copySelection(T* t, const T* s, const T* store, int count, void (*copySlot)(int, int)) {
  if (t->slot <= 0) t->slot = freeSlot(store, count);
  copySlot(t->slot, s->slot);
  return 1;
}

}  // namespace

int copyVar(int type, void* target, const void* source, int mode) {
  if (type < WD_INTEGER || type > WD_PARRAY || !(type & 1))
    return wrer("[793] vek-absurd in copyVar");
  switch (type) {
    case WD_INTEGER:
      static_cast<S_VAII*>(target)->value = static_cast<const S_VAII*>(source)->value;
      return 1;
    case WD_REAL: {
      S_VADB* t = static_cast<S_VADB*>(target);
      const S_VADB* s = static_cast<const S_VADB*>(source);
      t->value = s->value;
      t->qualifier = s->qualifier;
      return 1;
    }
    case WD_LOGICAL:
      static_cast<S_VALO*>(target)->value = static_cast<const S_VALO*>(source)->value;
      return 1;
    case WD_STRING:
      return copyString(static_cast<S_VAST*>(target), static_cast<const S_VAST*>(source));
    case WD_IARRAY:
      return copyIarray(static_cast<S_VAIIAY*>(target), static_cast<const S_VAIIAY*>(source));
    case WD_RARRAY:
      return copyRarray(static_cast<S_VADBAY*>(target), static_cast<const S_VADBAY*>(source));
    case WD_SARRAY:
      return copySarray(static_cast<S_VASTAY*>(target), static_cast<const S_VASTAY*>(source));
    case WD_MATRIX:
      return copyMatrix(static_cast<S_VAMT*>(target), static_cast<const S_VAMT*>(source));
    case WD_MAP:
      return copyMap(static_cast<S_VAMP*>(target), static_cast<const S_VAMP*>(source));
    case WD_SEQUENCE:
      return copySequence(static_cast<S_VASE*>(target), static_cast<const S_VASE*>(source));
    case WD_PARRAY:
      return copyParray(static_cast<S_VAPTAY*>(target), static_cast<const S_VAPTAY*>(source));
    case WD_ALIGNMENT: {
      S_VAAL* t = static_cast<S_VAAL*>(target);
      return copyAlignment(t, static_cast<const S_VAAL*>(source), storeIndex(t, sh->vaal, sh->nAlignments));
    }
    case WD_PROFILE: {
      S_VAPF* t = static_cast<S_VAPF*>(target);
      return copyProfile(t, static_cast<const S_VAPF*>(source), storeIndex(t, sh->vapf, sh->nProfiles));
    }
    case WD_GROB: {
      S_VAGROB* t = static_cast<S_VAGROB*>(target);
      return copyGrob(t, static_cast<const S_VAGROB*>(source), storeIndex(t, sh->vagrob, sh->nGrobs));
    }
    case WD_TABLE:
      return copyTableVar(static_cast<S_VATB*>(target), static_cast<const S_VATB*>(source), mode);
    case WD_PREFERENCE:
      return copyPreference(static_cast<S_VAPREF*>(target), static_cast<const S_VAPREF*>(source));
    case WD_ASELECTION:
      return copySelection(static_cast<S_VASLAT*>(target), static_cast<const S_VASLAT*>(source),
                           sh->vaslat, sh->nAtomSelections, a_copy);
    case WD_VSELECTION:
      return copySelection(static_cast<S_VASLVA*>(target), static_cast<const S_VASLVA*>(source),
                           sh->vaslva, sh->nVarSelections, V_copy);
    default:
      return wrer("[793] vek-absurd in copyVar");
  }
}

int takeParray(S_VAPTAY* target, S_VAPTAY* source) { return fillParray(target, source, source); }
