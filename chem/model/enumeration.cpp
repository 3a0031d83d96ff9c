// Library enumeration: an R-group scaffold copied once per combination of
// substituents, each substituent attached at the positions of its R
// number through its attachment points, unfilled terminal R labels
// removed. Floating substituents (a bond from a point inside a ring to an
// R label outside it, in a 2D scaffold) are taken off the scaffold first
// and placed on every free position of their ring (regio-isomers). Library
// sizes are 64-bit and held at the largest value; a library that would
// hold more products in memory than the bound is refused with its size,
// and a page's enumeration stops when the page's time is up. A run may
// also give each product's substituent indices, judge the products by a
// filter, stop at a size limit, and write SD records with data items from
// property columns to a stream in batches, so that a large library never
// sits in memory whole.
#include "chem/model/enumeration.h"

#include <algorithm>  // for std::sort, std::min
#include <cinttypes>  // for PRIu64
#include <climits>    // for INT_MAX
#include <cstdio>     // for snprintf
#include <initializer_list>
#include <vector>

#include "base/io/kivfd.h"  // KivOut
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/pagebudget.h"  // pageOutOfTime

namespace enumeration_cpp {

// Scratch marks of a pass: survivors of the removal of unfilled labels,
// and the floating-substituent bonds.
const uint32_t kKeep = 1u << 8;
const uint32_t kFloatingBond = 1u << 8;
// The scaffold marks a pass may keep on its products (flags bit 1).
const uint32_t kScaffoldMark = AT_MARKED;
const uint32_t kFromOther = AT_AVAILABLE;  // set by attachChemical on joined atoms
const uint32_t kNeighbourOfR = 1u << 7;
// Floating substituents are placed on at most two rings, three a ring.
const int kFloatingRings = 2;
const int kFloatingGroups = 3;

// The R number of an R atom (a label, or an R point); 0 for any other
// atom, an atom list included.
int rAtomNumber(const S_KIV_AT& a) {
  int e = a.element();
  if (e >= EL_R1 && e <= EL_R19) return e - EL_RGROUP;
  return a.common.rgroupNum;
}

int heavyDegree(const S_KIV_AT& a) { return int(a.nNbr) - int(a.nHNbr); }

bool isLoneHydrogen(const ChemicalData* s) {
  return s->nAtoms() == 1 && s->atom(0).element() == EL_H;
}

// The record of R index r; null when none.
S_RGP_COMB* findComb(Array<S_RGP_COMB>& combs, int r) {
  for (int i = 0; i < combs.count; ++i)
    if (combs[i].rIndex == r) return &combs[i];
  return nullptr;
}

// Entry (t) of list r, the null chemical outside the lists.
Chemical listEntry(const GVector<GVector<Chemical>>& lists, int r, int t) {
  if (r < 0 || r >= lists.size() || t < 0 || t >= lists[r].size()) return Chemical();
  return lists[r][t];
}

int listSize(const GVector<GVector<Chemical>>& lists, int r) {
  return r >= 0 && r < lists.size() ? lists[r].size() : 0;
}

// True when some atom stands off the origin: the bounds that the
// perception of a join computes are then not empty, whatever the atoms
// joined bring.
bool hasPlacedAtom(const ChemicalData* c) {
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).x != 0 || c->atom(i).y != 0) return true;
  return false;
}

// The perception and the 2D layout that a join of one atom pair asks for
// are put off while further joins of one pair follow: such a join reads
// only the neighbours of its position, which the connectivity update of
// every join keeps, and the next perception and layout start afresh from
// the stored atoms and bonds, so only the last of each is seen. A join of
// more pairs reads aromaticity and coordinates (it may join aromatic rings
// and has no layout of its own), and the perception of a join into a
// chemical whose atoms all stand at the origin tells a chemical without
// coordinates by its bounds: the put-off work is done first.
struct PendingJoin {
  bool layoutWanted = false;  // attachChemical's layout option
  bool perceiveWanted = false;  // its perceive option
  bool layout = false, perceive = false;  // put off
  void flush(ChemicalData* c) {
    if (perceive) c->processChemical_new(false);
    if (layout) c->nice_form(32, nullptr);
    perceive = layout = false;
  }
  // The last flush of a pass, which the product's own perception follows:
  // what comes before that needs only the neighbours (unfilled labels),
  // which every join updates; the layout finds its rings from the bonds.
  void flushLast(ChemicalData* c) {
    perceive = false;
    flush(c);
  }
};

