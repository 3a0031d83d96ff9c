// The ligand undo record: making it from a ligand copy or from the
// receptor objects, and the receptor values read from and written back
// into the atoms' internal-coordinate records.
#include "chem/shell/ligandrecord.h"

#include "base/values/kivstringvector.h"
#include "chem/shell/receptor.h"
#include "engine/objects/build/ictree.h"  // vkge, vkcoat
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace ligandrecord {

S_AT* firstAtom(S_OB* ob) {
  return ob && ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
}

// Makes ob current; an internal-coordinate object gets its tree rebuilt
// from its present coordinates.
void makeCurrent(S_OB* ob) {
  sh->cuob = ob;
  if (ob && ob->type == 0) vkge();
}

// Every object is an internal-coordinate one whose atoms all carry their
// record; the number of their atoms to *atoms.
bool internalCoordinates(const GVector<S_OB*>& objects, int* atoms) {
  int n = 0;
  for (S_OB* ob : objects) {
    if (!ob || ob->type != 0) return false;
    for (S_AT* a = firstAtom(ob); a; a = a->next, n++)
      if (!a->vk) return false;
  }
  *atoms = n;
  return true;
}

}  // namespace ligandrecord

using namespace ligandrecord;

LigandRecord::LigandRecord() : gridLayer(-1) {}

LigandRecord::LigandRecord(const VekMolob& object, const KivVariant& value)
    : ligandObject(object), score(value), gridLayer(-1) {
  if (!receptorObjList().isEmpty()) gridLayer = static_cast<int>(settingInteger("grid4Dlayer", -1));
}

LigandRecord::LigandRecord(const GVector<S_OB*>& receptors) : gridLayer(-1) { setReceptor(receptors); }

void LigandRecord::setReceptor(const GVector<S_OB*>& objects) {
  int atoms = 0;
  receptorValues = NumVector<double>();
  if (internalCoordinates(objects, &atoms)) {
    NumVector<double> values(3 * atoms);
    double* p = values.refData();
    for (S_OB* ob : objects)
      for (const S_AT* a = firstAtom(ob); a; a = a->next) {
        *p++ = a->vk->torsion;
        *p++ = a->vk->angle;
        *p++ = a->vk->bond;
      }
    receptorValues = values;
  }
  receptorNames = getObjNames(objects).join(',');
  gridLayer = -1;
}

bool LigandRecord::setObjVars(const GVector<S_OB*>& objects, const NumVector<double>& values) {
  int atoms = 0;
  if (!sh || !internalCoordinates(objects, &atoms) || values.size() != 3 * atoms) return false;
  const double* p = values.data();
  for (S_OB* ob : objects) {
    S_OB* previous = sh->cuob;
    makeCurrent(ob);
    for (S_AT* a = firstAtom(ob); a; a = a->next) {
      a->vk->torsion = *p++;
      a->vk->angle = *p++;
      a->vk->bond = *p++;
    }
    vkcoat();
    if (previous != ob) makeCurrent(previous);
  }
  return true;
}

KivStringVector LigandRecord::getObjNames(const GVector<S_OB*>& objects) {
  KivStringVector names;
  for (S_OB* ob : objects) names.append(KivString(ob->name));
  return names;
}
