// Small molecular objects built in code for the object record's tests and
// fuzz seeds, and big-endian fields for records written by hand. Needs a
// started shell (atom codes and origin atoms); no test framework.
#ifndef VKB_TESTS_ENGINE_OBJECTS_MODEL_OBJBUILD_H
#define VKB_TESTS_ENGINE_OBJECTS_MODEL_OBJBUILD_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace objbuild {

struct AtomDef {
  const char* name;
  bool selected;
};
typedef std::vector<AtomDef> ResidueDef;
typedef std::vector<ResidueDef> MoleculeDef;

// Builds an object outside the shell chain: one block of atoms (and IC
// records for kind 0) per residue, one atom chain in residue order.
inline S_OB* makeObject(const char* name, const std::vector<MoleculeDef>& molecules, int kind) {
  S_OB* ob = NEW0(S_OB);
  std::strcpy(ob->name, name);
  ob->type = kind;
  S_ML** mlTail = &ob->firstMol;
  S_AT* last = nullptr;
  int serial = 0;
  for (const MoleculeDef& ms : molecules) {
    S_ML* ml = NEW0(S_ML);
    ml->ob = ob;
    snprintf(ml->name, sizeof ml->name, "m%d", serial);
    *mlTail = ml;
    mlTail = &ml->next;
    S_RE** reTail = &ml->firstRes;
    for (const ResidueDef& rs : ms) {
      S_RE* re = NEW0(S_RE);
      re->ml = ml;
      re->number = static_cast<int16_t>(++serial);
      std::strcpy(re->name, "ala");
      *reTail = re;
      reTail = &re->next;
      int n = static_cast<int>(rs.size());
      S_AT* atoms = NNEW0(S_AT, n);
      S_VK* vks = kind == 0 ? NNEW0(S_VK, n) : nullptr;
      re->mm = NNEW0(void*, 3);
      re->mm[0] = atoms;
      re->mm[1] = vks;
      re->tamm = msncpy(vks ? "ai" : "a", -1);
      re->firstAtom = re->labelAtom = atoms;
      for (int i = 0; i < n; i++) {
        S_AT* at = &atoms[i];
        at->re = re;
        std::strncpy(at->name, rs[i].name, 4);
        at->selMask = rs[i].selected ? 1 : 0;
        at->code = &sh->atomCodes[6];
        at->occ = 1.0f;
        at->bfac = 20.0f;
        at->x = serial + i * 0.5;
        at->y = -i;
        at->z = 0.25;
        at->prev = last;
        if (last) last->next = at;
        if (vks) {
          at->vk = &vks[i];
          at->vk->chainPrev = last;
          if (last) last->vk->chainNext = at;
          at->vk->parent = last ? last : &sh->originAtoms[2];
        }
        last = at;
      }
    }
  }
  return ob;
}

// The atoms along the atom chain from the first residue's first atom.
inline std::vector<S_AT*> atomsOf(S_OB* ob) {
  std::vector<S_AT*> v;
  if (!ob->firstMol || !ob->firstMol->firstRes) return v;
  for (S_AT* at = ob->firstMol->firstRes->firstAtom; at; at = at->next) v.push_back(at);
  return v;
}

// Frees an object that is not in the shell chain (its extras and stored
// stack go with it).
inline void freeObject(S_OB* ob) {
  if (!ob) return;
  dtObject(ob, KF_local);
  free(ob);
}

// Big-endian fields of a hand-written record.
struct Bytes {
  std::string b;
  Bytes& u1(int v) {
    b += static_cast<char>(v);
    return *this;
  }
  Bytes& i2(int v) { return u1(v >> 8 & 0xff).u1(v & 0xff); }
  Bytes& i4(long long v) {
    for (int s = 24; s >= 0; s -= 8) u1(static_cast<int>(v >> s & 0xff));
    return *this;
  }
  Bytes& f4(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return i4(u);
  }
  Bytes& f8(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return i4(static_cast<long long>(u >> 32)).i4(static_cast<long long>(u & 0xffffffffu));
  }
  Bytes& text(const char* t) {
    i4(static_cast<long long>(std::strlen(t)) + 1);
    b += t;
    return u1(0);
  }
  Bytes& raw(const char* t, int n) {
    b.append(t, static_cast<size_t>(n));
    return *this;
  }
};

}  // namespace objbuild

#endif