// Attaches one substituent at every occurrence slot of its record; false
// when the substituent has no attachment point to offer (the pass is
// dropped).
bool attachRecord(ChemicalData* copy, const S_RGP_COMB& rec, ChemicalData* s,
                  PendingJoin& join) {
  for (int slot = 0; slot < rec.nOcc; ++slot) {
    GVector<KivPair<short, short>> pairs = rec.occ[slot].makeCopy();
    if (pairs.isEmpty()) continue;
    std::sort(pairs.refData(), pairs.refData() + pairs.size());
    GVector<int> apos = s->get_apos();
    if (apos.isEmpty()) {
      if (!(s->flags & CH_FIRST_ATOM_ATTACH) && s->nAtoms() != 1) return false;
      apos.append(0);
    }
    int n = std::min(apos.size(), pairs.size());
    GVector<int> positions;
    for (int k = 0; k < n; ++k) positions.append(pairs[k].second);
    if (n != 1) {
      join.flush(copy);
      copy->attachChemical(n, positions.data(), apos.data(), s, false, join.perceiveWanted, false);
      continue;
    }
    // The layout of a join places the atoms of that join only (they carry
    // the attachment mark until the next join), so a put-off layout is done
    // before the next substituent comes.
    if (!hasPlacedAtom(copy) || join.layout) join.flush(copy);
    copy->attachChemical(1, positions.data(), apos.data(), s, false, false, false);
    join.perceive = join.perceive || join.perceiveWanted;
    join.layout = join.layout || join.layoutWanted;
  }
  return true;
}

// Removes the scaffold's unfilled terminal R labels: atoms below nQuery
// still R atoms, not merged, with one heavy neighbour. The position keeps
// an implicit hydrogen.
void removeUnfilled(ChemicalData* copy, int nQuery, bool reperceive) {
  bool any = false;
  for (int i = 0; i < copy->nAtoms(); ++i) {
    S_KIV_AT& a = copy->atom(i);
    a.flags |= kKeep;
    if (i < nQuery && rAtomNumber(a) && a.attachMark == 0 && heavyDegree(a) == 1) {
      a.flags &= ~kKeep;
      any = true;
    }
  }
  if (any) copy->aselection(kKeep, reperceive, false, true, 0);
  for (int i = 0; i < copy->nAtoms(); ++i) copy->atom(i).flags &= ~kKeep;
}

// The floating part of the library size: per ring the ways to place its
// floating R numbers times their list sizes; maxR the largest R number.
// Only what the regio-isomer step places is counted (two rings, three
// groups a ring), so that the size bounds the products it makes.
uint64_t floatingSize(const ChemicalData* q, const GVector<NumVector<int>>& floating,
                      const GVector<GVector<Chemical>>& lists, int& maxR) {
  uint64_t e = 1;
  int ringsUsed = 0;
  for (int r = 0; r < floating.size(); ++r) {
    const NumVector<int>& nums = floating[r];
    if (nums.isEmpty()) continue;
    for (int k = 0; k < nums.size(); ++k) maxR = std::max(maxR, nums[k]);
    if (++ringsUsed > kFloatingRings) continue;
    int groups = std::min(nums.size(), kFloatingGroups);
    int ringSize = r < q->rings.size() ? q->rings[r].size() : 0;
    e = satMul(e, binomial(ringSize, groups));
    for (int k = 0; k < groups; ++k) e = satMul(e, uint64_t(listSize(lists, nums[k] - 1)));
  }
  return e;
}

