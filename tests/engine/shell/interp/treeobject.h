// Internal-coordinate objects built in code for the shell tests: each atom
// at a given place, hanging from a named atom or the origin, every
// variable free and set from the positions (so placing the atoms from
// their variables moves none); later molecules at the origin take their
// torsion from the first atom. The object becomes current with its tree.
#ifndef VKB_TESTS_ENGINE_SHELL_INTERP_TREEOBJECT_H
#define VKB_TESTS_ENGINE_SHELL_INTERP_TREEOBJECT_H

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "tests/engine/objects/model/seltree.h"

namespace treeobject {

struct Place {
  const char* name;
  const char* parent;  // null: the origin
  double x, y, z;
};

inline S_OB* tree(const char* name, const std::vector<seltree::Mol>& mols, const std::vector<Place>& places) {
  S_OB* ob = seltree::addObject(name, 0, mols);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const Place* p = nullptr;
    for (const Place& q : places)
      if (!std::strcmp(q.name, a->name)) p = &q;
    a->x = p->x;
    a->y = p->y;
    a->z = p->z;
    a->vk->parent = &sh->originAtoms[2];
    for (S_AT* b = obFirstAtom(ob); b && p->parent; b = b->next)
      if (!std::strcmp(b->name, p->parent)) a->vk->parent = b;
    if (p->parent) seltree::bond(a, a->vk->parent);
    a->vk->tMask = a->vk->aMask = a->vk->bMask = 1;
    a->vk->tKind = 1;
    a->vk->phaseBase = a;
  }
  S_AT* lead = obFirstAtom(ob);
  for (S_ML* ml = ob->firstMol->next; ml; ml = ml->next) {
    S_AT* f = residueAtoms(ml->firstRes);
    if (f->vk->parent != &sh->originAtoms[2]) continue;
    f->vk->tKind = 0;
    f->vk->phaseBase = lead;
  }
  pinRootFrame();
  for (int pass = 0; pass < 2; pass++)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if ((a->vk->tKind != 0) != (pass == 0)) continue;
      S_AT* c = a->vk->parent;
      S_AT* b = c->vk->parent;
      S_AT* z = b->vk->parent;
      double bond, angle, torsion;
      EXPECT_EQ(cotoad(z, b, c, a, &bond, &angle, &torsion), 1) << a->name;
      a->vk->bond = bond;
      a->vk->angle = angle;
      a->vk->torsion = torsion - torsionBaseOf(a);
    }
  sh->cuob = ob;
  EXPECT_EQ(vkge(), 1);
  return ob;
}

// The atom of that name in the object's atom chain.
inline S_AT* atom(S_OB* ob, const char* name) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

}  // namespace treeobject

#endif
