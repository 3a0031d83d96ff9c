// The VekMolob handle over object records with their reference count, the
// counts along the tree links, the KivVariant constructor and typed
// accessors, and the foreign-type table that lets variants hold objects.
#include "engine/objects/model/vekmolob.h"

#include <cstring>

#include "base/io/ubinstream.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivforeign.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivvariant.h"
#include "engine/functions/objects/vekname.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace {

// Each handle sharing a record counts as one reference, and insertIntoShell adds another for the
// shell's chain; decRef is the counterpart. Null is accepted so that empty handles can be copied.
void addRef(S_OB* object) {
  if (object) ++object->refCount;
}

// The pointer is taken by reference and cleared, so emptying the caches twice does not destroy a
// form twice.
void destroyChemical(Chemical*& c) {
  const KivForeignType* chem = KivForeignType::find(KV_Chemical);
  if (c && chem) chem->destroy(c);
  c = nullptr;
}

}  // namespace

// The caches belong to a single handle and are destroyed with it; sharing their pointers would
// destroy them twice.
VekMolob::VekMolob(const VekMolob& o) : ob(o.ob), backboneChem(nullptr), fullChem(nullptr) {
  addRef(ob);
}

VekMolob::~VekMolob() {
  decRef(ob);
  ob = nullptr;
  emptyCaches();
}

VekMolob& VekMolob::operator=(const VekMolob& o) {
  // Covers self-assignment too, and keeps the caches, which still fit the unchanged object.
  if (ob == o.ob) return *this;
  // Take the new reference first: o may be held only through our object.
  S_OB* other = o.ob;
  addRef(other);
  decRef(ob);
  ob = other;
  emptyCaches();
  return *this;
}

void VekMolob::emptyCaches() {
  destroyChemical(backboneChem);
  destroyChemical(fullChem);
}

bool VekMolob::createObject() {
  ob = NEW0(S_OB);
  return ob != nullptr;
}

void VekMolob::decRef(S_OB* object) {
  if (!object) return;
  if (--object->refCount != 0) return;
  // Not in the shell chain: no undo entry, no chain search, no resets.
  freeConfStack(object);
  // KF_local makes dtObject empty the record without unlinking or freeing it, which is why the
  // free follows here. Without that flag an active shell would have the record freed twice.
  dtObject(object, KF_local | KF_simple);
  free(object);
}

bool VekMolob::insertIntoShell() {
  if (!ob || !sh) return false;
  const char* name =
      makeVekName(ob->name, -1, KF_auto | KF_unique | KF_molecule | KF_object);
  if (name && name != ob->name) {
    // strncpy leaves no terminator when the name fills the field, so the last byte is set by hand
    // and longer names are cut.
    std::strncpy(ob->name, name, sizeof ob->name - 1);
    ob->name[sizeof ob->name - 1] = 0;
  }
  // The chain's own reference keeps the object alive after this handle is gone.
  addRef(ob);
  ob->next = nullptr;
  if (!sh->firstObject) {
    sh->firstObject = ob;
  } else {
    S_OB* tail = sh->firstObject;
    while (tail->next) tail = tail->next;
    tail->next = ob;
  }
  sh->lastObject = ob;
  countObject();
  return true;
}

S_OB* VekMolob::findObByName(const KivString& name) {
  if (!sh) return nullptr;
  const char* wanted = name.c_str();
  // One prefix is dropped, so "a_x" finds the object "x" and "a_a_x" finds "a_x". The comparison
  // is case-sensitive, and the returned pointer carries no new reference.
  if (std::strncmp(wanted, "a_", 2) == 0) wanted += 2;
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (std::strcmp(o->name, wanted) == 0) return o;
  return nullptr;
}

int VekMolob::countNat(const S_OB* object) {
  if (!object || !object->firstMol || !object->firstMol->firstRes) return 0;
  int n = 0;
  for (const S_AT* a = object->firstMol->firstRes->firstAtom; a; a = a->next) ++n;
  return n;
}

