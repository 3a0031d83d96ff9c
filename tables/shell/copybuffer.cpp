// copyToBuffer: one copy routine per value kind, each making a scratch
// record (made by the kind's scratch constructor) that owns copies of
// everything the source owns. Tables with columns, whose copies need the
// table layer's column operations, fail with the message instead of giving
// an empty copy.
#include "tables/shell/copybuffer.h"

#include <cstring>  // for memcpy, strlen

#include "engine/objects/model/selslots.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/objects/grob/grob.h"
#include "engine/sequence/align/alicolors.h"  // S_ALKR
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "tables/shell/parray.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/interp/tempvals.h"
#include "tables/shell/vektable.h"
#include "tables/shell/vktable.h"  // checkTableColumnCells
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace {

// A scratch copy of n ints, or null (n <= 0 gives null too).
int* intsCopy(const int* from, long long n) {
  if (!from || n <= 0) return nullptr;
  int* to = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(n)));
  if (to) memcpy(to, from, sizeof(int) * static_cast<size_t>(n));
  return to;
}

// A scratch copy of a rows x cols matrix of ints, or null.
template <class T>
T** matrixCopy(T** from, int rows, int cols) {
  static_assert(sizeof(T) == 4, "cells of four bytes");
  if (!from || rows <= 0 || cols <= 0) return nullptr;
  void** to = bmnew(rows, cols, 4);
  return reinterpret_cast<T**>(mtcp(to, reinterpret_cast<void**>(from), rows, cols, 0, 4));
}

// A scratch copy of a text; null stays null. *failed when it could not
// be had.
char* textCopy(const char* text, bool* failed) {
  if (!text) return nullptr;
  char* copy = bstrdup(text);
  if (!copy) *failed = true;
  return copy;
}

// The colour blocks of an alignment, each in the scratch space with its
// texts, in their order; *failed when one could not be made.
S_ALKR* colorsCopy(const S_ALKR* blocks, bool* failed) {
  S_ALKR* head = nullptr;
  S_ALKR** tail = &head;
  for (const S_ALKR* b = blocks; b; b = b->next) {
    S_ALKR* c = static_cast<S_ALKR*>(banew(sizeof(S_ALKR)));
    if (!c) {
      *failed = true;
      return head;
    }
    *c = *b;
    c->next = nullptr;
    c->text1 = textCopy(b->text1, failed);
    c->text2 = textCopy(b->text2, failed);
    *tail = c;
    tail = &c->next;
  }
  return head;
}

void* copyString(const S_VAST* s) {
  S_VAST* c = mkbfst(-1);
  bool failed = false;
  if (c) c->vu = textCopy(s->vu, &failed);
  return c && !failed ? c : nullptr;
}

void* copyIarray(const S_VAIIAY* a) {
  S_VAIIAY* c = mkbfiiay(a->pt ? a->size : 0);
  if (c && c->size) memcpy(c->pt, a->pt, sizeof(int) * static_cast<size_t>(c->size));
  return c;
}

void* copyRarray(const S_VADBAY* a) {
  // The qualifiers come with the scratch constructor.
  S_VADBAY* c = mkbfdbay1(a->pt ? a->size : 0, 0, a);
  if (c && c->size) memcpy(c->pt, a->pt, sizeof(double) * static_cast<size_t>(c->size));
  return c;
}

void* copySarray(const S_VASTAY* a) {
  S_VASTAY* c = mkbfstay(a->pt ? a->size : 0);
  bool failed = false;
  for (int i = 0; c && i < c->size; i++) c->pt[i] = textCopy(a->pt[i], &failed);
  return c && !failed ? c : nullptr;
}

void* copyMatrix(const S_VAMT* m) {
  S_VAMT* c = mkbfmt(m->mt ? m->rows : 0, m->mt ? m->cols : 0);
  if (c && c->mt)
    mtcp(reinterpret_cast<void**>(c->mt), reinterpret_cast<void**>(m->mt), m->rows, m->cols, 0, 4);
  return c;
}