// One record per R number with substituents, occurrences in atom order,
// aliased R numbers' atoms in slot 0 of the record they take from; sorted
// by R index. The fixed part of the library size.
uint64_t buildCombs(ChemicalData* q, const GVector<GVector<Chemical>>& lists,
                    const NumVector<int>& alias, Array<S_RGP_COMB>& combs, int& maxR) {
  uint64_t e = 1;
  for (int i = 0; i < q->nAtoms() && i <= 0x7fff; ++i) {
    int n = rAtomNumber(q->atom(i));
    if (!n) continue;
    maxR = std::max(maxR, n);
    int size = listSize(lists, n - 1);
    if (size == 0) continue;
    KivPair<short, short> pos(short(n - 1), short(i));
    S_RGP_COMB* rec = findComb(combs, n - 1);
    if (!rec) {
      S_RGP_COMB fresh;
      fresh.occ[0] = GVector<KivPair<short, short>>();
      fresh.occ[0].append(pos);
      fresh.rIndex = n - 1;
      fresh.maxIndex = size - 1;
      combs.append(fresh);
      e = satMul(e, uint64_t(size));
    } else if (rec->nOcc < S_RGP_COMB::kMaxOcc) {
      rec->occ[rec->nOcc].append(pos);
      ++rec->nOcc;
    }
  }
  for (int i = 0; i < alias.size(); ++i) {
    int j = alias[i];
    if (j <= 0) continue;
    S_RGP_COMB* rec = findComb(combs, j - 1);
    if (!rec) continue;
    for (int a = 0; a < q->nAtoms() && a <= 0x7fff; ++a)
      if (rAtomNumber(q->atom(a)) == i + 1)
        rec->occ[0].append(KivPair<short, short>(short(i), short(a)));
  }
  std::sort(combs.block, combs.block + combs.count,
            [](const S_RGP_COMB& a, const S_RGP_COMB& b) { return a.rIndex < b.rIndex; });
  return e;
}

void setMessage(KivString* msg, const char* text) {
  if (msg) *msg = KivString(text);
}

}  // namespace enumeration_cpp

namespace enumeration_cpp {
int productLimit = kMaxEnumProducts;
}

EnumLimitScope::EnumLimitScope(int limit) : saved_(enumeration_cpp::productLimit) {
  if (limit < enumeration_cpp::productLimit) enumeration_cpp::productLimit = limit < 0 ? 0 : limit;
}

EnumLimitScope::~EnumLimitScope() { enumeration_cpp::productLimit = saved_; }

int EnumLimitScope::limit() { return enumeration_cpp::productLimit; }

uint64_t satMul(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0) return 0;
  if (a > UINT64_MAX / b) return UINT64_MAX;
  return a * b;
}

uint64_t binomial(int n, int k) {
  if (n < 0 || k < 0 || k > n) return 0;
  if (k > n - k) k = n - k;
  // After step i the value is (n-k+i) over i, an integer, so each division
  // is exact; the product is formed in 128 bits.
  unsigned __int128 c = 1;
  for (int i = 1; i <= k; ++i) {
    c = c * unsigned(n - k + i) / unsigned(i);
    if (c > UINT64_MAX) return UINT64_MAX;
  }
  return uint64_t(c);
}

bool next_rgp_comb(Array<S_RGP_COMB>& combs) {
  if (combs.count == 0) return false;
  ++combs[0].curIndex;
  for (int i = 0; i < combs.count; ++i) {
    if (combs[i].curIndex <= combs[i].maxIndex) return true;
    combs[i].curIndex = 0;
    if (i + 1 == combs.count) return false;
    ++combs[i + 1].curIndex;
  }
  return false;
}

bool next_rgp_comb_simple(Array<S_RGP_COMB>& combs) {
  if (combs.count == 0 || combs[0].curIndex >= combs[0].maxIndex) return false;
  int k = ++combs[0].curIndex;
  for (int i = 1; i < combs.count; ++i) combs[i].curIndex = k;
  return true;
}

GVector<int> cur_rgp_comb(const Array<S_RGP_COMB>& combs, bool byPosition) {
  GVector<int> out;
  for (int i = 0; i < combs.count; ++i) {
    if (byPosition) {
      out.append(combs[i].curIndex);
      continue;
    }
    int r = combs[i].rIndex;
    if (r < 0) continue;
    if (out.size() <= r) out.resizeDataSafe(r + 1, 0);
    out.r(r) = combs[i].curIndex;
  }
  return out;
}

