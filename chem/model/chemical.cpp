// The Chemical and Reaction handles, the KivVariant constructors and typed
// accessors for them, and their foreign-type tables, registered at start-up
// so that every program using these classes lets variants hold them.
#include "chem/model/chemical.h"

#include <climits>  // for INT_MAX

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivforeign.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemevalhooks.h"

// ---- Chemical ----

Chemical::Chemical(FastArray<S_KIV_AT>* atoms, FastArray<S_BO>* bonds,
                   const GVector<S_CHEM_PROP>& props, Array<S_ALS>* lists, int dim, bool chiral)
    : d_(new ChemicalData(atoms, bonds, props, lists, dim, chiral)) {}

Chemical::Chemical(const Chemical& o) : d_(o.d_) {
  if (d_) ++d_->refCount;
}

Chemical& Chemical::operator=(const Chemical& o) {
  if (d_ == o.d_) return *this;
  ChemicalData* p = o.d_;
  if (p) ++p->refCount;
  release();
  d_ = p;
  return *this;
}

Chemical::~Chemical() { release(); }

void Chemical::release() {
  if (d_ && --d_->refCount <= 0) delete d_;
  d_ = nullptr;
}

Chemical Chemical::makeCopy() const { return d_ ? Chemical(new ChemicalData(*d_)) : Chemical(); }

void Chemical::detach() {
  if (!d_ || d_->refCount <= 1) return;
  // Copied before the reference is dropped: a failed copy leaves the
  // handle on the shared body.
  ChemicalData* own = new ChemicalData(*d_);
  --d_->refCount;
  d_ = own;
}

KivString Chemical::usmiles() const { return d_ ? d_->smiles(0, -1) : KivString(); }

// ---- foreign-type tables ----

