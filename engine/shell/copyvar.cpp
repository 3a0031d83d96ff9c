// copyVar: the deep copy of one shell variable record into another of the
// same kind, for assignments, macro argument binding and commands that
// store values under new names.
#include "engine/shell/copyvar.h"

#include <cstdlib>
#include <cstring>

#include "engine/objects/selslots.h"
#include "engine/shell/arrayextra.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"

namespace {

// Allocations name the record type and this module as the assignment's.
#define CNNEW(type, name, n) \
  static_cast<type*>(vkNNew(sizeof(type), (n), name, "vkassign", __LINE__))

const unsigned int kCopyClearedFlags = 0xF;  // per-record marks and protection

unsigned int copiedFlags(unsigned int flags) { return flags & ~kCopyClearedFlags; }

int unsupported() { return wrer("[2796] not supported in this configuration"); }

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
  t->buffer1 = nullptr;
  t->flags = copiedFlags(s->flags);
  return 1;
}

// A sequence whose extras are its own needs the sequence subsystem's extras
// copy; the shared default (or none) is plain.
int copySequence(S_VASE* t, const S_VASE* s) {
  if (s->seex) return unsupported();
  int n = s->length > 0 ? s->length : 0;
  char* se = nullptr;
  char* de = nullptr;
  if (s->se && n) {
    if (!(se = CNNEW(char, "char", static_cast<long long>(n) + 1))) return 0;
    memcpy(se, s->se, static_cast<size_t>(n));
    se[n] = '\0';
  }
  if (s->de && !(de = msncpy(s->de, -1))) {
    free(se);
    return 0;
  }
  t->se = se;
  t->de = de;
  t->length = se ? n : 0;
  t->seex = s->seex;
  t->flags = copiedFlags(s->flags);
  return 1;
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

int copyVar(int type, void* target, const void* source, int /*mode*/) {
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
    case WD_PREFERENCE:
      return copyPreference(static_cast<S_VAPREF*>(target), static_cast<const S_VAPREF*>(source));
    case WD_ASELECTION:
      return copySelection(static_cast<S_VASLAT*>(target), static_cast<const S_VASLAT*>(source),
                           sh->vaslat, sh->nAtomSelections, a_copy);
    case WD_VSELECTION:
      return copySelection(static_cast<S_VASLVA*>(target), static_cast<const S_VASLVA*>(source),
                           sh->vaslva, sh->nVarSelections, V_copy);
    default:
      // Parray items, alignments, profiles, grobs and tables are
      // copied by the subsystems that own their contents.
      return unsupported();
  }
}