namespace enumeration_cpp {

const int kProgressStep = 20;  // combinations per progress mark

int clampInt(uint64_t v) { return v > uint64_t(INT_MAX) ? INT_MAX : int(v); }

// The SD data items of a product: for every entry j its R number's
// property columns at the substituent it took, "R<n>" for a single
// column, else "R<n><m>".
GVector<S_CHEM_PROP> dataItems(const Array<S_RGP_COMB>& combs, const GVector<int>& index,
                               const GVector<GVector<KivVariantVector>>& columns) {
  GVector<S_CHEM_PROP> items;
  for (int j = 0; j < combs.count && j < index.size(); ++j) {
    int r = combs[j].rIndex;
    if (r < 0 || r >= columns.size()) continue;
    const GVector<KivVariantVector>& cols = columns[r];
    for (int m = 0; m < cols.size(); ++m) {
      char name[32];
      if (cols.size() == 1) snprintf(name, sizeof name, "R%d", r + 1);
      else snprintf(name, sizeof name, "R%d%d", r + 1, m + 1);
      int k = index[j];
      KivVariant value = k >= 0 && k < cols[m].size() ? cols[m][k] : KivVariant();
      items.append(S_CHEM_PROP(KivString(name), value));
    }
  }
  return items;
}

// The products held so far as SD records on the stream, then let go with
// their index vectors and items. False when a write failed.
bool writeBatch(GVector<Chemical>& out, int from, GVector<GVector<S_CHEM_PROP>>& items,
                EnumOutput& o) {
  static const char kEnd[] = "\n$$$$\n";
  for (int p = from; p < out.size() && !o.writeFailed; ++p) {
    int k = p - from;
    GVector<S_CHEM_PROP>* own = k < items.size() ? &items.r(k) : nullptr;
    KivString text = out[p]->asString(7, own);
    // A record too large for the counts line cannot be read back: left out.
    if (text.isNull()) continue;
    if (o.stream->write(text.c_str(), text.length()) != text.length() ||
        o.stream->write(kEnd, int(sizeof kEnd - 1)) != int(sizeof kEnd - 1)) {
      o.writeFailed = true;
      break;
    }
    ++o.written;
  }
  // Written records are let go now, not when their slots are reused.
  if (out.size() > from) out.remove(from, out.size() - from);
  if (o.indexes) *o.indexes = GVector<GVector<int>>();
  items = GVector<GVector<S_CHEM_PROP>>();
  return !o.writeFailed;
}

// The title of the progress line: the library size, and the limit when
// fewer products are asked for without a stream.
void openProgress(const EnumOutput& o, uint64_t size, uint64_t maxSize) {
  char title[128];
  uint64_t shown = size;
  if (maxSize == size || o.stream) {
    snprintf(title, sizeof title, " Enumerating (output size=%" PRIu64 ")", size);
  } else {
    snprintf(title, sizeof title, " Enumerating (output size=%" PRIu64 " (of %" PRIu64 "))",
             maxSize, size);
    shown = maxSize;
  }
  o.progress(title, clampInt(shown / kProgressStep));
}

}  // namespace enumeration_cpp

