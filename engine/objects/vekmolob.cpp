// The VekMolob handle, the KivVariant constructor and typed accessors for
// molecular objects, and the foreign-type table of objects, registered at
// start-up so that variants can hold them.
#include "engine/objects/vekmolob.h"

#include "base/kivabstractvector.h"
#include "base/kivforeign.h"
#include "base/kivstringrep.h"
#include "base/kivvariant.h"

// Shares one counted VekMolobRecord among handles and lets variants carry such handles.
// Constructors and assignment raise refCount, and release lowers it and deletes the record at
// zero. The table of functions installed under KV_Molob gives the variant code its way to create,
// copy, print and convert handles.
VekMolob::VekMolob(VekMolobRecord* obj) : obj_(obj), cached_{nullptr, nullptr} {
  if (obj_) ++obj_->refCount;
}

// The copy shares the record but starts with an empty cache, because each destructor destroys its
// own cached Chemicals.
VekMolob::VekMolob(const VekMolob& o) : obj_(o.obj_), cached_{nullptr, nullptr} {
  if (obj_) ++obj_->refCount;
}

VekMolob& VekMolob::operator=(const VekMolob& o) {
  if (obj_ == o.obj_) return *this;
  VekMolobRecord* p = o.obj_;
  // The new record is counted before the old one is released, so it survives if that release drops
  // another handle to it.
  if (p) ++p->refCount;
  release();
  obj_ = p;
  return *this;
}

VekMolob::~VekMolob() {
  release();
  const KivForeignType* chem = KivForeignType::find(KV_Chemical);
  for (Chemical*& c : cached_) {
    if (c && chem) chem->destroy(c);
    c = nullptr;
  }
}

void VekMolob::release() {
  if (obj_ && --obj_->refCount == 0) delete obj_;
  // Clearing the pointer makes a second release harmless.
  obj_ = nullptr;
}

bool VekMolob::writeBinary(OBinStream*, int) const { return false; }

bool VekMolob::readBinary(IBinStream*) { return false; }

KivString VekMolob::print() const {
  if (!obj_) return KivString();
  // A record named abc with 20 atoms and 3 residues prints as abc[nat=20,nre=3].
  return KivStringRep("%1[nat=%2,nre=%3]").arg(obj_->name).arg(obj_->nAtoms).arg(obj_->nResidues);
}

namespace vekmolob_h {

const VekMolob& mol(const void* p) { return *static_cast<const VekMolob*>(p); }
VekMolob& mol(void* p) { return *static_cast<VekMolob*>(p); }

bool molobFromVariant(VekMolob& m, const KivVariant& v) {
  // The target is emptied first, so a variant of another type leaves an empty handle. A molob
  // variant with a null pointer still succeeds.
  m = VekMolob();
  if (v.type() != KV_Molob) return false;
  if (v.molobPtr()) m = *v.molobPtr();
  return true;
}

// The entries are matched by position, so their order must follow the members of KivForeignType.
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

// The initialiser runs the installation at start-up; molobTable has to stand above it to be
// initialised first.
const bool registered = KivForeignType::install(KV_Molob, &molobTable);

}  // namespace vekmolob_h

KivVariant::KivVariant(const VekMolob& v) : type_(KV_Molob), qualifier_(0) {
  // The variant gets its own heap handle, while the record stays shared.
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
  // The target is overwritten even on failure, then with an empty handle.
  target = toMolob(&ok);
  return ok;
}