namespace chemical_h {

// The bytes a packet reader may look at: from the position to the end of
// the stream's range, limited to what an int counts.
int packetLimit(const IBinStream* s) {
  int64_t left = s->bytesLeft();
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Moves the stream past a packet of used bytes; 0 or too many fail.
bool skipPacket(IBinStream* s, int used) {
  return used > 0 && s->skip(used);
}

// The text of a String or Regexp value, as the chemical readers see it.
KivString valueText(const KivVariant& v) {
  if (v.type() == KV_String) return v.stringRef();
  const KivRegex* r = v.regexPtr();
  return r ? r->pattern() : KivString();
}

bool chemicalFromVariant(Chemical& c, const KivVariant& v) {
  c = Chemical();
  switch (v.type()) {
    case KV_String:
    case KV_Regexp: {
      KivString text = valueText(v);
      unsigned char first = static_cast<unsigned char>(text[0]);
      if (text.length() > 0 && first >= 1 && first <= 8)
        return c.from_bin_packet(text.data(), text.length(), 0, 0) > 0;
      if (text.index('\n') < 0) return c.fromSmarts(text, nullptr, 0);
      return c.fromMol(text, nullptr);
    }
    case KV_Chemical:
      if (v.chemicalPtr()) c = *v.chemicalPtr();
      return true;
    case KV_Reaction:
      if (v.reactionPtr()) c = v.reactionPtr()->toChemical(S_BO::defBondLength_);
      return true;
    default:
      return false;
  }
}

bool reactionFromVariant(Reaction& r, const KivVariant& v) {
  r = Reaction();
  switch (v.type()) {
    case KV_Chemical:
      return v.chemicalPtr() && r.fromChemical(*v.chemicalPtr(), nullptr);
    case KV_Reaction:
      if (v.reactionPtr()) r = *v.reactionPtr();
      return true;
    case KV_String: {
      const KivString& text = v.stringRef();
      if (text.startsWith("$RXN") && text.index('\n') >= 0) return r.fromRXN(text);
      return r.fromSmiles(text, nullptr, false);
    }
    default:
      return false;
  }
}

const Chemical& chem(const void* p) { return *static_cast<const Chemical*>(p); }
Chemical& chem(void* p) { return *static_cast<Chemical*>(p); }
const Reaction& reac(const void* p) { return *static_cast<const Reaction*>(p); }
Reaction& reac(void* p) { return *static_cast<Reaction*>(p); }

bool writeBytes(OBinStream* s, const KivString& bytes) {
  return s->writeBytes(bytes.length(), bytes.data());
}

const KivForeignType chemicalTable = {
    []() -> void* { return new Chemical(); },
    [](const void* p) -> void* { return new Chemical(chem(p)); },
    [](void* p) { delete static_cast<Chemical*>(p); },
    [](const void* p) { return chem(p).data() != nullptr; },
    // A chemical the packet cannot hold has no packet: the write fails.
    [](const void* p, OBinStream* s) {
      KivString packet = chem(p).asBinString(false);
      return !packet.isNull() && writeBytes(s, packet);
    },
    [](void* p, IBinStream* s) {
      return skipPacket(s, chem(p).from_bin_packet(s->next, packetLimit(s), 0, 0));
    },
    [](const void* p) {
      const ChemicalData* d = chem(p).data();
      return d ? d->smiles(6, -1) : KivString();
    },
    [](void* p, const KivString& text, KivForeignTextKind kind) {
      Chemical& c = chem(p);
      switch (kind) {
        case ForeignSmarts: return c.fromSmarts(text, nullptr, 0);
        case ForeignMolfile: return c.fromMol(text, nullptr);
        // The packet lies in the text: its reader is held to the text's bytes.
        case ForeignChemPacket: return c.from_bin_packet(text.data(), text.length(), 0, 0) > 0;
        default: return false;
      }
    },
    [](void* p, const KivVariant& v) { return chemicalFromVariant(chem(p), v); },
    [](const void* a, const void* b) { return chem(a).usmiles().compare(chem(b).usmiles()); },
    [](int n) -> KivAbstractVector* { return new KivAbstractGVector<Chemical>(KV_Chemical, n); },
};

const KivForeignType reactionTable = {
    []() -> void* { return new Reaction(); },
    [](const void* p) -> void* { return new Reaction(reac(p)); },
    [](void* p) { delete static_cast<Reaction*>(p); },
    [](const void*) { return true; },
    // A reaction whose components have no packet has none: the write fails.
    [](const void* p, OBinStream* s) {
      KivString packet = reac(p).asBinString(false);
      return !packet.isNull() && writeBytes(s, packet);
    },
    [](void* p, IBinStream* s) {
      // Held to the bytes left, so that a packet cut short cannot be read
      // past the end of the range.
      return skipPacket(s, reac(p).from_bin_packet(s->next, packetLimit(s)));
    },
    [](const void* p) { return reac(p).smiles(0); },
    [](void* p, const KivString& text, KivForeignTextKind kind) {
      Reaction& r = reac(p);
      switch (kind) {
        case ForeignRxn: return r.fromRXN(text);
        case ForeignReactionSmiles: return r.fromSmiles(text, nullptr, false);
        default: return false;
      }
    },
    [](void* p, const KivVariant& v) { return reactionFromVariant(reac(p), v); },
    // Two reactions always compare equal.
    [](const void*, const void*) { return 0; },
    [](int n) -> KivAbstractVector* { return new KivAbstractGVector<Reaction>(KV_Reaction, n); },
};

// The evaluator's chemistry table comes with the types: every program that
// holds chemicals in variants also lets its expressions read them.
const bool registered = KivForeignType::install(KV_Chemical, &chemicalTable) &&
                        KivForeignType::install(KV_Reaction, &reactionTable) &&
                        chemInstallEvalHooks();

}  // namespace chemical_h

// ---- KivVariant members for chemicals and reactions ----

KivVariant::KivVariant(const Chemical& v) : type_(KV_Chemical), qualifier_(0) {
  u_.p = new Chemical(v);
}

KivVariant::KivVariant(const Reaction& v) : type_(KV_Reaction), qualifier_(0) {
  u_.p = new Reaction(v);
}

Chemical KivVariant::toChemical(bool* ok) const {
  Chemical c;
  bool r = chemical_h::chemicalFromVariant(c, *this);
  if (ok) *ok = r;
  return c;
}

Reaction KivVariant::toReaction(bool* ok) const {
  Reaction out;
  bool r = chemical_h::reactionFromVariant(out, *this);
  if (ok) *ok = r;
  return out;
}

bool KivVariant::copyTo(Chemical& target) const {
  bool ok = false;
  target = toChemical(&ok);
  return ok;
}

bool KivVariant::copyTo(Reaction& target) const {
  bool ok = false;
  target = toReaction(&ok);
  return ok;
}