void* copySequence(const S_VASE* s) {
  S_VASE* c = mkbfse(s->se ? s->length : 0);
  if (!c) return nullptr;
  if (s->se && s->length > 0) {
    memcpy(c->se, s->se, static_cast<size_t>(s->length));
    c->se[s->length] = '\0';
  }
  bool failed = false;
  c->de = textCopy(s->de, &failed);
  // The scratch copy gets its own extension in the scratch space: it is
  // never freed alone, and never shares the source's.
  if (!failed && !copySeexRecord(s->seex, &c->seex, true)) failed = true;
  return failed ? nullptr : c;
}

void* copyAlignment(const S_VAAL* a) {
  S_VAAL* c = mkbfal(a->nseq);
  if (!c) return nullptr;
  memcpy(c->type, a->type, sizeof c->type);
  c->length = a->length;
  for (int i = 0; i < a->nseq && a->se; i++) c->se[i] = a->se[i];  // references
  if (a->al && a->nseq > 0 && a->length > 0) {
    c->al = matrixCopy(a->al, a->nseq, a->length);
    if (!c->al) return nullptr;
  } else {
    c->al = nullptr;
  }
  c->m1 = matrixCopy(a->m1, a->nseq, a->nseq);
  // Distances due on the alignment are due on the copy of its rows.
  c->distancesDue = a->distancesDue && a->distancesDue == a->al && !a->m1 ? c->al : nullptr;
  c->m2 = matrixCopy(a->m2, a->nseq, a->nseq);
  if ((a->m1 && !c->m1 && a->nseq > 0) || (a->m2 && !c->m2 && a->nseq > 0)) return nullptr;
  bool failed = false;
  c->de = textCopy(a->de, &failed);
  c->text1 = textCopy(a->text1, &failed);
  c->text2 = textCopy(a->text2, &failed);
  c->text3 = textCopy(a->text3, &failed);
  c->title = textCopy(a->title, &failed);
  c->consensus = textCopy(a->consensus, &failed);
  c->columnMarks = intsCopy(a->columnMarks, a->length);
  c->colors = colorsCopy(a->colors, &failed);
  c->setting = a->setting;
  c->nID = a->nID;
  return failed ? nullptr : c;
}

void* copyProfile(const S_VAPF* p) {
  S_VAPF* c = mkbfpf(p->length);
  if (!c) return nullptr;
  c->shared = p->shared;  // not the source's either
  if (p->mx && c->mx)
    mtcp(reinterpret_cast<void**>(c->mx), reinterpret_cast<void**>(p->mx), p->length, 29, 0, 4);
  c->values = intsCopy(p->values, p->length);
  if (p->values && p->length > 0 && !c->values) return nullptr;
  return c;
}

void* copyMap(const S_VAMP* m) {
  S_VAMP* c = mkbfmp(m->bytes, m->layers);
  if (c && m->fi && m->bytes > 0) memcpy(c->fi, m->fi, static_cast<size_t>(m->bytes));
  return c;
}

// The rows whose word has bit `bit`, in a new buffer table of copies of
// every column's cells at those rows. A table with a virtual column (no
// cells of its own) is refused, naming the column.
void* copyTable(const S_VATB* t, int bit) {
  VekTable source(const_cast<S_VATB*>(t));
  NumVector<int> rows = source.bitselectedRows(1u << bit);
  for (int c = 0; t->tb && c < t->nCol; c++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[c]);
    if (!a || a->size != t->nRow) return checkTableColumnCells(t, c), nullptr;
  }
  VekTable copy;
  copy.makeInBuffer(rows.size());
  if (copy.isNull()) return nullptr;
  for (int c = 0; c < t->nCol; c++)
    if (!copy.addArrayFromTable(source, c, rows, -1)) return nullptr;
  return copy.record();
}

void* copyGrob(const S_VAGROB* g) {
  S_VAGROB* c = mkbfgrob();
  return c && grob_copy(c, g, 1) ? c : nullptr;
}