int enumerateInternal(unsigned flags, ChemicalData* query, GVector<Chemical>& out,
                      const GVector<GVector<Chemical>>& lists, const NumVector<int>& alias,
                      bool layout, int limit, KivString* msg, EnumOutput* output) {
  using namespace enumeration_cpp;
  if (!query || query->nAtoms() == 0) return 0;
  EnumOutput none;
  EnumOutput& o = output ? *output : none;
  GVector<NumVector<int>> floating;
  int nFloating = query->findRegisomerRings(floating);
  if (query->nAtoms() && query->dim() != 2) query->nice_form(0, nullptr);
  int maxR = 0;
  uint64_t floatPart = floatingSize(query, floating, lists, maxR);
  Array<S_RGP_COMB> combs;
  uint64_t size = satMul(floatPart, buildCombs(query, lists, alias, combs, maxR));
  for (int i = 0; i < query->nAtoms(); ++i) query->atom(i).flags &= ~kNeighbourOfR;
  if (size == 0) return 0;
  // Paired stepping makes as many passes as the first list has entries.
  bool paired = (flags & 1) != 0;
  uint64_t expected =
      paired ? satMul(floatPart, uint64_t(combs.count ? combs[0].maxIndex + 1 : 1)) : size;
  uint64_t maxSize = o.maxSize == 0 || o.maxSize > expected ? expected : o.maxSize;
  // What sits in memory at once: a stream takes the products in batches.
  uint64_t held = o.stream ? std::min<uint64_t>(maxSize, kEnumBatch) : maxSize;
  if (held > uint64_t(limit < 0 ? 0 : limit)) {
    char text[128];
    snprintf(text, sizeof text, "library of %" PRIu64 " products exceeds the limit of %d",
             held, limit);
    setMessage(msg, text);
    return 0;
  }
  if (o.progress) openProgress(o, expected, maxSize);
  int nQuery = query->nAtoms();
  bool perceive = nFloating == 0;
  uint64_t appended = 0;
  int passes = 0;
  int batchStart = out.size();  // products before this call are the caller's
  GVector<GVector<S_CHEM_PROP>> items;
  bool full = false;
  do {
    if (o.progress && passes % kProgressStep == 0 && o.progress(".", passes / kProgressStep))
      break;
    if (pageOutOfTime()) {
      char text[128];
      snprintf(text, sizeof text, "enumeration stopped after %" PRIu64 " products: out of time",
               appended);
      setMessage(msg, text);
      break;
    }
    Chemical copy(new ChemicalData(*query));
    copy->rgroups = GVector<GVector<Chemical>>();
    copy->calcConnectivity(0);
    for (int i = 0; i < copy->nAtoms(); ++i) {
      S_KIV_AT& a = copy->atom(i);
      if (flags & 2) a.flags |= kScaffoldMark;
      a.common.noH = 0;
      a.attachMark = 0;
    }
    if (o.filter) o.filter->clearRGroups();
    bool dropped = false;
    PendingJoin join;
    join.layoutWanted = !layout;
    join.perceiveWanted = perceive;
    for (int r = 0; r < combs.count && !dropped; ++r) {
      const S_RGP_COMB& rec = combs[r];
      Chemical s = listEntry(lists, rec.rIndex, rec.curIndex);
      if (s.isNull()) continue;
      s->removeSalts(GVector<Chemical>(), nullptr);
      if (o.filter) o.filter->addRGroup(s);
      if (s->nAtoms() == 0 || isLoneHydrogen(s.data())) continue;
      dropped = !attachRecord(copy.data(), rec, s.data(), join);
    }
    if (dropped) continue;
    join.flushLast(copy.data());
    ++passes;
    removeUnfilled(copy.data(), nQuery, perceive);
    if (layout) {
      copy->nice_form(0, nullptr);
      copy->autoAssignChirality(nullptr, nullptr, 0, 0);
    }
    if (!(flags & 2))
      for (int i = 0; i < copy->nAtoms(); ++i) copy->atom(i).flags &= ~(kScaffoldMark | kFromOther);
    GVector<Chemical> products;
    GVector<NumVector<int>> combos;
    if (nFloating == 0) {
      copy->processChemical_new(true);
      products.append(copy);
      combos.append(NumVector<int>(cur_rgp_comb(combs, true)));
    } else {
      NumVector<int> fixed(cur_rgp_comb(combs, false));
      if (fixed.size() < maxR) fixed.resizeDataSafe(maxR, 0);
      products = copy->enumerateRegisomers(floating, lists, fixed, combos);
    }
    for (int p = 0; p < products.size() && !full; ++p) {
      if (o.filter && !o.filter->accept(products[p].data())) continue;
      products[p]->calcBoundaries(false);
      out.append(products[p]);
      GVector<int> index;
      if (p < combos.size()) index = GVector<int>(combos[p]);
      if (o.indexes) o.indexes->append(index);
      // Only records written to a stream carry the data items.
      if (o.stream && o.columns && combs.count > 0)
        items.append(dataItems(combs, index, *o.columns));
      full = ++appended >= maxSize;
      if (o.stream && out.size() - batchStart >= kEnumBatch && !writeBatch(out, batchStart, items, o))
        full = true;
    }
  } while (!full && (paired ? next_rgp_comb_simple(combs) : next_rgp_comb(combs)));
  if (o.stream && !o.writeFailed) writeBatch(out, batchStart, items, o);
  if (o.progress) o.progress("Done\n", -1);
  return passes;
}

