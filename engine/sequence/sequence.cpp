// The Sequence handle, the letter alphabets, the KivVariant constructor and
// typed accessors for sequences, and the foreign-type table of sequences,
// registered at start-up so that variants can hold them.
#include "engine/sequence/sequence.h"

#include <cctype>   // for toupper
#include <cstring>  // for strlen

#include "base/kivabstractvector.h"
#include "base/kivforeign.h"
#include "base/kivvariant.h"

const AlphabetU26 AlphabetU26::a;

NumVector<char> Alphabet::fromString(const char* text, int length) const {
  int n = static_cast<int>(std::strlen(letters_));
  NumVector<char> codes(length > 0 ? length : 0);
  char* out = codes.refData();
  for (int i = 0; i < length; ++i) {
    int c = std::toupper(static_cast<unsigned char>(text[i]));
    const char* hit = c ? static_cast<const char*>(std::memchr(letters_, c, n)) : nullptr;
    if (!hit) return NumVector<char>();
    out[i] = static_cast<char>(hit - letters_);
  }
  return codes;
}

KivString Alphabet::toString(const NumVector<char>& codes) const {
  int n = static_cast<int>(std::strlen(letters_));
  KivString out("");
  for (int i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    out.append(code >= 0 && code < n ? letters_[code] : '?');
  }
  return out;
}

Sequence::Sequence() : alphabet(&AlphabetU26::a) {}

bool Sequence::writeBinary(OBinStream*) const { return false; }

bool Sequence::readBinary(IBinStream*) { return false; }

namespace sequence_h {

const Sequence& seq(const void* p) { return *static_cast<const Sequence*>(p); }
Sequence& seq(void* p) { return *static_cast<Sequence*>(p); }

// Residue codes of a text under the sequence's alphabet; false when the
// alphabet yields none. The codes (null on failure) are stored either way.
bool encode(Sequence& s, const KivString& text) {
  s.residues = s.alphabet->fromString(text.data(), text.length());
  return !s.residues.isNull();
}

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
    [](const void* p) { return seq(p).residues.size() > 0; },
    [](const void* p, OBinStream* s) { return seq(p).writeBinary(s); },
    [](void* p, IBinStream* s) { return seq(p).readBinary(s); },
    [](const void* p) { return seq(p).alphabet->toString(seq(p).residues); },
    [](void* p, const KivString& text, KivForeignTextKind kind) {
      return kind == ForeignSequenceText && encode(seq(p), text);
    },
    [](void* p, const KivVariant& v) { return sequenceFromVariant(seq(p), v); },
    // Two sequences always compare equal.
    [](const void*, const void*) { return 0; },
    [](int n) -> KivAbstractVector* { return new KivAbstractGVector<Sequence>(KV_Sequence, n); },
};

const bool registered = KivForeignType::install(KV_Sequence, &sequenceTable);

}  // namespace sequence_h

KivVariant::KivVariant(const Sequence& v) : type_(KV_Sequence), qualifier_(0) {
  u_.p = new Sequence(v);
}

Sequence KivVariant::toSequence(bool* ok) const {
  Sequence s;
  bool r = sequence_h::sequenceFromVariant(s, *this);
  if (ok) *ok = r;
  return s;
}

bool KivVariant::copyTo(Sequence& target) const {
  bool ok = false;
  target = toSequence(&ok);
  return ok;
}
