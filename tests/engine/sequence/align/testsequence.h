// Helpers of the sequence tests: sequences from letters, their letters and
// sites as texts, sites over given ranges, and a site's points and gap
// flags as a compact text.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ALIGN_TESTSEQUENCE_H
#define VKB_TESTS_ENGINE_SEQUENCE_ALIGN_TESTSEQUENCE_H

#include <string>

#include "base/values/kivstring.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"

namespace testsequence {

inline std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// A sequence of the letters under the alphabet (generic by default).
inline Sequence sequenceOf(const char* letters, const Alphabet* a = &AlphabetU26::a()) {
  Sequence s;
  s.setAlphabet(a);
  s.fromString(KivString(letters));
  return s;
}

inline std::string lettersOf(const Sequence& s) { return str(s.alphabet->toString(s.codes)); }

// A new site of the class of the kind over from..to (one point when
// equal), reference count 0.
inline ASite* siteOver(int from, int to, int kind = ASite::Plain) {
  ASite* site = kind == ASite::Domain ? new ASite_Domain() : new ASite(kind);
  site->addSwissSiteRange(from, to, false, false);
  return site;
}

// The range text of site i counted from 1, "-" for a missing site.
inline std::string rangeOf(const Sequence& s, int i) {
  if (i >= s.sites.size() || !s.sites[i]) return "-";
  return str(s.sites[i]->toString(1));
}

}  // namespace testsequence

#endif