// ---- members ----

int ChemicalData::enumerate(GVector<Chemical>& out, const GVector<GVector<Chemical>>& lists,
                            const NumVector<int>& alias, bool layout, KivString* msg) {
  return enumerateInternal(0, this, out, lists, alias, layout, EnumLimitScope::limit(), msg);
}

int ChemicalData::enumerate(GVector<Chemical>& out, bool layout, const NumVector<int>& choice,
                            KivString* msg) {
  if (rgroups.isEmpty()) return 0;
  // A copy of the handle: the enumeration changes this body.
  GVector<GVector<Chemical>> lists = rgroups;
  if (!choice.isEmpty()) {
    // One substituent per entry; an entry without a valid choice has none,
    // so that its R labels go.
    GVector<GVector<Chemical>> chosen;
    for (int i = 0; i < lists.size(); ++i) {
      GVector<Chemical> one;
      if (i < choice.size() && choice[i] >= 0 && choice[i] < lists[i].size())
        one.append(lists[i][choice[i]]);
      chosen.append(one);
    }
    lists = chosen;
  }
  return enumerateInternal(0, this, out, lists, NumVector<int>(), layout, EnumLimitScope::limit(),
                           msg);
}

int ChemicalData::findRegisomerRings(GVector<NumVector<int>>& floating) {
  using namespace enumeration_cpp;
  floating = GVector<NumVector<int>>();
  if (rings.isEmpty() || dim() != 2) return 0;
  for (int k = 0; k < nBonds(); ++k) bond(k).flags &= ~kFloatingBond;
  int count = 0;
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (b.atomA >= nAtoms() || b.atomB >= nAtoms()) continue;
    const S_KIV_AT& a1 = atom(b.atomA);
    const S_KIV_AT& a2 = atom(b.atomB);
    if (heavyDegree(a1) != 1 || heavyDegree(a2) != 1) continue;
    int r1 = rAtomNumber(a1), r2 = rAtomNumber(a2);
    for (int r = 0; r < rings.size(); ++r) {
      bool in1 = is_inside_ring(r, a1.x, a1.y), in2 = is_inside_ring(r, a2.x, a2.y);
      int rnum = 0;
      if (!r1 && in1 && r2 && !in2) rnum = r2;
      else if (!r2 && in2 && r1 && !in1) rnum = r1;
      if (!rnum) continue;
      if (floating.isEmpty()) floating = GVector<NumVector<int>>(rings.size());
      floating.r(r).append(rnum);
      b.flags |= kFloatingBond;
      ++count;
      break;
    }
  }
  if (count) delete_bselection(kFloatingBond, true, false);
  return count;
}

GVector<Chemical> ChemicalData::enumerateRegisomers(const GVector<NumVector<int>>& floating,
                                                    const GVector<GVector<Chemical>>& lists,
                                                    const NumVector<int>& fixed,
                                                    GVector<NumVector<int>>& combos) {
  using namespace enumeration_cpp;
  auto groupsOf = [&](const NumVector<int>& nums) {
    GVector<GVector<Chemical>> groups;
    for (int k = 0; k < nums.size(); ++k) {
      int r = nums[k] - 1;
      groups.append(r >= 0 && r < lists.size() ? lists[r] : GVector<Chemical>());
    }
    return groups;
  };
  int first = -1, second = -1;
  for (int r = 0; r < floating.size(); ++r) {
    if (floating[r].isEmpty()) continue;
    if (first < 0) first = r;
    else if (second < 0) second = r;
  }
  GVector<Chemical> result;
  if (first < 0) return result;
  GVector<NumVector<int>> firstCombos;
  result = enumerateRegisomersOneRing(this, first, groupsOf(floating[first]), floating[first],
                                      fixed, firstCombos);
  if (second >= 0) {
    GVector<Chemical> both;
    GVector<NumVector<int>> bothCombos;
    GVector<GVector<Chemical>> groups = groupsOf(floating[second]);
    for (int p = 0; p < result.size(); ++p) {
      GVector<Chemical> more = enumerateRegisomersOneRing(result[p].data(), second, groups,
                                                          floating[second], firstCombos[p],
                                                          bothCombos);
      both.append(more);
    }
    result = both;
    firstCombos = bothCombos;
  }
  for (int p = 0; p < result.size(); ++p) {
    result[p]->processChemical_new(false);
    result[p]->nice_form(0, nullptr);
  }
  combos.append(firstCombos);
  return result;
}

