// Least forms of the services the rename, move and select commands call in
// subsystems not built yet (chemistry in the shell, display, clustering
// and tables). Each is replaced when its owner lands.
#include "engine/shell/rename_services.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/atomextra.h"  // set_obj_tag
#include "engine/objects/objtree.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"

// ---- chemistry in the shell

// Objects a table display made automatically become ordinary ones that a
// slide keeps: the automatic bit goes, the tag "usedInSlide" comes.
int renameAutoObjects() {
  const unsigned int automatic = 0x80;
  for (S_OB* o = sh ? sh->firstObject : nullptr; o; o = o->next) {
    if (!(o->flags & automatic)) continue;
    o->flags &= ~automatic;
    set_obj_tag(o, "usedInSlide");
  }
  return 1;
}

void rmAutoObjects(S_VATB*) {}

const char* atomUniqueName(const S_AT* atom, const char* prefix) {
  static char out[5];
  for (int n = 1; n < 10000; n++) {
    const int digits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
    std::string name = std::string(prefix).substr(0, static_cast<size_t>(4 - digits)) + std::to_string(n);
    std::memcpy(out, name.c_str(), name.size() + 1);
    bool taken = false;
    const S_RE* re = atom->re;
    for (const S_AT* a = re ? re->firstAtom : nullptr; a && a->re == re && !taken; a = a->next)
      taken = a != atom && std::strcmp(a->name, out) == 0;
    if (!taken) return out;
  }
  return out;
}

// ---- clustering

bool alignment_reorder(S_VAAL* a, int count, const int* order, void*, int) {
  if (!a || count != a->nseq || count < 0 || !a->se) return false;
  std::vector<int> seen(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; i++) {
    if (order[i] < 0 || order[i] >= count || seen[static_cast<size_t>(order[i])]++) return false;
  }
  std::vector<S_VASE*> se(a->se, a->se + count);
  for (int i = 0; i < count; i++) a->se[i] = se[static_cast<size_t>(order[i])];
  // The residue rows are one block behind their row pointers (freed through
  // the first): the cells move, the pointers stay.
  for (int i = 0; a->al && i < count; i++)
    if (!a->al[i]) return false;
  if (a->al && a->length > 0) {
    const size_t n = static_cast<size_t>(a->length);
    std::vector<int> cells(static_cast<size_t>(count) * n);
    for (int i = 0; i < count; i++) std::memcpy(&cells[i * n], a->al[order[i]], n * sizeof(int));
    for (int i = 0; i < count; i++) std::memcpy(a->al[i], &cells[i * n], n * sizeof(int));
  }
  // The pair matrices: rows and columns move alike.
  for (float** m : {a->m1, a->m2}) {
    if (!m) continue;
    std::vector<float> cells(static_cast<size_t>(count) * count);
    for (int i = 0; i < count; i++)
      for (int j = 0; j < count; j++) cells[static_cast<size_t>(i) * count + j] = m[order[i]][order[j]];
    for (int i = 0; i < count; i++)
      for (int j = 0; j < count; j++) m[i][j] = cells[static_cast<size_t>(i) * count + j];
  }
  a->flags |= VA_MODIFIED;
  return true;
}

// ---- tables

namespace renamesvc {

template <class T>
void rotate(T* p, int from, int to) {
  if (!p) return;
  T item = p[from];
  if (from < to) std::memmove(p + from, p + from + 1, sizeof(T) * static_cast<size_t>(to - from));
  else if (to < from) std::memmove(p + to + 1, p + to, sizeof(T) * static_cast<size_t>(from - to));
  p[to] = item;
}

}  // namespace renamesvc

int vkMoveTableRow(S_VATB* t, int rowSlot, const char* syntax) {
  using namespace renamesvc;
  const unsigned int bit = 1u << (rowSlot & 31);
  int row = -1, marked = 0;
  for (int i = 0; t->ms && i < t->nRow; i++)
    if (t->ms[i] & bit) marked++, row = row < 0 ? i : row;
  if (marked != 1) return wrer("%s", syntax);
  const int place = gecmii(0);
  if (place < 1 || place > t->nRow) return wrer("[3958] new position %d outside range [1,%d]. %s", place, t->nRow, syntax);
  if (t->rowex) return notSupported();
  // Every column is checked before any moves: a short one would be read past.
  for (int c = 0; c < t->nCol; c++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(t->tb[c]);
    if (!a || a->size != t->nRow) return wrer("[3959] column %d of table %s is not a full column", c + 1, t->name);
  }
  for (int c = 0; c < t->nCol; c++) {
    switch (t->tbty[c]) {
      case WD_IARRAYCONST: rotate(static_cast<S_VAIIAY*>(t->tb[c])->pt, row, place - 1); break;
      case WD_RARRAYCONST: {
        S_VADBAY* r = static_cast<S_VADBAY*>(t->tb[c]);
        rotate(r->pt, row, place - 1);
        rotate(r->spec, row, place - 1);
        break;
      }
      case WD_SARRAYCONST: rotate(static_cast<S_VASTAY*>(t->tb[c])->pt, row, place - 1); break;
      case WD_PARRAYCONST: rotate(static_cast<S_VAPTAY*>(t->tb[c])->pt, row, place - 1); break;
      default: break;
    }
  }
  rotate(t->ms, row, place - 1);
  t->flags |= VA_MODIFIED;
  return 1;
}

int vkMoveTableCol(void* column, int newIndex) {
  using namespace renamesvc;
  const char* name = static_cast<const S_VAANY*>(column)->name;
  int col = -1;
  const int index = vkfntbel(name, &col);
  if (index < 0 || col < 0) return wrer("[3960] %s is not a column of a table", name);
  S_VATB* t = &sh->vatb[index];
  if (col >= t->nCol) return wrer("[3960] %s is not a column of a table", name);
  if (newIndex < 0 || newIndex >= t->nCol)
    return wrer("[3958] new position %d outside range [1,%d]. %s", newIndex + 1, t->nCol, "");
  rotate(t->tb, col, newIndex);
  rotate(t->tbty, col, newIndex);
  t->flags |= VA_MODIFIED;
  return 1;
}

// ---- rendering core

// The display marks graphics objects for editing and builds the box around
// them (graphics/grobedit.cpp); without it nothing is edited.
__attribute__((weak)) int selectGrob(S_VAGROB*, int) { return 1; }
