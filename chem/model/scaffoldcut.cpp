// Scaffold cutting and pair splitting: a chemical cut between selected
// atoms into pieces whose cut ends are attachment points (the piece with
// the requested number of points, trimmed to the part between them), and
// a chemical split at each match of a bond pattern into pairs of pieces,
// each trimmed to its side of the pattern's other occurrences.
#include "chem/model/scaffoldcut.h"

#include <climits>  // INT_MAX
#include <cstdlib>  // free

#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"
#include "engine/shell/interp/pagebudget.h"  // pageOutOfTime

namespace scaffoldcut_cpp {

// Bond mark of the bonds of every occurrence found before the splitting.
const uint32_t kFirstMatch = 0x8;

int countApo(const ChemicalData& c) {
  int n = 0;
  for (int i = 0; i < c.nAtoms(); ++i)
    if (c.atom(i).flags & AT_APO) ++n;
  return n;
}

// The first piece with nApo attachment points; a chemical without atoms is
// one empty piece.
Chemical pieceWithPoints(ChemicalData& c, int nApo) {
  if (c.nAtoms() == 0) return nApo == 0 ? Chemical(new ChemicalData()) : Chemical();
  c.nFrags = 0;  // the cut changed the connectivity
  GVector<Chemical> pieces = c.splitFragments(true);
  for (int k = 0; k < pieces.size(); ++k)
    if (countApo(*pieces[k].data()) == nApo) return pieces[k];
  return Chemical();
}

// Removes from a piece with two or more attachment points the chain
// branches of a point that lead away from the other points.
void trimBetweenPoints(ChemicalData& p) {
  int n = p.nAtoms();
  GVector<int> apos;
  for (int i = 0; i < n; ++i)
    if (p.atom(i).flags & AT_APO) apos.append(i);
  if (apos.size() < 2) return;
  uint8_t* d = p.D(false, 0, 0);
  if (!d) return;  // too large to hold the matrix: left untrimmed
  auto dist = [&](int a, int b) { return d[size_t(a) * size_t(n) + size_t(b)]; };
  for (int i = 0; i < n; ++i) p.atom(i).flags &= ~AT_KEEP;
  for (int k = 0; k < apos.size(); ++k) {
    int v = apos[k];
    S_KIV_AT& va = p.atom(v);
    if (va.nNbr <= 1 || !va.nbr) continue;
    int o = k == 0 ? apos[1] : apos[0];
    for (int j = 0; j < va.nNbr && va.nbr[j]; ++j) {
      S_KIV_AT* w = va.nbr[j];
      const S_BO* b = p.findBondByAtoms(&va, w);
      if (!b || b->inRing) continue;
      int wi = p.atomIndex(w);
      if (dist(wi, o) <= dist(v, o)) continue;
      va.flags |= AT_KEEP;
      w->flags |= AT_KEEP;
      p.DFS(n, w, 0, AT_KEEP, nullptr, nullptr, 0, 0, INT_MAX);
      va.flags &= ~AT_KEEP;
    }
  }
  free(d);
  p.delete_aselection(AT_KEEP);
}

}  // namespace scaffoldcut_cpp

Chemical chemical_cutScaffold(ChemicalData* chemical, unsigned mask, int nApo) {
  using namespace scaffoldcut_cpp;
  if (!chemical) return Chemical();
  Chemical work(new ChemicalData(*chemical));
  ChemicalData& c = *work.data();
  for (int k = 0; k < c.nBonds(); ++k) {
    S_BO& b = c.bond(k);
    b.flags &= ~mask;
    if (b.atomA >= c.nAtoms() || b.atomB >= c.nAtoms()) continue;
    S_KIV_AT& a = c.atom(b.atomA);
    S_KIV_AT& e = c.atom(b.atomB);
    if (!(a.flags & mask) || !(e.flags & mask)) continue;
    b.flags |= mask;
    a.flags |= AT_APO;
    e.flags |= AT_APO;
  }
  c.delete_bselection(mask, true, false);
  Chemical piece = pieceWithPoints(c, nApo);
  if (!piece.isNull() && nApo > 1) trimBetweenPoints(*piece.data());
  return piece;
}