GVector<Chemical> enumerateRegisomersOneRing(ChemicalData* scaffold, int ring,
                                             const GVector<GVector<Chemical>>& groups,
                                             const NumVector<int>& rnums,
                                             const NumVector<int>& fixed,
                                             GVector<NumVector<int>>& combos) {
  GVector<Chemical> result;
  if (!scaffold || ring < 0 || ring >= scaffold->rings.size() || groups.isEmpty()) return result;
  std::vector<int> free;
  const GVector<uint16_t>& atoms = scaffold->rings[ring];
  for (int k = 0; k < atoms.size(); ++k) {
    if (atoms[k] >= scaffold->nAtoms()) continue;
    const S_KIV_AT& a = scaffold->atom(atoms[k]);
    if (a.nNbr == 2 && a.H(true) >= 1) free.push_back(atoms[k]);
  }
  int want = std::min(groups.size(), enumeration_cpp::kFloatingGroups);
  int n = int(free.size());
  auto place = [&](std::initializer_list<int> set) {
    NumVector<int> positions;
    for (int p : set) positions.append(p);
    result.append(attachGroups(scaffold, positions, groups, rnums, fixed, combos));
  };
  // Position sets in ring order, atom indices ascending within a set.
  for (int i = 0; i < n && !pageOutOfTime(); ++i) {
    if (want == 1) {
      place({free[i]});
      continue;
    }
    for (int j = 0; j < n; ++j) {
      if (free[j] <= free[i]) continue;
      if (want == 2) {
        place({free[i], free[j]});
        continue;
      }
      for (int k = 0; k < n; ++k)
        if (free[k] > free[j]) place({free[i], free[j], free[k]});
    }
  }
  return result;
}

namespace enumeration_cpp {

// Level `level` of attachGroups: every substituent of that group at its
// position on a copy of base, deeper levels on each copy.
void attachLevel(ChemicalData* base, int level, int levels, const NumVector<int>& positions,
                 const GVector<GVector<Chemical>>& groups, const NumVector<int>& rnums,
                 const NumVector<int>& combo, GVector<Chemical>& result,
                 GVector<NumVector<int>>& combos) {
  const GVector<Chemical>& group = groups[level];
  for (int t = 0; t < group.size(); ++t) {
    ChemicalData* s = group[t].data();
    if (!s || s->nAtoms() == 0) continue;
    Chemical copy(new ChemicalData(*base));
    S_KIV_AT label;
    label.common.element = int16_t(EL_R1);
    int labelIndex = copy->nAtoms();
    copy->addAtom(label);
    copy->addBond(S_BO(positions[level], labelIndex, BT_SINGLE));
    copy->calcConnectivity(0);
    int self = labelIndex, other = s->get_apo(0);
    copy->attachChemical(1, &self, &other, s, false, false, false);
    NumVector<int> choice = combo.makeCopy();
    int r = rnums[level] - 1;
    if (r >= 0) {
      if (choice.size() <= r) choice.resizeDataSafe(r + 1, 0);
      choice.r(r) = t;
    }
    if (level + 1 == levels) {
      result.append(copy);
      combos.append(choice);
    } else {
      attachLevel(copy.data(), level + 1, levels, positions, groups, rnums, choice, result,
                  combos);
    }
  }
}

}  // namespace enumeration_cpp

GVector<Chemical> attachGroups(ChemicalData* scaffold, const NumVector<int>& positions,
                               const GVector<GVector<Chemical>>& groups,
                               const NumVector<int>& rnums, const NumVector<int>& fixed,
                               GVector<NumVector<int>>& combos) {
  GVector<Chemical> result;
  int levels = std::min(std::min(groups.size(), positions.size()),
                        std::min(rnums.size(), enumeration_cpp::kFloatingGroups));
  if (!scaffold || levels <= 0) return result;
  enumeration_cpp::attachLevel(scaffold, 0, levels, positions, groups, rnums, fixed, result,
                               combos);
  return result;
}
