// Tether and distance-restraint records. Writing numbers atoms through
// per-object sorted indexes built when an item first needs them; reading
// decodes the whole record and resolves every atom before any link is
// made, so a damaged record changes nothing. Restraints of the built-in
// (special) types are not written; own types are shared on reading.
#include "engine/projectfile/rectether.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/restraints.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/rdobject.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

enum { SPECIAL_RESTRAINT_TYPES = 22 };

std::vector<AtomIndexEntry> mkatidx(const S_OB_* ob) {
  std::vector<AtomIndexEntry> index;
  int k = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) index.push_back({a, k++});
  std::sort(index.begin(), index.end(),
            [](const AtomIndexEntry& x, const AtomIndexEntry& y) { return atidx_cmp(x, y) < 0; });
  return index;
}

int atidx_cmp(const AtomIndexEntry& a, const AtomIndexEntry& b) {
  uintptr_t x = reinterpret_cast<uintptr_t>(a.first), y = reinterpret_cast<uintptr_t>(b.first);
  return x < y ? -1 : x > y ? 1 : 0;
}

int fnobatli(S_OB_* const* slots, int n, const S_OB_* ob) {
  for (int i = 0; i < n; i++)
    if (slots[i] == ob) return i;
  return -1;
}

namespace rectether {

// The writer's slots: the listed objects and the indexes built so far.
struct Slots {
  std::vector<S_OB*> objects;
  std::vector<std::vector<AtomIndexEntry>> index;
  std::vector<bool> built;

  // The number of atom a in the object of slot s, or -1.
  int number(int s, const S_AT* a) {
    if (!built[static_cast<size_t>(s)]) {
      index[static_cast<size_t>(s)] = mkatidx(objects[static_cast<size_t>(s)]);
      built[static_cast<size_t>(s)] = true;
    }
    const std::vector<AtomIndexEntry>& v = index[static_cast<size_t>(s)];
    AtomIndexEntry key{a, 0};
    auto it = std::lower_bound(v.begin(), v.end(), key,
                               [](const AtomIndexEntry& x, const AtomIndexEntry& y) { return atidx_cmp(x, y) < 0; });
    return it != v.end() && it->first == a ? it->second : -1;
  }
};

bool builtIn(const S_CNTY* t) {
  return t && sh->sscnty && t >= sh->sscnty && t < sh->sscnty + SPECIAL_RESTRAINT_TYPES;
}

// The restraint entries of atom a that are written: a partner in the same
// object and no built-in type.
int writeRestraints(RecOut& o, Slots& s, int slot, const S_AT* a) {
  std::string entries;
  int m = 0;
  for (const S_CNLI* c = a->vk->cn; c && c->partner; c++) {
    if (builtIn(c->type)) continue;
    int target = s.number(slot, c->partner);
    if (target < 0) continue;
    RecOut e;
    e.i4(target);
    if (c->type) {
      const S_CNTY* t = c->type;
      e.f8(t->w), e.f8(t->lo), e.f8(t->up), e.f8(t->sharp), e.f8(t->target2);
      e.u1(t->kind), e.u1(t->defined);
    } else {
      e.f8(c->w), e.f8(c->up), e.f8(c->lo), e.f8(-1.0), e.f8(-1.0);
      e.u1(c->form), e.u1(c->active);
    }
    entries += e.b;
    m++;
  }
  o.i4(m);
  o.b += entries;
  return m;
}

}  // namespace rectether

int wrTetherRecord(RecOut& o, int kind, S_OB_** objects, const char** entryName) {
  using namespace rectether;
  *entryName = kind == 45 ? "tether" : "drestrain";
  Slots s;
  if (objects) {
    for (S_OB_** p = objects; *p; p++) s.objects.push_back(*p);
  } else {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) s.objects.push_back(ob);
  }
  int n = static_cast<int>(s.objects.size());
  s.index.resize(static_cast<size_t>(n));
  s.built.assign(static_cast<size_t>(n), false);
  o.i4(n);
  for (S_OB* ob : s.objects) o.text(ob->name);
  size_t countAt = o.b.size();
  o.i4(0);
  int items = 0;
  for (int slot = 0; slot < n; slot++) {
    S_OB* ob = s.objects[static_cast<size_t>(slot)];
    if (ob->type != 0) continue;  // objects that need conversion have no links
    int number = 0;
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next, number++) {
      if (!a->vk) continue;
      if (kind == 45) {
        const S_AT* t = a->vk->tetherTo;
        if (!t || !t->re || !t->re->ml) continue;
        int targetSlot = fnobatli(s.objects.data(), n, t->re->ml->ob);
        int target = targetSlot < 0 ? -1 : s.number(targetSlot, t);
        if (target < 0) continue;
        o.i4(slot), o.i4(number), o.i4(targetSlot), o.i4(target);
        items++;
      } else if (a->vk->cn) {
        o.i4(slot), o.i4(number);
        writeRestraints(o, s, slot, a);
        items++;
      }
    }
  }
  // The item count is patched once the items are written.
  if (items) {
    RecOut count;
    count.i4(items);
    o.b.replace(countAt, 4, count.b);
  }
  return 1;
}

