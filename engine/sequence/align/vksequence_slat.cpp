// VekSequence::fromSLAT: the sequence of the amino-acid residues of the
// molecules marked in selection slots, with each residue's relative
// accessible area as a surface site. Residues that cannot stand in a
// continuous backbone (missing atoms, alternate copies, chain breaks,
// distorted geometry) are left out with a warning.
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/residuesites.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"

namespace vksequence_slat {

// Backbone atoms of one residue: the first n, c, o and ca.
struct Backbone {
  const S_AT* n = nullptr;
  const S_AT* ca = nullptr;
  const S_AT* c = nullptr;
  const S_AT* o = nullptr;
  bool complete() const { return n && ca && c && o; }
};

bool named(const S_AT* a, const char* name) { return std::strncmp(a->name, name, sizeof a->name) == 0; }

Backbone backboneOf(const S_RE* re) {
  Backbone b;
  for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
    if (!b.n && named(a, "n")) b.n = a;
    else if (!b.c && named(a, "c")) b.c = a;
    else if (!b.o && named(a, "o")) b.o = a;
    else if (!b.ca && named(a, "ca")) b.ca = a;
  }
  return b;
}

void warn(const char* format, const S_RE* a, const S_RE* b = nullptr) {
  if (!settingOn("l_warn")) return;
  // rest() answers from a rotating buffer: keep the first text.
  std::string first = rest(a);
  if (b) wrwarn(format, first.c_str(), rest(b));
  else wrwarn(format, first.c_str());
}

// The residue's area over its type's reference area; 1 when either is not
// usable.
double relativeArea(const S_RE* re) {
  float ref = re->rety ? re->rety->referenceArea : 0;
  if (ref == 0 || re->area < 0) return 1.0;
  return re->area / ref;
}

char letterOf(const S_RE* re) {
  char c = re->rety ? re->rety->code : 'X';
  return c >= 'A' && c <= 'Z' ? c : 'X';
}

// The residues of one molecule in chain order.
void collect(const S_ML* ml, std::string* letters, std::vector<double>* areas) {
  const S_AT* cPrev = nullptr;
  const S_RE* rPrev = nullptr;
  for (const S_RE* re = ml->firstRes; re; re = re->next) {
    if (!re->rety || re->rety->classIndex != 0) {
      cPrev = nullptr;
      continue;
    }
    Backbone b = backboneOf(re);
    if (!b.complete()) {
      warn(" Warning> [340] incomplete residue %s\n", re);
      cPrev = nullptr;
      continue;
    }
    if (cPrev) {
      if (fuatdisq(cPrev, b.c) < 0.01) {
        warn(" Warning> [341] skipping %s (alter residue for %s)\n", re, rPrev);
        continue;
      }
      if (fuatdisq(cPrev, b.n) >= 4.0) {
        warn(" Warning> [342] chain break between %s and %s\n", re, rPrev);
        cPrev = nullptr;
        continue;
      }
    }
    if (fuatdisq(b.n, b.ca) >= 4.0 || fuatdisq(b.ca, b.c) >= 4.0 || fuatdisq(b.c, b.o) >= 4.0) {
      warn(" Warning> [343] distorted residue %s\n", re);
      cPrev = nullptr;
      continue;
    }
    letters->push_back(letterOf(re));
    areas->push_back(relativeArea(re));
    cPrev = b.c;
    rPrev = re;
  }
}

}  // namespace vksequence_slat

bool VekSequence::fromSLAT(Sequence* s, unsigned int mask) {
  if (!s) return false;
  s->setAlphabet(&AlphabetAmino::a());
  std::string letters;
  std::vector<double> areas;
  for (const S_OB* ob = sh ? sh->firstObject : nullptr; ob; ob = ob->next) {
    if (!(ob->selMask & mask)) continue;
    for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & mask) vksequence_slat::collect(ml, &letters, &areas);
  }
  s->codes = s->alphabet->fromString(letters.c_str(), static_cast<int>(letters.size()));
  ASite_Surface* site = new ASite_Surface();
  if (!site->setAccessibility(static_cast<int>(areas.size()), areas.data())) {
    delete site;
    return false;
  }
  return s->addSite(site);
}
