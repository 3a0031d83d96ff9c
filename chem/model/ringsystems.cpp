// Ring-system chemicals: the ring systems of a structure as chemicals of
// their own (also the distinct ones of a list), the replacement of a set of
// atoms by one placeholder atom that records what it stands for, and the
// acyclic skeleton used by common-substructure searches, in which every ring
// system of small rings and every carboxyl and nitro group is one
// placeholder.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/chemdata.h"

namespace ringsystems_cpp {

// The groups collapsed after the rings, in this order (carboxyl, nitro);
// null-terminated. The bond to the first oxygen sits inside the branch: the
// SMARTS reader takes no bond before "(".
const char* const sm[] = {"C(~[O;D1])~[O;D1]", "N(~[O;D1])~[O;D1]", nullptr};

// The SMILES writer's flags for a placeholder's text: unique order, so that
// two parts with one text list corresponding atoms at the same positions of
// the label list; labels; any atom written as such with smilesOption.
const unsigned kPartSmiles = 2 | 64;
const unsigned kPartSmilesAnyAtom = 2 | 64 | 8;

const int kMaxCollapsedRingSize = 8;

bool inRing(const S_KIV_AT& a) { return a.ringSizes != 0; }

int heavyDegree(const S_KIV_AT& a) {
  int n = 0;
  for (int k = 0; k < a.nNbr; ++k)
    if (a.nbr[k]->element() != EL_H) ++n;
  return n;
}

// Clears mark on the one- and two-atom substituents of rings: a chain atom
// with one neighbour in a ring, and a chain atom between a ring atom and a
// terminal atom together with that terminal atom.
void unmarkShortSubstituents(ChemicalData& c, uint32_t mark) {
  for (int i = 0, n = c.nAtoms(); i < n; ++i) {
    S_KIV_AT& a = c.atom(i);
    if (inRing(a)) continue;
    if (a.nNbr == 1 && inRing(*a.nbr[0])) {
      a.flags &= ~mark;
    } else if (a.nNbr == 2) {
      S_KIV_AT* ring = a.nbr[0];
      S_KIV_AT* end = a.nbr[1];
      if (!inRing(*ring)) std::swap(ring, end);
      if (inRing(*ring) && !inRing(*end) && heavyDegree(*end) == 1) {
        a.flags &= ~mark;
        end->flags &= ~mark;
      }
    }
  }
}

void clearAtomBits(ChemicalData& c, uint32_t bits) {
  for (int i = 0, n = c.nAtoms(); i < n; ++i) c.atom(i).flags &= ~bits;
}

}  // namespace ringsystems_cpp

GVector<Chemical> ChemicalData::getRingSystemChemical() {
  GVector<Chemical> out;
  if (rings.isEmpty()) return out;
  for (int k = 0, m = nBonds(); k < m; ++k) {
    S_BO& b = bond(k);
    b.flags &= ~BO_RING_PICK;
    if (b.inRing) b.flags |= BO_RING_PICK;
  }
  Chemical ringBonds = bselection(BO_RING_PICK, true, false);
  if (ringBonds.isNull()) return out;
  return ringBonds->splitFragments(true);
}

GVector<Chemical> ChemicalData::getRingSystemChemical(const GVector<Chemical>& list) {
  GVector<Chemical> all;
  for (int i = 0; i < list.size(); ++i)
    if (!list[i].isNull()) all.append(list[i]->getRingSystemChemical());
  std::vector<std::pair<std::string, int>> keyed;
  for (int i = 0; i < all.size(); ++i) {
    KivString s = all[i]->smiles(6, -1);
    keyed.emplace_back(std::string(s.c_str(), size_t(s.length())), i);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
                     return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
                   });
  GVector<Chemical> out;
  for (size_t k = 0; k < keyed.size(); ++k)
    if (k == 0 || keyed[k].first != keyed[k - 1].first) out.append(all[keyed[k].second]);
  return out;
}

