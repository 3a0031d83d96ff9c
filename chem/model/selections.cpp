// Selections of a chemical: the extraction of the atoms that carry a mask
// (aselection) on which every deletion rests, bond and atom selections, the
// graph walks, selection by atom expression and by SMILES or SMARTS text,
// a marked linker turned into distance bonds, the renumbering of atoms and
// the topology query of marked atoms.
#include <memory>

#include "chem/fingerprints/chemeval.h"
#include "chem/model/chemdata.h"
#include "chem/model/selections.h"
#include "engine/util/random.h"

namespace selections_cpp {

// The index of atom i through the map, -1 for an index outside the source.
int mapped(const GVector<int>& map, int i) { return i >= 0 && i < map.size() ? map[i] : -1; }

// dst's rings become the given source rings translated through the map; a
// ring with an atom that was not kept goes, so that the lists hold only
// atoms of dst. The ring counts follow the rings kept (aromatic by the
// marks of dst's atoms).
void translateRings(ChemicalData& dst, const GVector<GVector<uint16_t>>& source,
                    const GVector<int>& map) {
  GVector<GVector<uint16_t>> kept;
  int counts[6] = {};  // 5, 6, other; the same of aromatic rings
  for (int r = 0; r < source.size(); ++r) {
    const GVector<uint16_t>& ring = source[r];
    GVector<uint16_t> out;
    bool whole = true, aromatic = true;
    for (int k = 0; k < ring.size() && whole; ++k) {
      int i = mapped(map, ring[k]);
      if (i < 0 || i >= dst.nAtoms()) {
        whole = false;
        break;
      }
      out.append(uint16_t(i));
      if (!(dst.atom(i).flags & AT_AROMATIC)) aromatic = false;
    }
    if (!whole || out.isEmpty()) continue;
    kept.append(out);
    int size = out.size() == 5 ? 0 : out.size() == 6 ? 1 : 2;
    ++counts[size];
    if (aromatic) ++counts[3 + size];
  }
  auto clip = [](int v) { return uint8_t(v > 255 ? 255 : v); };
  dst.rings = kept;
  dst.nRings5 = clip(counts[0]);
  dst.nRings6 = clip(counts[1]);
  dst.nRingsOther = clip(counts[2]);
  dst.nAroRings5 = clip(counts[3]);
  dst.nAroRings6 = clip(counts[4]);
  dst.nAroRingsOther = clip(counts[5]);
}

// The new arrays of an extraction before they are installed.
struct Extract {
  std::unique_ptr<FastArray<S_KIV_AT>> atoms{new FastArray<S_KIV_AT>(0)};
  std::unique_ptr<FastArray<S_BO>> bonds{new FastArray<S_BO>(0)};
  std::unique_ptr<Array<S_ALS>> lists;
  std::unique_ptr<Array<S_TEXT_ENTRY>> texts;
  GVector<S_KIV_AT_EX> atomEx;
  GVector<S_KIV_AT_KR> atomKr;
  GVector<int> map;
};

void copyAtoms(const ChemicalData& c, uint32_t mask, bool reperceive, Extract& e) {
  int n = c.nAtoms();
  e.map = GVector<int>(n, -1);
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c.atom(i);
    if (!(a.flags & mask)) continue;
    e.map.r(i) = e.atoms->count;
    e.atoms->append(S_KIV_AT());
    S_KIV_AT& t = (*e.atoms)[e.atoms->count - 1];
    if (reperceive) {
      t.copyFrom(a);
    } else {
      t.fullCopyFrom(a);
      t.seq = a.seq;
    }
    if (!c.atomEx.isEmpty()) e.atomEx.append(i < c.atomEx.size() ? c.atomEx[i] : S_KIV_AT_EX());
    if (!c.atomKr.isEmpty()) e.atomKr.append(i < c.atomKr.size() ? c.atomKr[i] : S_KIV_AT_KR());
  }
}

