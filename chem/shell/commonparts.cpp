// The common parts of an array of chemicals: reduced member by member (a
// member found whole in a candidate leaves its image, a candidate found
// whole in a member stays, else the common edge substructure's pieces),
// then numbered R-group atoms where any member carries further atoms.
#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/shell/saltnorm.h"

namespace commonparts_cpp {

// Heavy mode: an attachment atom at the end of the part becomes the
// R-group atom itself.
const int kHeavyMode = 2;

void clearMarks(ChemicalData* c, uint32_t atomBits, uint32_t bondBits) {
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~atomBits;
  for (int b = 0; b < c->nBonds(); b++) c->bond(b).flags &= ~bondBits;
}

GVector<Chemical> oneNull() {
  GVector<Chemical> out;
  out.append(Chemical());
  return out;
}

// The candidates that candidate c and member x share.
void reduce(ChemicalData* c, ChemicalData* x, int mode, int minSize, int timeLimit, GVector<Chemical>* next) {
  clearMarks(c, AT_MARKED, 0);
  if (c->match(AT_MARKED, x, 2, nullptr, nullptr) >= 1) {
    next->append(c->aselection(AT_MARKED, true, true, false, 0));
    return;
  }
  if (x->match(AT_MARKED, c, 2, nullptr, nullptr) >= 1) {
    next->append(Chemical(new ChemicalData(*c)));
    return;
  }
  GVector<Chemical> pieces;
  c->MCES(x, &pieces, nullptr, nullptr, true, mode, false, nullptr, minSize, timeLimit);
  for (int k = 0; k < pieces.size(); k++)
    if (!pieces[k].isNull() && pieces[k]->nAtoms() > 0) next->append(pieces[k]);
}

// AT_APO on each atom of part m whose image in member x has a bond that
// leaves the image.
void markAttachments(ChemicalData* m, ChemicalData* x) {
  clearMarks(x, AT_MARKED, BO_MARKED);
  NumVector<int> target, pattern;
  if (x->match(AT_MARKED, m, 2, &target, &pattern) < 1) return;
  NumVector<int> ends;
  x->findAPOByBond(AT_MARKED, ends);
  for (int e = 0; e < ends.size(); e++)
    for (int k = 0; k < target.size() && k < pattern.size(); k++)
      if (target[k] == ends[e]) {
        if (pattern[k] >= 0 && pattern[k] < m->nAtoms()) m->atom(pattern[k]).flags |= AT_APO;
        break;
      }
}

// Bonds of atom i, counted on the bond list: a copy's perceived
// neighbour lists may not be there yet.
int bondCount(const ChemicalData* m, int i) {
  int n = 0;
  for (int b = 0; b < m->nBonds(); b++) n += (m->bond(b).atomA == i || m->bond(b).atomB == i) ? 1 : 0;
  return n;
}

// R1, R2, ... on the marked atoms in atom order: a new atom bonded to each,
// or in heavy mode an end atom itself. The codes after R19 belong to other
// pseudo-elements: attachment atoms past the 19th keep their mark and get
// no label.
void addRGroups(ChemicalData* m, int mode) {
  const int n = m->nAtoms();
  int code = EL_R1;
  for (int i = 0; i < n; i++) {
    if (!(m->atom(i).flags & AT_APO)) continue;
    if (code > EL_R19) continue;
    m->atom(i).flags &= ~AT_APO;
    if (mode == kHeavyMode && bondCount(m, i) == 1) {
      m->atom(i).common.element = int16_t(code);
    } else {
      S_KIV_AT label;
      label.common.element = int16_t(code);
      const int at = m->nAtoms();
      m->addAtom(label);
      m->addBond(S_BO(i, at, BT_SINGLE));
    }
    code++;
  }
}

}  // namespace commonparts_cpp

GVector<Chemical> ChemContainer<ChemicalData*>::MCS(ChemicalData* const* items, int count, int mode, int minSize,
                                                    int timeLimit) {
  using namespace commonparts_cpp;
  if (count <= 0 || !items || !items[0]) return oneNull();
  GVector<Chemical> candidates;
  candidates.append(Chemical(new ChemicalData(*items[0])));
  for (int i = 1; i < count; i++) {
    if (!items[i]) return GVector<Chemical>();
    GVector<Chemical> next;
    for (int k = 0; k < candidates.size(); k++)
      reduce(candidates[k].data(), items[i], mode, minSize, timeLimit, &next);
    if (next.size() == 0) return oneNull();
    candidates = next;
  }
  GVector<Chemical> out;
  for (int k = 0; k < candidates.size(); k++) {
    Chemical m = candidates[k].makeCopy();
    for (int a = 0; a < m->nAtoms(); a++) {
      S_KIV_AT& x = m->atom(a);
      const int16_t e = x.common.element;
      x.common = S_KIV_AT_COMMON();
      x.common.element = e;
      x.hStored = 0;
      x.flags &= ~AT_APO;
    }
    for (int i = 0; i < count; i++) markAttachments(m.data(), items[i]);
    addRGroups(m.data(), mode);
    m->processChemical_new(true);
    m->nice_form(0, nullptr);
    out.append(m);
  }
  return out;
}