namespace rectether {

struct Entry {
  int target;
  double r[5];
  int b1, b2;
};

struct Item {
  int ob, atom;          // listed object, atom number
  int targetOb, target;  // tethers
  bool restored = true;
  std::vector<Entry> entries;
};

void applyTether(const Item& it, const std::vector<std::vector<S_AT*>>& atoms) {
  atoms[static_cast<size_t>(it.ob)][static_cast<size_t>(it.atom)]->vk->tetherTo =
      atoms[static_cast<size_t>(it.targetOb)][static_cast<size_t>(it.target)];
}

// The type an own-type entry names: an equal one of the table, or a new
// last one. Null when the table cannot grow.
S_CNTY* typeOf(const Entry& e) {
  S_CNTY t{};
  t.w = e.r[0], t.lo = e.r[1], t.up = e.r[2], t.sharp = e.r[3], t.target2 = e.r[4];
  t.kind = static_cast<unsigned char>(e.b1);
  t.defined = static_cast<unsigned char>(e.b2);
  if (S_CNTY* same = fncnty(&t)) return same;
  if (!realloc_cnli(1)) return nullptr;
  sh->cnty[sh->ncnty - 1] = t;
  return &sh->cnty[sh->ncnty - 1];
}

// Appends the restorable entries of one item; false when the type table
// could not grow (the atom's restraints are then freed).
bool applyRestraints(const Item& it, const std::vector<S_AT*>& atoms, bool* partial) {
  S_AT* a = atoms[static_cast<size_t>(it.atom)];
  for (const Entry& e : it.entries) {
    if (e.target < 0 || e.target >= static_cast<int>(atoms.size())) {
      *partial = true;
      continue;
    }
    S_CNLI entry{};
    entry.partner = atoms[static_cast<size_t>(e.target)];
    if (std::isnan(e.r[4]) || e.r[4] != -1.0) {
      entry.type = typeOf(e);
      entry.active = 1;  // the entry's own bytes are not stored with a type
    } else {
      entry.lo = static_cast<float>(e.r[2]);
      entry.up = static_cast<float>(e.r[1]);
      entry.w = static_cast<float>(e.r[0]);
      entry.form = static_cast<unsigned char>(e.b1);
      entry.active = static_cast<unsigned char>(e.b2);
    }
    if ((!entry.type && (std::isnan(e.r[4]) || e.r[4] != -1.0)) || !addRestraint(a, entry)) {
      for (S_CNLI* c = a->vk->cn; c && c->partner; c++) std::free(c->more);
      std::free(a->vk->cn);
      a->vk->cn = nullptr;
      return false;
    }
  }
  return true;
}

}  // namespace rectether

void* rdTetherRecord(BinCursor& c, int kind) {
  using namespace rectether;
  int n = c.count(4);
  if (!c.ok) return nullptr;
  std::vector<std::vector<S_AT*>> atoms(static_cast<size_t>(n));
  std::vector<bool> found(static_cast<size_t>(n), false);
  for (int i = 0; i < n; i++) {
    std::string name;
    readText(c, &name);
    if (!c.ok) return nullptr;
    S_OB* ob = name.empty() ? nullptr : fnob(name.c_str());
    if (!ob) continue;
    found[static_cast<size_t>(i)] = true;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) atoms[static_cast<size_t>(i)].push_back(a);
  }
  // An item takes at least 16 (tether) or 12 (restraint) bytes.
  int count = c.count(kind == 45 ? 16 : 12);
  if (!c.ok) return nullptr;
  auto atomOk = [&](int ob, int atom) {
    return ob >= 0 && ob < n && found[static_cast<size_t>(ob)] && atom >= 0 &&
           atom < static_cast<int>(atoms[static_cast<size_t>(ob)].size());
  };
  std::vector<Item> items;
  bool partial = false;
  for (int k = 0; k < count; k++) {
    Item it;
    it.ob = c.i4();
    it.atom = c.i4();
    if (kind == 45) {
      it.targetOb = c.i4();
      it.target = c.i4();
      if (!c.ok) return nullptr;
      it.restored = atomOk(it.ob, it.atom) && atomOk(it.targetOb, it.target) &&
                    atoms[static_cast<size_t>(it.ob)][static_cast<size_t>(it.atom)]->vk;
    } else {
      int m = c.count(42);  // an entry: int32, five reals, two bytes
      if (!c.ok) return nullptr;
      it.restored = atomOk(it.ob, it.atom);
      // A restorable item's atom must carry its internal coordinates.
      if (it.restored && !atoms[static_cast<size_t>(it.ob)][static_cast<size_t>(it.atom)]->vk) return nullptr;
      for (int j = 0; j < m; j++) {
        Entry e;
        e.target = c.i4();
        for (double& r : e.r) r = c.f8();
        e.b1 = c.u1();
        e.b2 = c.u1();
        if (it.restored) it.entries.push_back(e);
      }
      if (!c.ok) return nullptr;
    }
    if (!it.restored) partial = true;
    else items.push_back(std::move(it));
  }
  for (const Item& it : items) {
    if (kind == 45) applyTether(it, atoms);
    else if (!applyRestraints(it, atoms[static_cast<size_t>(it.ob)], &partial)) return nullptr;
  }
  if (partial && settingOn("l_warn"))
    wrou(" Warning> not all %s were restored\n", kind == 45 ? "tethers" : "distant restaints");
  return sh;
}