// A bond's cis/trans references through the map: both or neither, and no
// configuration without both.
void translateCisTrans(S_BO& b, const GVector<int>& map) {
  int r1 = b.ctAt1 == -1 ? -1 : mapped(map, b.ctAt1);
  int r2 = b.ctAt2 == -1 ? -1 : mapped(map, b.ctAt2);
  if (r1 < 0 || r2 < 0) {
    b.ctAt1 = b.ctAt2 = -1;
    b.flags &= ~(BO_CT_CIS | BO_CT_TRANS);
    return;
  }
  b.ctAt1 = int16_t(r1);
  b.ctAt2 = int16_t(r2);
}

void copyBonds(const ChemicalData& c, unsigned bondMask, Extract& e) {
  int n = c.nAtoms();
  for (int k = 0; k < c.nBonds(); ++k) {
    const S_BO& src = c.bond(k);
    if (src.atomA >= n || src.atomB >= n) continue;
    int a = e.map[src.atomA], b = e.map[src.atomB];
    if (a < 0 || b < 0) continue;
    if (bondMask && !(src.flags & bondMask)) continue;
    S_BO t = src;  // the SMARTS primitives are shared
    t.atomA = uint16_t(a);
    t.atomB = uint16_t(b);
    t.flags &= ~BO_WAS_AROMATIC;
    if (src.flags & BO_AROMATIC) t.flags |= BO_WAS_AROMATIC;
    translateCisTrans(t, e.map);
    e.bonds->append(t);
  }
}

// Lists follow their atoms; with lists in the source every kept atom is
// linked to its own list again (0 when it stays behind), so that no index
// points past the new list array.
void copyLists(const ChemicalData& c, Extract& e) {
  if (!c.atomLists) return;
  e.lists.reset(new Array<S_ALS>(0));
  for (int i = 0; i < e.atoms->count; ++i) (*e.atoms)[i].alsIndex = 0;
  for (int l = 0; l < c.atomLists->count; ++l) {
    const S_ALS& list = (*c.atomLists)[l];
    int i = mapped(e.map, int(list.atom) - 1);
    if (i < 0) continue;
    e.lists->append(list);
    (*e.lists)[e.lists->count - 1].atom = uint16_t(i + 1);
    S_KIV_AT& a = (*e.atoms)[i];
    if (a.alsIndex == 0) a.alsIndex = uint16_t(e.lists->count);
  }
}

// Texts anchored to atoms follow those of their atoms that are kept.
void copyTexts(const ChemicalData& c, Extract& e) {
  if (!c.texts) return;
  e.texts.reset(new Array<S_TEXT_ENTRY>(0));
  for (int t = 0; t < c.texts->count; ++t) {
    const S_TEXT_ENTRY& src = (*c.texts)[t];
    if (src.atoms.isEmpty()) continue;
    GVector<int> kept;
    for (int k = 0; k < src.atoms.size(); ++k) {
      int i = mapped(e.map, src.atoms[k]);
      if (i >= 0) kept.append(i);
    }
    if (kept.isEmpty()) continue;
    e.texts->append(src);
    (*e.texts)[e.texts->count - 1].atoms = kept;
  }
}

// order holds each of 0 to n - 1 once.
bool isPermutation(const GVector<int>& order, int n) {
  if (order.size() != n) return false;
  GVector<char> seen(n, char(0));
  for (int i = 0; i < n; ++i) {
    int k = order[i];
    if (k < 0 || k >= n || seen[k]) return false;
    seen.r(k) = 1;
  }
  return true;
}

// The marked atoms (all bits of mask) with a neighbour that is not marked,
// ascending.
GVector<int> borderAtoms(const ChemicalData& c, unsigned mask) {
  GVector<int> out;
  for (int i = 0; i < c.nAtoms(); ++i) {
    const S_KIV_AT& a = c.atom(i);
    if ((a.flags & mask) != mask || !a.nbr) continue;
    for (int k = 0; k < a.nNbr && a.nbr[k]; ++k) {
      if ((a.nbr[k]->flags & mask) != mask) {
        out.append(i);
        break;
      }
    }
  }
  return out;
}

