// Group normalisation: delocalised charged groups as the modelling engine
// gives them (fractional charges, aromatic bonds outside rings, neutral
// oxygens on ambiguous bonds) rewritten into one valence-bond form with
// whole charges, by a fixed table of pattern and replacement pairs applied
// once each, in order, with exact bond types.
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"  // MT_STRICT_BONDS

namespace normalise_cpp {

// Pattern and replacement of one rule: the same atoms in the same order; a
// "*" in the replacement leaves the matched atom's element and charge.
struct Rule {
  const char* pattern;
  const char* replacement;
};

const Rule kRules[] = {
    {"[C](=[O-/2])=[O-/2]", "C(=O)[O-]"},
    {"[C](~[O;D1;H0;+0])~[O;D1;+0]", "C(=*)*"},
    {"[C](:O):O", "C(=*)*"},
    {"S(=[O-/3])(=[O-/3])=[O-/3]", "S(=O)(=O)[O-]"},
    {"S(=[O;+0])(=[O;+0])=[O;+0]", "S(=*)(=*)*"},
    {"S(:O)(:O):O", "S(=*)(=*)*"},
    {"P(=[O--/3])(=[O--/3])=[O--/3]", "P(=O)([O-])[O-]"},
    {"P(=[O;H0;+0])(=[O;+0])=[O;+0]", "P(=*)(*)*"},
    {"P(:O)(:O):O", "P(=*)(*)*"},
    {"P(=[O-/2])=[O-/2]", "P(=O)[O-]"},
    {"P(=[O;+0])=[O;+0]", "P(=*)*"},
    {"P(:O):O", "P(=*)*"},
    {"S(=[O-/2])(=[O-/2])(=[O-/2])=[O-/2]", "S(=O)([O-])(=O)[O-]"},
    {"S(=[O-/2])=[O-/2]", "S(=O)[O-]"},
    {"S(:O):O", "S(=O)[O-]"},
    // Twice: the second finds nothing left to replace.
    {"[#6;D3](=[#7+/3])(-[#7+/3])-[#7+/3]", "C(=[N+])(N)N"},
    {"[#6;D3](=[#7+/3])(-[#7+/3])-[#7+/3]", "C(=[N+])(N)N"},
    {"[#7;R2;r5;+/2]1:[#6]:[#6]:[#8,#16]:[#6]:1~[N+/2]", "N1C=C*C1=[N+]"},
    {"C(-[N;+/2])-[N+/2]", "C(=[N+])N"},
    {"c(:[n+/2])-[N+/2]", "C(:[N+])N"},
    {"[n;r5;+/2]~a~[n;r5;+/2]", "N-C=[N+]"},
};

// The rules as chemicals, read on first use and kept for the program's life.
const GVector<KivPair<Chemical, Chemical>>& rules() {
  static const GVector<KivPair<Chemical, Chemical>> repl = [] {
    GVector<KivPair<Chemical, Chemical>> r;
    for (const Rule& k : kRules)
      r.append(KivPair<Chemical, Chemical>(Chemical(KivString(k.pattern), nullptr),
                                           Chemical(KivString(k.replacement), nullptr)));
    return r;
  }();
  return repl;
}

const uint32_t kBondAromaticBits = BO_AROMATIC | BO_ARO_IMPLICIT | BO_HALF_ORDER;

bool aromaticBond(const S_BO& b) { return b.type == BT_AROMATIC || (b.flags & BO_AROMATIC); }

}  // namespace normalise_cpp

void ChemicalData::replaceAfterVek() {
  using namespace normalise_cpp;
  const GVector<KivPair<Chemical, Chemical>>& repl = rules();
  int n = nAtoms(), m = nBonds();
  // Kept from structure to structure: every structure read is normalised.
  static thread_local std::vector<uint32_t> atomFlags, bondFlags;
  static thread_local std::vector<uint8_t> bondTypes, atRetyped, keepsAromaticBond;
  atomFlags.resize(static_cast<size_t>(n));
  bondFlags.resize(static_cast<size_t>(m));
  bondTypes.resize(static_cast<size_t>(m));
  for (int i = 0; i < n; ++i) atomFlags[size_t(i)] = atom(i).flags;
  for (int k = 0; k < m; ++k) {
    bondFlags[size_t(k)] = bond(k).flags;
    bondTypes[size_t(k)] = bond(k).type;
  }
  int replaced = 0;
  replaced = replaceExactEach(repl, MT_STRICT_BONDS);

  // The saved words go back, but a bond the rules retyped takes its
  // aromatic bits from its new type, and an atom at such a bond stays
  // aromatic only while it keeps an aromatic bond.
  atRetyped.assign(static_cast<size_t>(n), 0);
  for (int k = 0; k < m; ++k) {
    S_BO& b = bond(k);
    uint32_t saved = bondFlags[size_t(k)];
    bool retyped = b.type != bondTypes[size_t(k)] || ((b.flags ^ saved) & BO_AROMATIC);
    if (!retyped) {
      b.flags = saved;
      continue;
    }
    b.flags = (saved & ~kBondAromaticBits) | (b.flags & BO_AROMATIC);
    if (b.atomA < n) atRetyped[b.atomA] = 1;
    if (b.atomB < n) atRetyped[b.atomB] = 1;
  }
  keepsAromaticBond.assign(static_cast<size_t>(n), 0);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    if (!aromaticBond(b)) continue;
    if (b.atomA < n) keepsAromaticBond[b.atomA] = 1;
    if (b.atomB < n) keepsAromaticBond[b.atomB] = 1;
  }
  for (int i = 0; i < n; ++i) {
    uint32_t f = atomFlags[size_t(i)];
    if (atRetyped[size_t(i)] && !keepsAromaticBond[size_t(i)]) f &= ~AT_AROMATIC;
    atom(i).flags = f;
  }
  if (replaced > 0) calcConnectivity(0);
  assignHyb();
  // The words of a large structure are not held on to.
  if (n > 4096 || m > 4096) {
    std::vector<uint32_t>().swap(atomFlags);
    std::vector<uint32_t>().swap(bondFlags);
    for (std::vector<uint8_t>* v : {&bondTypes, &atRetyped, &keepsAromaticBond}) std::vector<uint8_t>().swap(*v);
  }
}