void ChemicalData::replaceSelection(uint32_t mask, int element, bool smilesOption) {
  using namespace ringsystems_cpp;
  const int n = nAtoms();
  if (n == 0 || mask == 0) return;
  // The border: attachment marks inside, the marked bit on the outside
  // neighbours, which are bonded to the placeholder.
  clearAtomBits(*this, AT_MARK9);
  NumVector<int> inner, outer;
  findAPO(mask, &inner, &outer);
  for (int i = 0; i < inner.size(); ++i) atom(inner[i]).flags |= AT_APO;
  for (int i = 0; i < outer.size(); ++i) atom(outer[i]).flags |= AT_MARKED;

  // The text of the part: its SMILES without charges and query fields, a
  // NUL, and the labels of its atoms in the order of the SMILES.
  Chemical part = aselection(mask | AT_MARK9, true, false, false, 0);
  if (part.isNull() || part->nAtoms() == 0) return;
  for (int i = 0; i < part->nAtoms(); ++i) {
    S_KIV_AT_COMMON& q = part->atom(i).common;
    q.charge = 0;
    q.subst = 0;
    q.connect = 0;
    q.hCount = 0;
    q.valence = 0;
    q.ringCount = 0;
    q.ringSize = 0;
    q.ringQuery = 0;
    q.hybQuery = 0;
    q.aroQuery = 0;
    q.negate = 0;
    q.rgroupNum = 0;
  }
  // A placeholder inside the part gives the labels it stands for, so that
  // the list holds atom numbers only, comma-separated.
  for (int i = 0; i < part->nAtoms(); ++i) {
    KivString& t = part->atom(i).text;
    const char* nul = static_cast<const char*>(std::memchr(t.c_str(), 0, size_t(t.length())));
    if (nul) t = KivString(nul + 1, int(t.c_str() + t.length() - nul - 1));
  }
  KivString text = part->smiles(smilesOption ? kPartSmilesAnyAtom : kPartSmiles, -1);
  text.append('\0');
  text += part->labelList;

  // Everything but the part stays.
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    if ((a.flags & mask) == mask) a.flags &= ~mask;
    else a.flags |= mask;
  }
  aselection(mask, false, false, true, 0);

  S_KIV_AT placeholder;
  placeholder.common.element = int16_t(element);
  placeholder.text = text;
  addAtom(placeholder);
  const int p = nAtoms() - 1;
  for (int i = 0; i < p; ++i)
    if (atom(i).flags & AT_MARKED) addBond(S_BO(i, p, BT_SINGLE));
  processChemical_new(true);
}

void ChemicalData::removeRings(bool stripSubstituents) {
  using namespace ringsystems_cpp;
  if (nAtoms() == 0) return;
  for (int i = 0, n = nAtoms(); i < n; ++i) {
    S_KIV_AT& a = atom(i);
    a.text = KivString(std::to_string(i).c_str());
    a.flags |= AT_VISITED;
  }
  if (stripSubstituents) unmarkShortSubstituents(*this, AT_VISITED);
  aselection(AT_VISITED, true, false, true, 0);

  // Ring systems one at a time: each collapse changes the rings.
  for (;;) {
    GVector<KivBitSet> systems = getRingSystem(kMaxCollapsedRingSize, false);
    if (systems.isEmpty()) break;
    clearAtomBits(*this, AT_MARKED | AT_VISITED);
    const KivBitSet& first = systems[0];
    for (int i = -1; first.nextSetBit(&i);)
      if (i < nAtoms()) atom(i).flags |= AT_VISITED;
    replaceSelection(AT_VISITED, EL_R1, false);
  }

  for (int g = 0; sm[g]; ++g) {
    Chemical pattern;
    if (!pattern.fromSmarts(KivString(sm[g]), nullptr, 0)) continue;
    for (;;) {
      clearAtomBits(*this, AT_MARKED | AT_VISITED);
      if (match(AT_VISITED, pattern.data(), 2, nullptr, nullptr) == 0) break;
      replaceSelection(AT_VISITED, EL_R1, false);
    }
  }
}