Chemical cutExtra(ChemicalData* piece, const Chemical& pattern) {
  if (!piece) return Chemical();
  int a = piece->get_apo(-1);
  if (a < 0) return Chemical();
  int n = piece->nAtoms();
  for (int i = 0; i < n; ++i) piece->atom(i).flags |= AT_AVAILABLE;
  if (pattern.isNull() ||
      !piece->match(AT_MARKED, pattern.data(), MT_BONDS_AVAILABLE | MT_COUNT_ALL | 0x2, nullptr,
                    nullptr)) {
    for (int i = 0; i < n; ++i) piece->atom(i).flags &= ~AT_AVAILABLE;
    return Chemical(new ChemicalData(*piece));
  }
  // Eligible: every atom and bond outside the occurrences.
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& t = piece->atom(i);
    t.flags &= ~AT_KEEP;
    if (t.flags & AT_MARKED)
      t.flags &= ~AT_AVAILABLE;
    else
      t.flags |= AT_AVAILABLE;
  }
  for (int k = 0; k < piece->nBonds(); ++k) {
    S_BO& b = piece->bond(k);
    if (b.flags & BO_MARKED)
      b.flags &= ~BO_AVAILABLE;
    else
      b.flags |= BO_AVAILABLE;
  }
  S_BO** bomt = piece->calc_bomt();
  if (!bomt) {
    // Beyond the matrix's size the piece stays whole.
    for (int i = 0; i < n; ++i) piece->atom(i).flags &= ~(AT_MARKED | AT_AVAILABLE);
    return Chemical(new ChemicalData(*piece));
  }
  S_KIV_AT& A = piece->atom(a);
  A.flags |= AT_KEEP;
  piece->DFS(n, &A, 0, AT_KEEP, nullptr, bomt, BO_AVAILABLE, 0, INT_MAX);
  for (int j = 0; A.nbr && j < A.nNbr && A.nbr[j]; ++j) {
    S_BO* b = bomt[size_t(a) * size_t(n) + size_t(piece->atomIndex(A.nbr[j]))];
    if (b && (b->flags & BO_MARKED)) A.nbr[j]->flags |= AT_KEEP;
  }
  if (A.nNbr == 1 && A.nbr && A.nbr[0])
    piece->DFS(n, A.nbr[0], 0, AT_KEEP, nullptr, bomt, BO_AVAILABLE, 0, INT_MAX);
  free(bomt);
  for (int i = 0; i < n; ++i) piece->atom(i).flags &= ~(AT_MARKED | AT_AVAILABLE);
  for (int k = 0; k < piece->nBonds(); ++k) piece->bond(k).stereo = 0;
  Chemical out = piece->aselection(AT_KEEP, true, false, false, 0);
  for (int i = 0; i < n; ++i) piece->atom(i).flags &= ~AT_KEEP;
  return out;
}

int ChemicalData::splitPairs(const Chemical& pattern, GVector<Chemical>& firstPieces,
                             GVector<Chemical>& secondPieces) {
  using namespace scaffoldcut_cpp;
  if (pattern.isNull() || nAtoms() == 0) return 0;
  match(AT_MARKED, pattern.data(), MT_COUNT_ALL | 0x2, nullptr, nullptr);
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (b.flags & BO_MARKED)
      b.flags |= kFirstMatch;
    else
      b.flags &= ~kFirstMatch;
    b.flags |= BO_AVAILABLE;
    b.flags &= ~BO_MARKED;
  }
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_MARKED;
  int count = 0;
  // Each round takes the eligibility from the bonds its match used; a
  // match that uses none (a pattern without bonds) would repeat, so the
  // rounds end there, and at the page's time.
  for (int round = 0; round <= nBonds(); ++round) {
    if (!match(AT_MARKED, pattern.data(), MT_BONDS_AVAILABLE | 0x2, nullptr, nullptr)) break;
    Chemical cut(new ChemicalData(*this));
    cut->delete_bselection(BO_MARKED, true, true);
    cut->nFrags = 0;
    GVector<Chemical> pieces = cut->splitFragments(true);
    if (pieces.size() == 2) {
      for (int p = 0; p < 2; ++p) {
        ChemicalData& piece = *pieces[p].data();
        for (int i = 0; i < piece.nAtoms(); ++i) {
          S_KIV_AT& t = piece.atom(i);
          if (t.flags & AT_MARKED)
            t.flags |= AT_APO;
          else
            t.flags &= ~AT_APO;
        }
      }
      Chemical first = cutExtra(pieces[0].data(), pattern);
      Chemical second = cutExtra(pieces[1].data(), pattern);
      // The lists stay in pairs and hold no null chemicals.
      if (!first.isNull() && !second.isNull()) {
        firstPieces.append(first);
        secondPieces.append(second);
      }
    }
    int taken = 0;
    for (int k = 0; k < nBonds(); ++k) {
      S_BO& b = bond(k);
      if ((b.flags & BO_MARKED) && (b.flags & BO_AVAILABLE)) {
        b.flags &= ~BO_AVAILABLE;
        ++taken;
      }
    }
    ++count;
    if (taken == 0 || pageOutOfTime()) break;
  }
  return count;
}
