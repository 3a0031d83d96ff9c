// ChemEval: the chemical functions of the expression evaluator (masses,
// counts of fragments, stereo centres, rotatable bonds, acceptors, donors,
// atoms and pattern matches of the bound chemical) and the R-group names
// R1, R2 ... that stand for the values of an enumeration.
#include "chem/fingerprints/chemeval.h"

#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"

// The function names, in identifier order.
const char* const ChemEval_funcList[] = {"MolWeight", "Nof_Molecules", "Nof_Chirals", "Nof_RotB",
                                         "Nof_HBA",   "Nof_HBD",       "Nof_Atoms",   "Nof_Frags",
                                         nullptr};

namespace chemeval_cpp {

KivStringVector chemFunctionNames(const char* const* names) {
  KivStringVector v;
  v.copyFromList(names);
  return v;
}

// The n of a name "R" n: digits only (a sign would reach the list's
// identifiers), not 0, small enough that 200 + n stays an own identifier;
// 0 for every other name.
int rgroupNumber(const KivString& name) {
  const char* s = name.c_str();
  if (!s || s[0] != 'R' || !s[1]) return 0;
  long n = 0;
  for (const char* p = s + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (*p - '0');
    if (n >= KivEval::BuiltinBase) return -1;
  }
  return int(n);
}

// The bound chemical passed as the implicit argument of a bare name is no
// argument of the caller's.
bool isImplicit(const KivVariantVector& args, const ChemicalData* chemical) {
  if (args.size() != 1 || args[0].type() != KV_Chemical) return false;
  const Chemical* c = args[0].chemicalPtr();
  return c && c->data() == chemical;
}

// The chemical a count reads: a lone Chemical argument (the bound one of
// a bare name, or another such as an R-group value, as the registry's
// functions of these names read it), else the bound chemical.
ChemicalData* subjectOf(const KivVariantVector& args, ChemicalData* bound) {
  if (args.size() != 1 || args[0].type() != KV_Chemical) return bound;
  const Chemical* c = args[0].chemicalPtr();
  return c ? c->data() : nullptr;
}

// A lone argument that is no chemical is the stereo code to count.
int countChirals(const ChemicalData& c, const KivVariantVector& args) {
  bool byCode = args.size() == 1 && args[0].type() != KV_Chemical;
  int code = byCode ? int(args[0].toInt()) : 0;
  int n = 0;
  for (int i = 0; i < c.nAtoms(); ++i) {
    int s = AtomChemEval::stereoCode(c.atom(i));
    if (byCode ? s == code : s != 0) ++n;
  }
  return n;
}

double countRotatable(const ChemicalData& c) {
  int n = 0;
  for (int k = 0; k < c.nBonds(); ++k)
    if (c.isRotb(&c.bond(k), false)) ++n;
  return double(n);
}

int sumAcceptorPairs(const ChemicalData& c) {
  int n = 0;
  for (int i = 0; i < c.nAtoms(); ++i) n += AtomChemEval::acceptorPairs(c.atom(i));
  return n;
}

int sumDonorHydrogens(const ChemicalData& c) {
  int n = 0;
  for (int i = 0; i < c.nAtoms(); ++i) n += AtomChemEval::donorHydrogens(c.atom(i));
  return n;
}

// Non-overlapping occurrences of the SMARTS text; the matched atoms keep
// the hit mark. A text that does not read matches nothing.
KivVariant countFragments(ChemicalData* c, const KivVariantVector& args) {
  if (args.size() != 1 || isImplicit(args, c)) return KivVariant();
  if (!c) return KivVariant(0);
  Chemical pattern;
  if (!pattern.fromSmarts(args[0].toString(), nullptr, 0) || pattern.isNull()) return KivVariant(0);
  return KivVariant(c->match(AT_MARKED, pattern.data(), MT_COUNT_ALL, nullptr, nullptr));
}

}  // namespace chemeval_cpp

using namespace chemeval_cpp;

KivStringVector ChemEval::funcList = chemFunctionNames(ChemEval_funcList);

// The registry knows several of these names too (MolWeight, Nof_Chirals
// ...): this evaluator's own, and a model's in VkChemEval, come first.
ChemEval::ChemEval() : KivEval(FoldFlag | OwnNamesFirst) {}

ChemEval::ChemEval(int flagWord) : KivEval(flagWord | OwnNamesFirst) {}

ChemEval::~ChemEval() {}

KivVariant ChemEval::defaultArgument() const {
  if (!chemical) return KivVariant(Chemical());
  ++chemical->refCount;  // the handle's own reference
  return KivVariant(Chemical(chemical));
}

KivStringVector ChemEval::supportedFunctions() const {
  KivStringVector names = funcList;
  for (int k = 1; k <= rgroups.size(); ++k) names.append(KivString("R") + itoa(k));
  return names;
}

KivVariant ChemEval::funcI(int index, const KivVariantVector& args) const {
  // Nothing is bound while a parse runs: no call may fold to a constant.
  if (flags & ParsingFlag) return KivVariant();
  if (index > RGroupBase) {
    int k = index - RGroupBase - 1;
    return k < rgroups.size() ? KivVariant(rgroups[k]) : KivVariant();
  }
  ChemicalData* c = index == NofFrags ? chemical : subjectOf(args, chemical);
  switch (index) {
    case MolWeight: return KivVariant(c ? c->weight(false) : 0.0);
    case NofMolecules: return KivVariant(c ? c->nFragments() : 0);
    case NofChirals: return KivVariant(c ? countChirals(*c, args) : 0);
    case NofRotB: return KivVariant(c ? countRotatable(*c) : 0.0);
    case NofHBA: return KivVariant(c ? sumAcceptorPairs(*c) : 0);
    case NofHBD: return KivVariant(c ? sumDonorHydrogens(*c) : 0);
    case NofAtoms: return KivVariant(c ? c->nAtoms() : 0);
    case NofFrags: return countFragments(chemical, args);
    default: return KivEval::funcI(index, args);
  }
}

int ChemEval::funcHash(const KivString& name, int, KivVariantType& type) {
  int n = rgroupNumber(name);
  if (n < 0) return IndexTooLarge;
  if (n > 0) {
    type = KV_Chemical;
    return RGroupBase + n;
  }
  for (int i = 0; i < funcList.size(); ++i)
    if (name == funcList[i]) return i;
  return UnknownName;
}

KivVariant ChemEval::evalChemical(ChemicalData* c) {
  chemical = c;
  return eval();
}