void* copyParray(const S_VAPTAY* p) {
  int mark = sh->nTmpParrays;
  S_VAPTAY* c = mkbfptay(p->pt ? p->size : 0, p->itemKind);
  for (int i = 0; c && i < c->size; i++) {
    if (!p->pt[i]) continue;
    if (!(c->pt[i] = copyParrayItem(p, i))) {
      freeTmpParrays(mark);  // no half copy stays behind
      return nullptr;
    }
  }
  return c;
}

// A selection moves into a new temporary slot of its sort; the word's
// record is a selection record naming it.
void* copySelection(const S_CMWD* source, int kind, long* slot) {
  bool atoms = kind == WD_ASELECTION;
  const void* r = source->value;
  int from = static_cast<int>(source->code);
  if (source->type == kind)
    from = atoms ? static_cast<const S_VASLAT*>(r)->slot : static_cast<const S_VASLVA*>(r)->slot;
  int to = atoms ? takeAtomSlot() : takeVarSlot();
  if (to < 0) return nullptr;
  if (atoms) a_copy(to, from);
  else V_copy(to, from);
  *slot = to;
  return atoms ? static_cast<void*>(mkbfslat(to)) : static_cast<void*>(mkbfslva(to));
}

}  // namespace

int copyToBuffer(S_CMWD* target, const S_CMWD* source) {
  if (!target || !source) return 0;
  const void* r = source->value;
  int kind = source->type | 1;
  S_CMWD w = *source;
  w.next = target->next;
  w.prev = target->prev;
  w.type = kind - 1;
  // Scalars travel in the word; a variable word reads its record.
  switch (kind) {
    case WD_INTEGER: case WD_LOGICAL:
      if (source->type == kind && r) {
        w.code = kind == WD_INTEGER ? static_cast<long>(static_cast<const S_VAII*>(r)->value)
                                    : static_cast<const S_VALO*>(r)->value;
        w.real = static_cast<double>(w.code);
      }
      w.value = nullptr;
      *target = w;
      return 1;
    case WD_REAL:
      if (source->type == kind && r) {
        const S_VADB* d = static_cast<const S_VADB*>(r);
        w.real = d->value;
        w.code = static_cast<long>(d->value);
        w.notDetermined = d->qualifier;
      }
      w.value = nullptr;
      *target = w;
      return 1;
  }
  if (!r) return 0;
  void* copy = nullptr;
  switch (kind) {
    case WD_STRING: copy = copyString(static_cast<const S_VAST*>(r)); break;
    case WD_IARRAY: copy = copyIarray(static_cast<const S_VAIIAY*>(r)); break;
    case WD_RARRAY: copy = copyRarray(static_cast<const S_VADBAY*>(r)); break;
    case WD_SARRAY: copy = copySarray(static_cast<const S_VASTAY*>(r)); break;
    case WD_MATRIX: copy = copyMatrix(static_cast<const S_VAMT*>(r)); break;
    case WD_SEQUENCE: copy = copySequence(static_cast<const S_VASE*>(r)); break;
    case WD_ALIGNMENT: copy = copyAlignment(static_cast<const S_VAAL*>(r)); break;
    case WD_PROFILE: copy = copyProfile(static_cast<const S_VAPF*>(r)); break;
    case WD_MAP: copy = copyMap(static_cast<const S_VAMP*>(r)); break;
    case WD_GROB: copy = copyGrob(static_cast<const S_VAGROB*>(r)); break;
    case WD_TABLE:
      copy = copyTable(static_cast<const S_VATB*>(r), static_cast<int>(((source->code % 32) + 32) % 32));
      w.code = 0;
      break;
    case WD_ASELECTION:
    case WD_VSELECTION: copy = copySelection(source, kind, &w.code); break;
    case WD_PARRAY: copy = copyParray(static_cast<const S_VAPTAY*>(r)); break;
    default: return 0;  // preferences and words without values
  }
  if (!copy) return 0;
  static_cast<S_VAANY*>(copy)->flags |= static_cast<const S_VAANY*>(r)->flags;
  w.value = copy;
  *target = w;
  return 1;
}
