// The root classes of the support namespace (Root, Named, Savable), its
// error classes and the check guard.
#include "sql/client/vkcommon.h"

namespace Virova_ri {

NeverCall::NeverCall(unsigned short code)
    : KivError(code, KivString("Function must be never called"), KivString()) {}

NotImplemented::NotImplemented(unsigned short code)
    : KivError(code, KivString("Not implemented"), KivString()) {}

Root::~Root() {}

void Root::qc() const {}

void Root::print() const {}

Root* Root::clone() const { throw NotImplemented(4621); }

bool Root::equiv(const Root&, Equiv&) const { throw NotImplemented(4891); }

bool Root::equivPtr(const Root* a, const Root* b, Equiv& eq) {
  if (!a) return !b;
  if (!b) return false;
  auto known = eq.pairs.find(a);
  if (known != eq.pairs.end() && known.value()) return known.value() == b;
  if (eq.rightObjects.contains(b)) return false;
  // The pair stands while a is compared, so a cycle back to a ends at the
  // lookup above.
  eq.insert(a, b);
  if (a->equiv(*b, eq)) return true;
  eq.remove(a, b);
  return false;
}

// A token as it is, anything else as a double-quoted literal.
static KivString shownName(const KivString& name) {
  return isToken(name) ? name : name.dressed();
}

Named::Named(const KivString& n, bool allowEmpty) : name(n) {
  if (!printable(name, allowEmpty))
    throw KivError(4125, KivString("Non-printable name ") + shownName(name), KivString());
}

void Named::print() const {
  Root::print();
  wrOut(shownName(name));
}

bool Named::equiv(const Root& other, Equiv&) const {
  // Compared as texts: a null name reads as the empty one.
  return name.equals(static_cast<const Named&>(other).name);
}

Savable::Savable(bool temporary, unsigned id)
    : dbId(id), status(id ? Saved : (temporary ? Temporary : Created)), oldStatus(NoOldStatus) {}

void Savable::qc() const {}

void Savable::setGlobalChanged() {}

void Savable::setPermanent() {
  if (status == Temporary) setCreated();
}

void Savable::setDbId(unsigned id) { dbId = id; }

void Savable::setSaved() {
  if (status != Temporary) status = Saved;
}

void Savable::setCreated() {
  setGlobalChanged();
  status = Created;
}

void Savable::setChanged() {
  setGlobalChanged();
  if (status == Changed || status == Saved) status = Changed;
}

void Savable::status2oldStatus() { oldStatus = status; }

void Savable::clearOldStatus() { oldStatus = NoOldStatus; }

void Savable::oldStatus2status() {
  if (oldStatus == NoOldStatus) return;
  status = oldStatus;
  oldStatus = NoOldStatus;
  // An object that is to be inserted again has no row in the database.
  if (status == Temporary || status == Created) dbId = 0;
}

Qc::Qc(bool, bool ok) {
  if (!ok) throw KivError(4124, KivString("QC failed"), KivString());
}

}  // namespace Virova_ri