// Per-atom records in the new atom order; a missing record is a zero one,
// records beyond the atoms keep their places.
template <class R>
GVector<R> permuted(const GVector<R>& records, const GVector<int>& to) {
  if (records.isEmpty()) return records;
  int n = to.size();
  GVector<R> out(n > records.size() ? n : records.size());
  for (int i = 0; i < n; ++i) out.r(to[i]) = i < records.size() ? records[i] : R();
  for (int i = n; i < records.size(); ++i) out.r(i) = records[i];
  return out;
}

}  // namespace selections_cpp

GVector<int> bitset2vector(const KivBitSet& bits) {
  GVector<int> out;
  for (int i = 0; i < bits.size(); ++i)
    if (bits[i]) out.append(i);
  return out;
}

Chemical ChemicalData::aselection(uint32_t mask, bool reperceive, bool keepProps, bool inPlace,
                                  unsigned bondMask) {
  using namespace selections_cpp;
  Extract e;
  copyAtoms(*this, mask, reperceive, e);
  copyBonds(*this, bondMask, e);
  copyLists(*this, e);
  copyTexts(*this, e);
  if (inPlace) {
    GVector<GVector<uint16_t>> oldRings = rings;
    freeData();
    atoms = e.atoms.release();
    bonds = e.bonds.release();
    atomLists = e.lists.release();
    texts = e.texts.release();
    clearStoredInfo();
    atomEx = e.atomEx;
    atomKr = e.atomKr;
    if (reperceive) {
      // The perception recomputes alsIndex from the lists; callers carry
      // atom numbers in it through the extraction.
      GVector<uint16_t> carried;
      for (int i = 0; i < nAtoms(); ++i) carried.append(atom(i).alsIndex);
      processChemical_new(true);
      for (int i = 0; i < nAtoms(); ++i) atom(i).alsIndex = carried[i];
    } else {
      translateRings(*this, oldRings, e.map);
      calcConnectivity(0);
    }
    calcBoundaries(false);
    updateSites();
    ++refCount;
    return Chemical(this);
  }
  ChemicalData* out = new ChemicalData();
  Chemical held(out);
  out->atoms = e.atoms.release();
  out->bonds = e.bonds.release();
  out->atomLists = e.lists.release();
  out->texts = e.texts.release();
  if (keepProps) out->props = props;
  out->setDim(dim(), false);
  out->atomEx = e.atomEx;
  out->atomKr = e.atomKr;
  if (reperceive) {
    out->processChemical_new(true);
    bool retyped = false;
    for (int k = 0; k < out->nBonds(); ++k) {
      S_BO& b = out->bond(k);
      if ((b.flags & BO_WAS_AROMATIC) && !(b.flags & BO_AROMATIC)) {
        b.type = BT_AROMATIC;
        retyped = true;
      }
    }
    if (retyped) out->calcConnectivity(0);
  } else {
    translateRings(*out, rings, e.map);
    out->calcConnectivity(0);
  }
  out->updateSites();
  return held;
}

Chemical ChemicalData::bselection(unsigned mask, bool reperceive, bool keepProps) {
  bsel2asel(mask, mask);
  return aselection(mask, reperceive, keepProps, false, mask);
}

void ChemicalData::asel2bsel(unsigned atomMask, unsigned bondBits) {
  int n = nAtoms();
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    bool both = b.atomA < n && b.atomB < n && (atom(b.atomA).flags & atomMask) &&
                (atom(b.atomB).flags & atomMask);
    if (both) b.flags |= bondBits;
    else b.flags &= ~bondBits;
  }
}

void ChemicalData::bsel2asel(unsigned bondMask, unsigned atomBits) {
  int n = nAtoms();
  for (int i = 0; i < n; ++i) atom(i).flags &= ~atomBits;
  for (int k = 0; k < nBonds(); ++k) {
    const S_BO& b = bond(k);
    if (!(b.flags & bondMask) || b.atomA >= n || b.atomB >= n) continue;
    atom(b.atomA).flags |= atomBits;
    atom(b.atomB).flags |= atomBits;
  }
}

