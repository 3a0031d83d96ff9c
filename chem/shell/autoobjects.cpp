// The automatic objects of chemical tables: deleted with their table, made
// permanent for a slide, and written back into their rows after a change
// in 3D.
#include "chem/shell/autoobjects.h"

#include <cstring>

#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"  // chemical_from_as, CF_*
#include "chem/shell/chemhandles.h"    // chemical_eq
#include "engine/objects/model/atomextra.h"  // set_obj_tag
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/nametable.h"       // fnimna
#include "engine/shell/interp/tablecols.h"       // findParrayColumn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/parray.h"   // freeParrayItem
#include "tables/shell/pitem.h"    // PT_MOL
#include "tables/shell/vektable.h"

namespace autoobjects {

// Every representation's display list.
const int kAllLists = 0xf7fff;
// The extra data a rebuilt chemical takes over from the row's old one
// (sites, atom colour records), and what an unchanged row takes from the
// rebuilt one (atom flags, extended atom data with the display words).
const int kKeepFromOld = 3;
const int kRefreshFromNew = 12;

bool isAuto(const S_OB* o) { return (o->flags & OB_AUTOMATIC) != 0; }

// The shell table of that name, or null.
S_VATB* tableNamed(const char* name) {
  int index = -1;
  if (fnimna(name, &index) != WD_TABLE || index < 0 || index >= sh->nTables) return nullptr;
  return &sh->vatb[index];
}

// The row of the integer column whose value is key: the first, or -1.
int rowOfKey(const S_VAIIAY* keys, int key) {
  for (int i = 0; keys->pt && i < keys->size; i++)
    if (keys->pt[i] == key) return i;
  return -1;
}

// The row's chemical replaced by, or refreshed from, the chemical of the
// object's atoms.
void writeBack(S_OB* o, S_VAPTAY* chemicals, int row) {
  Chemical made = chemical_from_as(1u, o, nullptr, nullptr, false, false, CF_GRAPHIC | CF_HYDROGEN);
  if (made.isNull()) return;
  made->replaceAfterVek();
  ChemicalData* old = static_cast<ChemicalData*>(chemicals->pt[row]);
  if (!chemical_eq(made.data(), old)) {
    made->copyExtraDataFrom(kKeepFromOld, old);
    freeParrayItem(chemicals, row);
    chemicals->pt[row] = made.data();
    made->refCount++;  // the row's reference; the handle drops its own
  } else if (old) {
    old->copyExtraDataFrom(kRefreshFromNew, made.data());
  }
}

}  // namespace autoobjects

using namespace autoobjects;

void rmAutoObjects(S_VATB* table) {
  if (!sh || !table) return;
  const unsigned char graphics = sh->graphicsActive;
  sh->graphicsActive = 0;
  bool deleted = false;
  for (S_OB *o = sh->firstObject, *next = nullptr; o; o = next) {
    next = o->next;
    if (!isAuto(o) || !o->tableName || std::strcmp(o->tableName, table->name) != 0) continue;
    dtObject(o, 0);
    deleted = true;
  }
  sh->graphicsActive = graphics;
  // A table freed with no object of its own leaves the scene as it was.
  if (graphics && deleted) {
    compileLists(kAllLists, 0);
    vkRedraw(1);
  }
}

int renameAutoObjects() {
  for (S_OB* o = sh ? sh->firstObject : nullptr; o; o = o->next) {
    if (!isAuto(o)) continue;
    o->flags &= ~static_cast<uint32_t>(OB_AUTOMATIC);
    set_obj_tag(o, "usedInSlide");
  }
  return 1;
}

int updateAutoObjects() {
  for (S_OB* o = sh ? sh->firstObject : nullptr; o; o = o->next) {
    if (!isAuto(o) || !o->dsw[0] || !o->tableName || !o->tableName[0]) continue;
    S_VATB* t = tableNamed(o->tableName);
    if (!t) continue;
    const S_VAIIAY* keys = VekTable(t).findIarrayColumnByName("O");
    const int column = findParrayColumn(t, PT_MOL);
    if (!keys || column < 0 || column >= t->nCol || !t->tb) continue;
    S_VAPTAY* chemicals = static_cast<S_VAPTAY*>(t->tb[column]);
    const int row = rowOfKey(keys, o->tableRow);
    // The key column may be longer than the chemical column.
    if (row < 0 || !chemicals || !chemicals->pt || row >= chemicals->size) continue;
    writeBack(o, chemicals, row);
  }
  return 1;
}