int VekMolob::countNat(const S_ML* molecule) {
  if (!molecule || !molecule->firstRes) return 0;
  int n = 0;
  // The atom chain runs on into the next molecule, so the owner of each atom ends the count.
  for (const S_AT* a = molecule->firstRes->firstAtom; a && a->re && a->re->ml == molecule;
       a = a->next)
    ++n;
  return n;
}

int VekMolob::countNre(const S_OB* object) {
  if (!object) return 0;
  int n = 0;
  for (const S_ML* m = object->firstMol; m; m = m->next)
    for (const S_RE* r = m->firstRes; r; r = r->next) ++n;
  return n;
}

int VekMolob::countNmol(const S_OB* object) {
  if (!object) return 0;
  int n = 0;
  for (const S_ML* m = object->firstMol; m; m = m->next) ++n;
  return n;
}

bool VekMolob::writeBinary(OBinStream* s, int compatibility) const {
  return writeBinary(s, ob, compatibility, 1, 0, nullptr);
}

bool VekMolob::readBinary(IBinStream* s) {
  // The old object is released before reading, so a failed read leaves the handle empty.
  decRef(ob);
  ob = nullptr;
  emptyCaches();
  if (!s) return false;
  int consumed = 0;
  bool read = false;
  int64_t left = s->bytesLeft();
  // The reader takes an int length, so longer streams are clamped to the largest int.
  int avail = left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
  S_OB* object = object_from_bin(avail, s->next, &consumed, nullptr, KF_local, &read);
  if (!read) {
    decRef(object);
    return false;
  }
  s->skip(consumed);
  // This handle is the new record's one owner. A null record also counts as success and leaves the
  // handle empty.
  if (object) object->refCount = 1;
  ob = object;
  return true;
}

KivString VekMolob::print() const {
  if (!ob) return KivString();
  return KivStringRep("%1[nat=%2,nre=%3]").arg(KivString(ob->name)).arg(countNat(ob)).arg(countNre(ob));
}

namespace vekmolob_h {

const VekMolob& mol(const void* p) { return *static_cast<const VekMolob*>(p); }
VekMolob& mol(void* p) { return *static_cast<VekMolob*>(p); }

bool molobFromVariant(VekMolob& m, const KivVariant& v) {
  // Cleared first, so a variant of another type leaves an empty handle and gives false; an object
  // variant with a null pointer gives an empty handle and true.
  m = VekMolob();
  if (v.type() != KV_Molob) return false;
  if (v.molobPtr()) m = *v.molobPtr();
  return true;
}

// The entries are matched by position, so their order must follow the fields of KivForeignType.
const KivForeignType molobTable = {
    []() -> void* { return new VekMolob(); },
    [](const void* p) -> void* { return new VekMolob(mol(p)); },
    [](void* p) { delete static_cast<VekMolob*>(p); },
    [](const void*) { return true; },
    [](const void* p, OBinStream* s) { return mol(p).writeBinary(s, 0); },
    [](void* p, IBinStream* s) { return mol(p).readBinary(s); },
    [](const void* p) { return mol(p).print(); },
    // Objects have no text reader.
    [](void*, const KivString&, KivForeignTextKind) { return false; },
    [](void* p, const KivVariant& v) { return molobFromVariant(mol(p), v); },
    // Two objects always compare equal.
    [](const void*, const void*) { return 0; },
    [](int n) -> KivAbstractVector* { return new KivAbstractGVector<VekMolob>(KV_Molob, n); },
};

// The initializer installs the table during static initialization; the flag exists to trigger that
// call.
const bool registered = KivForeignType::install(KV_Molob, &molobTable);

}  // namespace vekmolob_h

KivVariant::KivVariant(const VekMolob& v) : type_(KV_Molob), qualifier_(0) {
  // The variant gets its own handle to the same record, one more reference rather than a copy of
  // the molecule.
  u_.p = new VekMolob(v);
}

VekMolob KivVariant::toMolob(bool* ok) const {
  VekMolob m;
  bool r = vekmolob_h::molobFromVariant(m, *this);
  if (ok) *ok = r;
  return m;
}

bool KivVariant::copyTo(VekMolob& target) const {
  bool ok = false;
  // The target is replaced even when the result is false; it is then empty.
  target = toMolob(&ok);
  return ok;
}
