// vkNegate: the unary minus of numbers, arrays, matrices and maps and the
// "!" of table row subsets and of selections. A variable's own record is
// never changed: it is copied into the scratch space (a selection into a
// temporary slot) before the negation.
#include "engine/shell/vars/negate.h"

#include <cstring>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"

namespace negate {

long long negated(long long v) { return static_cast<long long>(0 - static_cast<unsigned long long>(v)); }

bool isVariableRecord(const S_CMWD* w) { return w->value && !isbfcm(w->value); }

// ---- copies of variable records

S_VAIIAY* copiedIarray(const S_VAIIAY* a) {
  S_VAIIAY* c = mkbfiiay(a->size);
  if (c && a->size > 0 && a->pt) memcpy(c->pt, a->pt, sizeof(int) * static_cast<size_t>(a->size));
  return c;
}

S_VADBAY* copiedRarray(const S_VADBAY* a) {
  S_VADBAY* c = mkbfdbay1(a->size, 0, a);
  if (c && a->size > 0 && a->pt) memcpy(c->pt, a->pt, sizeof(double) * static_cast<size_t>(a->size));
  return c;
}

S_VAMT* copiedMatrix(const S_VAMT* m) {
  S_VAMT* c = mkbfmt(m->mt ? m->rows : 0, m->mt ? m->cols : 0);
  if (c && c->mt)
    mtcp(reinterpret_cast<void**>(c->mt), reinterpret_cast<void**>(m->mt), m->rows, m->cols, 0, 4);
  return c;
}

S_VAMP* copiedMap(const S_VAMP* m) {
  S_VAMP* c = mkbfmp(m->bytes, m->layers);
  if (c && m->fi && m->bytes > 0) memcpy(c->fi, m->fi, static_cast<size_t>(m->bytes));
  return c;
}

// Gives the word a scratch copy of the variable's record it points at.
// False after a message.
bool ownCopy(S_CMWD* w) {
  if (!isVariableRecord(w)) return true;
  void* c = nullptr;
  switch (w->type) {
    case WD_IARRAYCONST:
    case WD_RARRAYCONST:
      if (static_cast<const S_VAAY*>(w->value)->size == -1)
        return wrer("[2244] can't do it for virtual arrays"), false;
      c = w->type == WD_IARRAYCONST ? static_cast<void*>(copiedIarray(static_cast<S_VAIIAY*>(w->value)))
                                    : static_cast<void*>(copiedRarray(static_cast<S_VADBAY*>(w->value)));
      break;
    case WD_MATRIXCONST: c = copiedMatrix(static_cast<S_VAMT*>(w->value)); break;
    case WD_MAPCONST: c = copiedMap(static_cast<S_VAMP*>(w->value)); break;
    default: return true;
  }
  if (!c) return false;
  w->value = c;
  return true;
}

// A named selection goes into a new temporary slot first.
bool ownSlot(S_CMWD* w, bool atoms) {
  if (!isVariableRecord(w)) return true;
  int slot = atoms ? takeAtomSlot() : takeVarSlot();
  if (slot < 0) return false;
  int source = static_cast<int>(w->code);
  if (atoms) a_copy(slot, source);
  else V_copy(slot, source);
  void* r = atoms ? static_cast<void*>(mkbfslat(slot)) : static_cast<void*>(mkbfslva(slot));
  if (!r) return false;
  w->code = slot;
  w->value = r;
  return true;
}

// ---- negations by kind

int negateIarray(S_CMWD* w) {
  S_VAIIAY* a = static_cast<S_VAIIAY*>(w->value);
  if (a->size == -1) return wrer("[2245] can't do it for virtual arrays");
  for (int i = 0; a->pt && i < a->size; i++) a->pt[i] = static_cast<int>(0u - static_cast<unsigned>(a->pt[i]));
  return 1;
}

int negateRarray(S_CMWD* w) {
  S_VADBAY* a = static_cast<S_VADBAY*>(w->value);
  if (a->size == -1) return wrer("[2246] can't do it for virtual arrays");
  for (int i = 0; a->pt && i < a->size; i++) a->pt[i] = -a->pt[i];
  invertSpec(a);
  return 1;
}

int negateMatrix(S_CMWD* w) {
  S_VAMT* m = static_cast<S_VAMT*>(w->value);
  for (int r = 0; m->mt && r < m->rows; r++)
    for (int c = 0; c < m->cols; c++) m->mt[r][c] = -m->mt[r][c];
  return 1;
}

// The map header's words: grid sizes 0 to 2, minimum, maximum and mean 19
// to 21, root-mean-square deviation 54.
int negateMap(S_CMWD* w) {
  S_VAMP* m = static_cast<S_VAMP*>(w->value);
  if (!m->fi || m->bytes < 1024) return 1;
  float* header = static_cast<float*>(m->fi);
  long long n = mapValueCount(m);
  for (long long i = 0; i < n; i++) m->grid[i] = -m->grid[i];
  float low = header[19], high = header[20];
  header[19] = -high;
  header[20] = -low;
  header[21] = -header[21];
  return 1;
}

// A new row subset of the rows the word does not stand for.
int negateTable(S_CMWD* w) {
  S_VATB* t = static_cast<S_VATB*>(w->value);
  int from = static_cast<int>(((w->code % 32) + 32) % 32);
  int c = takeRowMask();
  unsigned to = 1u << (c % 32);
  for (int i = 0; t && t->ms && i < t->nRow; i++) {
    unsigned m = static_cast<unsigned>(t->ms[i]);
    bool had = (m >> from) & 1u;
    t->ms[i] = static_cast<int>(had ? m & ~to : m | to);
  }
  w->code = c;
  return 1;
}

}  // namespace negate

int vkNegate(S_CMWD* w) {
  using namespace negate;
  switch (w->type) {
    case WD_INTCONST:
      setInteger(w, negated(w->code));
      return 1;
    case WD_REALCONST:
      setReal(w, -w->real, w->notDetermined < 6 ? dbspec_invert[w->notDetermined] : w->notDetermined);
      return 1;
    case WD_IARRAYCONST: return ownCopy(w) ? negateIarray(w) : 0;
    case WD_RARRAYCONST: return ownCopy(w) ? negateRarray(w) : 0;
    case WD_MATRIXCONST: return ownCopy(w) ? negateMatrix(w) : 0;
    case WD_MAPCONST: return ownCopy(w) ? negateMap(w) : 0;
    case WD_TABLECONST: return w->value ? negateTable(w) : 0;
    case WD_ASELCONST:
    {
      if (!ownSlot(w, true)) return 0;
      int slot = static_cast<int>(w->code);
      int level = sh->slotLevel[slot & 31];
      invSlat(slot);  // reports a level outside objects to atoms
      return level >= LEVEL_OBJECT && level <= LEVEL_ATOM;
    }
    case WD_VSELCONST:
      if (!ownSlot(w, false)) return 0;
      invSlva(static_cast<int>(w->code));
      return 1;
    default:
      return wrer("[2247] illegal operand type for unary operation");
  }
}