void ChemicalData::delete_aselection(unsigned mask) {
  // Every atom carries all bits of an empty mask: that deletes nothing.
  if (mask == 0) return;
  int n = nAtoms();
  bool any = false;
  for (int i = 0; i < n && !any; ++i) any = (atom(i).flags & mask) == mask;
  if (!any) return;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    if ((a.flags & mask) == mask) a.flags &= ~mask;
    else a.flags |= mask;
  }
  aselection(mask, true, false, true, 0);
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~mask;
}

int ChemicalData::delete_bselection(unsigned mask, bool removeAtoms, bool keepApo) {
  int n = nAtoms();
  GVector<int> before(n, 0);
  for (int i = 0; i < n; ++i) {
    atom(i).seq = atom(i).nNbr;
    before.r(i) = atom(i).nNbr;
  }
  int removed = 0;
  if (bonds) {
    std::unique_ptr<FastArray<S_BO>> kept(new FastArray<S_BO>(0));
    for (int k = 0; k < bonds->count; ++k) {
      const S_BO& b = bond(k);
      if (!(b.flags & mask)) {
        kept->append(b);
        continue;
      }
      ++removed;
      if (b.atomA < n && atom(b.atomA).seq > 0) --atom(b.atomA).seq;
      if (b.atomB < n && atom(b.atomB).seq > 0) --atom(b.atomB).seq;
    }
    if (removed) {
      delete bonds;
      bonds = kept.release();
    }
  }
  if (removeAtoms) {
    for (int i = 0; i < n; ++i) {
      S_KIV_AT& a = atom(i);
      bool keep = a.seq > 0 || before[i] == 0 || (keepApo && a.apoMark != 0);
      if (keep) a.flags |= AT_VISITED;
      else a.flags &= ~AT_VISITED;
    }
    aselection(AT_VISITED, false, false, true, 0);
    for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_VISITED;
  } else {
    calcConnectivity(0);
  }
  clearStoredInfo();
  return removed;
}

int ChemicalData::delete_bselection(const Chemical& pattern) {
  if (pattern.isNull()) return 0;
  // Marks of an earlier search would otherwise be deleted too.
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_MARKED;
  for (int k = 0; k < nBonds(); ++k) bond(k).flags &= ~BO_MARKED;
  if (!match(AT_MARKED, pattern.data(), 0, nullptr, nullptr)) return 0;
  return delete_bselection(BO_MARKED, true, false);
}

void ChemicalData::deleteSelection(const KivBitSet& selected) {
  if (selected.isNull() || selected.weight() == 0) return;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    bool doomed = i < selected.size() && selected[i];
    if (doomed) a.flags &= ~AT_VISITED;
    else a.flags |= AT_VISITED;
  }
  aselection(AT_VISITED, false, false, true, 0);
  for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_VISITED;
}

int ChemicalData::selectFromAtom(S_KIV_AT* a, unsigned allowMask, unsigned markMask) {
  if (allowMask == markMask || !a) return 0;
  // An explicit stack: a long chain does not deepen the call stack, and the
  // atoms marked are those a recursive walk marks.
  GVector<S_KIV_AT*> stack;
  a->flags |= markMask;
  stack.append(a);
  int marked = 1;
  while (!stack.isEmpty()) {
    S_KIV_AT* at = stack.removeLast();
    if (!at->nbr) continue;
    for (int k = 0; k < at->nNbr && at->nbr[k]; ++k) {
      S_KIV_AT* nb = at->nbr[k];
      if (nb->flags & markMask) continue;
      if (allowMask && !(nb->flags & allowMask) && nb->apoMark == 0) continue;
      nb->flags |= markMask;
      ++marked;
      stack.append(nb);
    }
  }
  return marked;
}

