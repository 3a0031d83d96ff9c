// Creators of temporary values: nameless variable records in the scratch
// area, so that they vanish when the command loop rewinds it; and the heap
// parrays of one command, kept in the shell's list until freeTmpParrays.
#include "engine/shell/interp/tempvals.h"

#include "tables/shell/arrayextra.h"

#include <cstdlib>  // for free
#include <cstring>  // for memcpy, strcpy

#include "tables/shell/parray.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

// Source name of the parray allocations in their out-of-memory messages.
const char* const kParrayModule = "../vaarli";

template <class T>
T* zeroRecord() {
  return static_cast<T*>(banew0(sizeof(T)));
}

// The element block of an n-element array: at least one element so that a
// count of 0 still has data. Null after the scratch message.
void* elements(int n, size_t elementSize) {
  return banew0(static_cast<size_t>(n > 0 ? n : 1) * elementSize);
}

// Zero-filled array record of n elements (-1: virtual, no data).
template <class T, class E>
T* arrayRecord(int n) {
  if (n < -1) return nullptr;
  T* a = zeroRecord<T>();
  if (!a || n == -1) return a;
  a->pt = static_cast<E*>(elements(n, sizeof(E)));
  if (!a->pt) return nullptr;
  a->size = n;
  return a;
}

// Frees one temporary parray: its items, what freeParray releases, its
// display extras and the record.
void freeTmpParray(S_VAPTAY* p) {
  if (!p) return;
  freeParray(p);
  freeArrayExtra(p);
  free(p);
}

}  // namespace

S_VAII* mkbfii() { return zeroRecord<S_VAII>(); }
S_VADB* mkbfdb() { return zeroRecord<S_VADB>(); }
S_VALO* mkbflo() { return zeroRecord<S_VALO>(); }

S_VADB* mkbfnd() {
  S_VADB* d = zeroRecord<S_VADB>();
  if (d) d->qualifier = DB_ND;
  return d;
}

S_VAST* mkbfst(int n) {
  // Zero-filled: empty name, flags 0, no auxiliary text.
  S_VAST* s = zeroRecord<S_VAST>();
  if (!s || n < 0) return s;
  s->vu = bsnew(static_cast<size_t>(n));
  if (!s->vu) return nullptr;
  s->vu[0] = '\0';
  return s;
}

S_VAIIAY* mkbfiiay(int n) { return arrayRecord<S_VAIIAY, int>(n); }
S_VADBAY* mkbfdbay(int n) { return arrayRecord<S_VADBAY, double>(n); }
S_VASTAY* mkbfstay(int n) { return arrayRecord<S_VASTAY, char*>(n); }

S_VADBAY* mkbfdbay1(int n, int, const S_VADBAY* source) {
  S_VADBAY* a = mkbfdbay(n);
  if (!a || !source || !source->spec || a->size == 0) return a;
  // The source may be shorter than the new array: copy only the marks it
  // has, the rest stay plain.
  a->spec = static_cast<unsigned char*>(banew0(static_cast<size_t>(a->size)));
  if (!a->spec) return nullptr;
  int n_marks = source->size < a->size ? source->size : a->size;
  if (n_marks > 0) memcpy(a->spec, source->spec, static_cast<size_t>(n_marks));
  return a;
}

S_VADBAY* mkbfdbayUnset(int n, const S_VADBAY* source) {
  if (n < 0) return nullptr;
  S_VADBAY* a = zeroRecord<S_VADBAY>();
  if (!a) return nullptr;
  a->pt = static_cast<double*>(banew(static_cast<size_t>(n > 0 ? n : 1) * sizeof(double)));
  if (!a->pt) return nullptr;
  a->size = n;
  if (!source || !source->spec || n == 0) return a;
  a->spec = static_cast<unsigned char*>(banew0(static_cast<size_t>(n)));
  if (!a->spec) return nullptr;
  const int marks = source->size < n ? source->size : n;
  if (marks > 0) memcpy(a->spec, source->spec, static_cast<size_t>(marks));
  return a;
}

S_VAMT* mkbfmt(int rows, int columns) {
  S_VAMT* m = zeroRecord<S_VAMT>();
  if (!m || rows <= 0 || columns <= 0) return m;
  m->mt = reinterpret_cast<float**>(bmnew(rows, columns, 4));
  if (!m->mt) return nullptr;
  m->rows = rows;
  m->cols = columns;
  return m;
}

S_VASLAT* mkbfslat(int slot) {
  S_VASLAT* s = zeroRecord<S_VASLAT>();
  if (s) s->slot = slot;
  return s;
}

S_VASLVA* mkbfslva(int slot) {
  S_VASLVA* s = zeroRecord<S_VASLVA>();
  if (s) s->slot = slot;
  return s;
}

