// Sequences as values of other layers: the KivVariant constructor and typed
// accessors for Sequence, the foreign-type table through which variants
// create, copy, compare, print and store sequences, and the sequence table
// of the evaluator's built-ins (NofSites). installSequenceTypes installs
// both; a static initialiser of this file does so in every program that
// links it, and start-up code calls it so that no program depends on the
// linker keeping this file.
#include "engine/sequence/align/sequence_variant.h"

#include "base/eval/kivevalhooks.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivforeign.h"
#include "base/values/kivvariant.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"

namespace sequence_variant_cpp {

const Sequence& seq(const void* p) { return *static_cast<const Sequence*>(p); }
Sequence& seq(void* p) { return *static_cast<Sequence*>(p); }

// The codes of a text under the sequence's alphabet; false when the
// alphabet yields none. The codes are stored either way.
bool encode(Sequence& s, const KivString& text) { return s.fromString(text); }

bool sequenceFromVariant(Sequence& s, const KivVariant& v) {
  s = Sequence();
  switch (v.type()) {
    case KV_String: return encode(s, v.stringRef());
    case KV_Sequence:
      if (v.sequencePtr()) s = *v.sequencePtr();
      return true;
    default: return false;
  }
}

const KivForeignType sequenceTable = {
    []() -> void* { return new Sequence(); },
    [](const void* p) -> void* { return new Sequence(seq(p)); },
    [](void* p) { delete static_cast<Sequence*>(p); },
    [](const void* p) { return seq(p).length() > 0; },
    [](const void* p, OBinStream* s) { return seq(p).writeBinary(s); },
    [](void* p, IBinStream* s) { return seq(p).readBinary(s); },
    [](const void* p) { return seq(p).alphabet->toString(seq(p).codes); },
    [](void* p, const KivString& text, KivForeignTextKind kind) {
      return kind == ForeignSequenceText && encode(seq(p), text);
    },
    [](void* p, const KivVariant& v) { return sequenceFromVariant(seq(p), v); },
    // Two sequences always compare equal as values.
    [](const void*, const void*) { return 0; },
    [](int n) -> KivAbstractVector* { return new KivAbstractGVector<Sequence>(KV_Sequence, n); },
};

int nofSites(const KivVariant& value, const KivString& selection) {
  return value.toSequence().filterSites(selection).weight();
}

const KivEvalSequenceHooks evalHooks = {nofSites};

const bool installedAtLoad = installSequenceTypes();

}  // namespace sequence_variant_cpp

using namespace sequence_variant_cpp;

bool installSequenceTypes() {
  installKivEvalSequenceHooks(&evalHooks);
  return KivForeignType::install(KV_Sequence, &sequenceTable);
}

KivVariant::KivVariant(const Sequence& v) : type_(KV_Sequence), qualifier_(0) {
  u_.p = new Sequence(v);
}

Sequence KivVariant::toSequence(bool* ok) const {
  Sequence s;
  bool r = sequenceFromVariant(s, *this);
  if (ok) *ok = r;
  return s;
}

bool KivVariant::copyTo(Sequence& target) const {
  bool ok = false;
  target = toSequence(&ok);
  return ok;
}