int ChemicalData::DFS(int width, S_KIV_AT* a, unsigned allowMask, unsigned markMask,
                      GVector<S_KIV_AT*>* out, S_BO** matrix, unsigned bondMask, int depth,
                      int maxDepth) {
  if (!a || depth > maxDepth) return 0;
  // The frames of the recursive walk: the atom, its next neighbour slot and
  // its depth; atoms are visited in the recursive order.
  struct Frame {
    S_KIV_AT* at;
    int next;
    int depth;
  };
  GVector<Frame> stack;
  a->flags |= markMask;
  if (out) out->append(a);
  stack.append(Frame{a, 0, depth});
  int visited = 1;
  while (!stack.isEmpty()) {
    Frame& f = stack.r(stack.size() - 1);
    S_KIV_AT* at = f.at;
    if (!at->nbr || f.next >= at->nNbr || !at->nbr[f.next]) {
      stack.removeLast();
      continue;
    }
    S_KIV_AT* nb = at->nbr[f.next++];
    int childDepth = f.depth + 1;
    if (allowMask && !(nb->flags & allowMask)) continue;
    if (nb->flags & markMask) continue;
    if (bondMask && matrix) {
      int i = atomIndex(nb), j = atomIndex(at);
      if (i < 0 || j < 0 || i >= width || j >= width) continue;
      S_BO* b = matrix[size_t(i) * size_t(width) + size_t(j)];
      if (!b || !(b->flags & bondMask)) continue;
    }
    if (childDepth > maxDepth) continue;
    nb->flags |= markMask;
    if (out) out->append(nb);
    ++visited;
    stack.append(Frame{nb, 0, childDepth});
  }
  return visited;
}

void ChemicalData::set_atms(unsigned mask, AtomChemEval* eval, bool add) {
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if (!add) a.flags &= ~mask;
    if (eval && eval->evalAtom(&a, this).toBool()) a.flags |= mask;
  }
}

void ChemicalData::clear_atms(unsigned mask, AtomChemEval* eval) {
  if (!eval) return;
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if (eval->evalAtom(&a, this).toBool()) a.flags &= ~mask;
  }
}

KivBitSet ChemicalData::selstr2bitset(const KivString& text) {
  int n = nAtoms();
  for (int i = 0; i < n; ++i) atom(i).flags &= ~AT_MARKED;
  Chemical pattern(text, nullptr);
  if (!pattern.isNull()) match(AT_MARKED, pattern.data(), 18, nullptr, nullptr);
  KivBitSet out(n);
  for (int i = 0; i < n; ++i)
    if (atom(i).flags & AT_MARKED) out.setBit(i);
  return out;
}

bool ChemicalData::aselection2distanceBonds(unsigned mask) {
  using namespace selections_cpp;
  if (mask == 0) return false;
  GVector<int> ends = borderAtoms(*this, mask);
  if (ends.size() < 2) return false;
  uint8_t* adjacency = M(255, false, mask, 0);
  if (!adjacency) return false;
  for (int p = 0; p < ends.size(); ++p) {
    for (int k = p + 1; k < ends.size(); ++k) {
      NumVector<int> path;
      // Ends the marked atoms do not join have no distance to keep.
      if (!findPath(ends[p], ends[k], path, mask, adjacency)) continue;
      int n = path.size() - 1;  // bonds between the two ends
      S_BO d(ends[p], ends[k], BT_DISTANCE);
      d.dist[0] = uint8_t(n < 2 ? 1 : n - 1 > 255 ? 255 : n - 1);
      d.dist[1] = uint8_t(n + 1 > 255 ? 255 : n + 1);
      addBond(d);
    }
  }
  free(adjacency);
  for (int p = 0; p < ends.size(); ++p) atom(ends[p]).flags &= ~mask;
  delete_aselection(mask);
  return true;
}