S_VAGROB* mkbfgrob() {
  S_VAGROB* g = zeroRecord<S_VAGROB>();
  if (!g) return nullptr;
  g->krsolid = GROB_KR_SOLID;
  g->krwire = GROB_KR_WIRE;
  g->krdot = GROB_KR_DOT;
  g->krlabel = GROB_KR_LABEL;
  return g;
}

S_VATB* mkbftb() {
  S_VATB* t = zeroRecord<S_VATB>();
  if (t) t->chemicalViewOptions = 0x800000;
  return t;
}

S_VAMP* mkbfmp(long long bytes, int mode) {
  if (bytes < 0) return nullptr;
  S_VAMP* m = zeroRecord<S_VAMP>();
  if (!m) return nullptr;
  // The header alone takes 1024 bytes: a smaller buffer still holds it.
  long long size = bytes < 1024 ? 1024 : bytes;
  m->fi = banew0(static_cast<size_t>(size));
  if (!m->fi) return nullptr;
  m->bytes = bytes;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  m->layers = mode;  // the creation mode: the map's 4D layer setting
  return m;
}

S_VAPF* mkbfpf(int n) {
  if (n < 0) return nullptr;
  S_VAPF* p = zeroRecord<S_VAPF>();
  if (!p) return nullptr;
  p->length = n;
  if (n > 0 && !(p->mx = reinterpret_cast<float**>(bmnew(n, 29, 4)))) return nullptr;
  return p;
}

S_VASE* mkbfse(int n) {
  if (n < 0) return nullptr;
  S_VASE* s = zeroRecord<S_VASE>();
  if (!s) return nullptr;
  s->length = n;
  if (!(s->se = bsnew(static_cast<size_t>(n)))) return nullptr;
  s->se[0] = '\0';
  // The shell keeps no residue comparison matrix record yet: seex stays
  // null, which readers take as the shell's shared default.
  return s;
}

S_VAAL* mkbfal(int n) {
  if (n < 0) return nullptr;
  S_VAAL* a = zeroRecord<S_VAAL>();
  if (!a) return nullptr;
  a->nseq = n;
  // The comparison-matrix name and the gap costs of gapFunction have no
  // place in this record layout; the type name stays empty.
  a->setting = 8;
  if (n == 0) return a;
  a->se = static_cast<S_VASE**>(elements(n, sizeof(S_VASE*)));
  a->al = static_cast<int**>(elements(n, sizeof(int*)));
  if (!a->se || !a->al) return nullptr;
  if (!(a->m1 = reinterpret_cast<float**>(bmnew(n, n, 4)))) return nullptr;
  return a;
}

S_VAPREF* mkbfpref(int nItems, int current, int) {
  if (nItems < 0) return nullptr;
  if (nItems > PREF_MAX_ITEMS) {
    wrer("[3246] too many items(>%d) in preference", static_cast<int>(PREF_MAX_ITEMS));
    return nullptr;
  }
  S_VAPREF* p = zeroRecord<S_VAPREF>();
  if (!p) return nullptr;
  p->nItems = nItems;
  p->current = current;
  return p;
}

static_assert(sizeof(S_VKSHELL_::tmpParrays) / sizeof(S_VAPTAY*) == VK_MAX_TMP_PARRAYS,
              "the shell's list holds the temporary-parray limit");

S_VAPTAY* mkbfptay(int n, int itemKind) {
  if (n < -1) return nullptr;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(
      vkNew0(sizeof(S_VAPTAY), "S_VAPTAY", kParrayModule, __LINE__));
  if (!p) return nullptr;
  p->itemKind = itemKind;
  if (n >= 0) {
    p->pt = static_cast<void**>(
        vkNNew0(sizeof(void*), n > 0 ? n : 1, "void*", kParrayModule, __LINE__));
    if (!p->pt) {
      free(p);
      return nullptr;
    }
    p->size = n;
  }
  if (sh->nTmpParrays >= VK_MAX_TMP_PARRAYS) {
    wrer("maximum number %d of parrays reached", static_cast<int>(VK_MAX_TMP_PARRAYS));
    freeTmpParray(p);
    return nullptr;
  }
  sh->tmpParrays[sh->nTmpParrays++] = p;
  return p;
}

int freeTmpParrays(int position) {
  if (position < 0) position = 0;
  while (sh->nTmpParrays > position) {
    S_VAPTAY*& p = sh->tmpParrays[--sh->nTmpParrays];
    freeTmpParray(p);
    p = nullptr;
  }
  return 1;
}

int ictmppt(const void* record) {
  if (!sh || !record) return 0;
  for (int i = 0; i < sh->nTmpParrays; i++)
    if (sh->tmpParrays[i] == record) return 1;
  return 0;
}
