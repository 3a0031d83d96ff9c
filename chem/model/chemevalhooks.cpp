// The chemistry table of the evaluator's built-in functions: counts of
// atoms (also by element or pattern), bonds, rings and fragments, per-atom
// answers, rotatable bonds and the weight read from the perceived records, the
// formula (one per fragment) and SMILES text through ChemicalData and a
// reaction's reaction SMILES, and the systematic name.
#include "chem/model/chemevalhooks.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "base/eval/kivevalhooks.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"  // PatternCountScope, ContentKeyPass

namespace chemevalhooks_cpp {

// The patterns read within the open scopes, by text. A pass whose rows
// give texts of their own keeps the first few only.
int scopes = 0;
std::unordered_map<std::string, Chemical> patterns;
const size_t kMostPatterns = 64;
// The entry found last (a column's rows ask for one text row after row):
// compared first, without a key made for the lookup. Entries stay where
// they are until the map is cleared.
const std::pair<const std::string, Chemical>* lastPattern = nullptr;

Chemical patternOf(const KivVariant& fragment) {
  if (scopes == 0 || fragment.type() != KV_String) return fragment.toChemical();
  const KivString& text = fragment.stringRef();
  const char* data = text.data() ? text.data() : "";
  const size_t length = size_t(text.length());
  if (lastPattern && lastPattern->first.size() == length && std::memcmp(lastPattern->first.data(), data, length) == 0)
    return lastPattern->second;
  std::string key(data, length);
  auto found = patterns.find(key);
  if (found != patterns.end()) {
    lastPattern = &*found;
    return found->second;
  }
  Chemical c = fragment.toChemical();
  if (patterns.size() < kMostPatterns) lastPattern = &*patterns.emplace(std::move(key), c).first;
  return c;
}

ChemicalData* body(const void* p) { return static_cast<const Chemical*>(p)->data(); }

// Atom i of the chemical, or null out of range.
const S_KIV_AT* atomOf(const void* p, int i) {
  const ChemicalData* d = body(p);
  return d && i >= 0 && i < d->nAtoms() ? &d->atom(i) : nullptr;
}

void* openChemical(const KivVariant& value) {
  Chemical c = value.toChemical();
  return c.isEmpty() ? nullptr : new Chemical(c);
}

void closeChemical(void* p) { delete static_cast<Chemical*>(p); }

// One formula per fragment, in fragment order, joined by ".".
KivString formula(const void* p) { return body(p) ? body(p)->formula(false, true) : KivString(""); }
// The systematic name: fragment names joined by ";".
KivString iupacName(const void* p) { return body(p) ? body(p)->iupac_name() : KivString(""); }
// Occurrences of the fragment (a chemical, or a SMILES or SMARTS text).
int fragmentCount(const void* p, const KivVariant& fragment) {
  ChemicalData* d = body(p);
  if (!d) return 0;
  Chemical pattern = patternOf(fragment);
  if (pattern.isEmpty()) return 0;
  return d->countFragment(pattern.data(), 0, nullptr, KivBitSet(), false, 0);
}

// The monoisotopic masses of the atoms and their implicit hydrogens.
double weight(const void* p) { return body(p) ? body(p)->weight(false) : 0.0; }

int nFragments(const void* p) { return body(p) ? body(p)->nFragments() : 0; }
int nofAtoms(const void* p) { return body(p) ? body(p)->nAtoms() : 0; }
int nofBonds(const void* p) { return body(p) ? body(p)->nBonds() : 0; }

// Atoms of an element symbol or class, or occurrences of a pattern.
int atomCount(const void* p, const KivString& pattern) {
  return body(p) ? body(p)->atomCount(pattern.c_str()) : 0;
}

int element(const void* p, int i) {
  const S_KIV_AT* a = atomOf(p, i);
  return a ? a->element() : 0;
}

int neighbours(const void* p, int i) {
  const S_KIV_AT* a = atomOf(p, i);
  return a ? a->nNbr : 0;
}

int hydrogens(const void* p, int i, bool all) {
  const S_KIV_AT* a = atomOf(p, i);
  return a ? a->H(all) : 0;
}

int hybridisation(const void* p, int i) {
  const S_KIV_AT* a = atomOf(p, i);
  return a ? a->hyb : 0;
}

// The formal charge in whole units (the record keeps twelfths).
int charge(const void* p, int i) {
  const S_KIV_AT* a = atomOf(p, i);
  return a ? a->common.charge / 12 : 0;
}

// The stereo code of the two chirality bits: 1 left (bit 18) only, 2 right
// (bit 19) only, 3 both (an undefined centre), 0 none.
int stereo(const void* p, int i) {
  const S_KIV_AT* a = atomOf(p, i);
  return a ? int((a->flags & (AT_CHIR_S | AT_CHIR_R)) >> 18) : 0;
}

bool isRotb(const void* p, int k) {
  const ChemicalData* d = body(p);
  return d && k >= 0 && k < d->nBonds() && d->isRotb(&d->bond(k), false);
}

int nofRings(const void* p) { return body(p) ? body(p)->rings.size() : 0; }

int ringSize(const void* p, int r) {
  const ChemicalData* d = body(p);
  return d && r >= 0 && r < d->rings.size() ? d->rings[r].size() : 0;
}

int maxFusedRings(const void* p) { return body(p) ? body(p)->maxFusedRings() : 0; }

KivString smilesOf(const void* p, unsigned mask) {
  const ChemicalData* d = body(p);
  return d ? d->smiles(mask, -1) : KivString();
}

bool reactionSmilesOf(const KivVariant& value, unsigned mask, KivString* out) {
  if (value.type() != KV_Reaction) return false;
  Reaction r = value.toReaction();
  if (r.reactants.isEmpty() && r.products.isEmpty()) return false;
  if (out) *out = r.smiles(mask);
  return true;
}

const KivEvalChemHooks table = {
    openChemical,  closeChemical, weight,      formula,     iupacName, nFragments,
    nofAtoms,      atomCount,     fragmentCount,
    element,       neighbours,    hydrogens,   hybridisation, charge,  stereo,
    nofBonds,      isRotb,        nofRings,    ringSize,      maxFusedRings,
    smilesOf,      reactionSmilesOf,
};

}  // namespace chemevalhooks_cpp

ChemPatternScope::ChemPatternScope() : counts_(new PatternCountScope), keys_(new ContentKeyPass) {
  ++chemevalhooks_cpp::scopes;
}

ChemPatternScope::~ChemPatternScope() {
  delete static_cast<ContentKeyPass*>(keys_);
  // The chemicals go after the states that hold them.
  delete static_cast<PatternCountScope*>(counts_);
  if (--chemevalhooks_cpp::scopes == 0) {
    chemevalhooks_cpp::lastPattern = nullptr;
    chemevalhooks_cpp::patterns.clear();
  }
}

uint64_t chemContentKey(const ChemicalData* c) { return c ? chem_content_key(c) : 0; }

bool chemInstallEvalHooks() {
  installKivEvalChemHooks(&chemevalhooks_cpp::table);
  return true;
}