void ChemicalData::setNewAtomOrder(const GVector<int>* order) {
  using namespace selections_cpp;
  int n = nAtoms();
  if (n == 0 || !order || !isPermutation(*order, n)) return;
  const GVector<int>& to = *order;
  std::unique_ptr<FastArray<S_KIV_AT>> moved(new FastArray<S_KIV_AT>(0));
  for (int i = 0; i < n; ++i) moved->append(S_KIV_AT());
  for (int i = 0; i < n; ++i) (*moved)[to[i]].copyFrom(atom(i));
  std::unique_ptr<FastArray<S_BO>> rebonded(new FastArray<S_BO>(0));
  for (int k = 0; k < nBonds(); ++k) {
    S_BO b = bond(k);
    if (b.atomA >= n || b.atomB >= n) continue;
    b.atomA = uint16_t(to[b.atomA]);
    b.atomB = uint16_t(to[b.atomB]);
    translateCisTrans(b, to);
    rebonded->append(b);
  }
  // Every other record that names atoms follows them.
  for (int l = 0; atomLists && l < atomLists->count; ++l) {
    S_ALS& list = (*atomLists)[l];
    int i = mapped(to, int(list.atom) - 1);
    if (i >= 0) list.atom = uint16_t(i + 1);
  }
  for (int t = 0; texts && t < texts->count; ++t) {
    GVector<int>& ids = (*texts)[t].atoms;
    for (int k = 0; k < ids.size(); ++k) {
      int i = mapped(to, ids[k]);
      if (i >= 0) ids.r(k) = i;
    }
  }
  atomEx = permuted(atomEx, to);
  atomKr = permuted(atomKr, to);
  delete atoms;
  delete bonds;
  atoms = moved.release();
  bonds = rebonded.release();
  calcConnectivity(0);
  processChemical_new(true);
}

void ChemicalData::reorderExplicitHydrogens() {
  int n = nAtoms();
  GVector<int> order(n, 0);
  int heavy = 0;
  int lastFree = n - 1;
  for (int i = 0; i < n; ++i) {
    if (atom(i).element() == EL_H) order.r(i) = lastFree--;
    else order.r(i) = heavy++;
  }
  setNewAtomOrder(&order);
}

void ChemicalData::randomizeAtomOrder() {
  int n = nAtoms();
  GVector<int> order;
  for (int i = 0; i < n; ++i) order.append(i);
  for (int i = 0; i < n; ++i) {
    int c = iirnnu(0, n);
    int held = order[i];
    order.r(i) = order[c];
    order.r(c) = held;
  }
  setNewAtomOrder(&order);
}

void ChemicalData::setUniqueAtomOrder() {
  int n = nAtoms();
  if (n == 0) return;
  assignCIP(2, nullptr, 0);
  GVector<uint32_t> ranks;
  for (int i = 0; i < n; ++i) ranks.append(atom(i).cipRank);
  NumVector<int> byRank = kivSortTellOrder(ranks, 0);
  // byRank lists old indices in rank order; its inverse gives each old
  // atom its new place, so that the atoms end in ascending rank.
  GVector<int> order(n, 0);
  for (int k = 0; k < n; ++k) order.r(byRank[k]) = k;
  setNewAtomOrder(&order);
  assignCIP(0, nullptr, 0);
}

Chemical Chemical::asTopology() const {
  if (isNull()) return Chemical();
  const uint32_t levels = AT_TOPO_HYB | AT_TOPO_SUBST | AT_TOPO_EXACT | AT_TOPO_ANY;
  Chemical t = d_->aselection(levels, false, false, false, 0);
  for (int i = 0; i < t->nAtoms(); ++i) {
    S_KIV_AT& a = t->atom(i);
    if (a.flags & AT_TOPO_EXACT) continue;
    a.flags &= ~AT_AROMATIC;
    if (a.flags & AT_TOPO_HYB) {
      a.common.element = EL_ANY;
      a.common.hybQuery = uint8_t(a.hyb & 15);
    } else if (a.flags & AT_TOPO_SUBST) {
      a.common.element = EL_ANY;
      a.common.subst = int8_t(a.nNbr);
    } else if (a.flags & AT_TOPO_ANY) {
      a.common.element = EL_ANY;
    }
  }
  for (int k = 0; k < t->nBonds(); ++k) {
    S_BO& b = t->bond(k);
    if (b.flags & BO_TOPO_EXACT) continue;
    if (b.flags & BO_TOPO_ANY_CHAIN) {
      b.flags &= ~BO_AROMATIC;
      b.type = BT_ANY;
      if (b.inRing == 0) b.topology = 2;
    } else if (b.flags & BO_TOPO_AROMATIC) {
      b.type = BT_AROMATIC;
    } else if (b.flags & BO_TOPO_ANY) {
      b.flags &= ~BO_AROMATIC;
      b.type = BT_ANY;
    }
  }
  return t;
}

void ChemicalData::clearColors() { atomKr.clear(); }
