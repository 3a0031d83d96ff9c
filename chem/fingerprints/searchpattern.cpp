// Compiled search patterns of the database's SQL functions: options,
// compiling the pattern text, the screening keys, the prepared match
// tables, and the per-row key screening, key distance and match.
#include "chem/fingerprints/searchpattern.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "chem/fingerprints/ph4match3d.h"
#include "chem/model/atomcodes.h"
#include "chem/model/chemdata.h"
#include "chem/model/chempacket.h"  // PacketGraph
#include "chem/model/fingerprints.h"
#include "chem/model/molreader.h"
#include "chem/smiles/graphmatrix.h"
#include "chem/smiles/matcher.h"

struct S_MM_2D {
  GVector<Chemical> points;
  GVector<S_BO_EX> pairs;
};

namespace searchpattern_cpp {

bool hasDistanceBond(const ChemicalData* c) {
  for (int i = 0; c && i < c->nBonds(); ++i)
    if (c->bond(i).type == BT_DISTANCE) return true;
  return false;
}

void freeTables(mt_data_t*& m) {
  if (!m) return;
  if (m->allocated) free_mt_data(m);
  delete m;
  m = nullptr;
}

// A state for exactly n atoms (the matcher takes no larger one); null when
// it cannot be allocated.
mt_data_t* sizedState(mt_data_t*& m, int n) {
  if (m && m->allocated && m->size == n) return m;
  freeTables(m);
  m = new mt_data_t;
  if (!alloc_mt_data(m, n)) freeTables(m);
  return m;
}

// The key sets of one pattern by search mode.
void computeKeys(int mode, ChemicalData* c, multi_match_data_item* it) {
  int sets = (mode == 0 || mode == 1) ? c->num_keys() : 1;
  if (sets < 1) sets = 1;
  it->keys = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(sets) * kMmKeyWords, 4));
  if (!it->keys) return;
  if (c->nAtoms() && c->nFrags == 0) c->markFragments(0);
  KivBitSet one;
  switch (mode) {
    case 0:
      it->nKeys = all_fingerprints(0x100000, atom_sss_map, bond_sss_map, c,
                                   reinterpret_cast<int32_t*>(it->keys), 1, 6, kMmKeyWords * 32);
      break;
    case 1:
      it->nKeys = all_fingerprints(0x100000, atom_sim_map1, bond_sim_map1, c,
                                   reinterpret_cast<int32_t*>(it->keys), 1, 6, kMmKeyWords * 32);
      break;
    case 2: one = c->get_ph4_fp(kMmKeyWords * 32, true, 0); break;
    default: one = c->get_triplet_fp(kMmKeyWords * 32); break;
  }
  if (mode >= 2) {
    int w = one.nWords() < kMmKeyWords ? one.nWords() : kMmKeyWords;
    if (w > 0) std::memcpy(it->keys, one.data(), static_cast<size_t>(w) * 4);
    it->nKeys = 1;
  }
  if (it->nKeys > sets) it->nKeys = sets;
  if (it->nKeys < 1) it->nKeys = 1;  // a pattern without paths: one empty set
}

// The atoms of c with at least 1, 2, 3 and 4 distinct neighbours joined
// by bonds on cycles, in the graph the matcher follows (bonds of a type
// other than 0 between two atoms of c). A match maps the pattern's atoms
// to distinct atoms of the row and each such bond to one: a cycle of the
// pattern to a cycle of the row, so each pattern atom to a row atom with
// at least as many such neighbours. Fewer row atoms than pattern atoms for
// any count: no match. A pattern (strict) whose two atoms are joined by
// two bonds gets no profile: the matcher may follow only one of them; nor
// one with a distance bond, which stands for a path of the row, not a bond.
// The profile of n atoms joined by nb bonds, bond(k) the k-th one (any
// record with atomA, atomB and type): the chemical's own bonds, or those a
// packet's bond records give before the row is read.
template <class Bond>
void profileOf(int n, int nb, const Bond& bond, int32_t out[4], bool strict) {
  for (int k = 0; k < 4; ++k) out[k] = 0;
  if (n <= 0) return;
  static thread_local std::vector<int32_t> start, nbr, fill, disc, low, parent, next, degree;
  start.assign(size_t(n) + 1, 0);
  for (int k = 0; k < nb; ++k) {
    const auto& b = bond(k);
    if (!b.type || b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
    ++start[size_t(b.atomA) + 1];
    ++start[size_t(b.atomB) + 1];
  }
  for (int i = 0; i < n; ++i) start[size_t(i) + 1] += start[size_t(i)];
  nbr.resize(size_t(start[size_t(n)]));
  fill.assign(start.begin(), start.end() - 1);
  for (int k = 0; k < nb; ++k) {
    const auto& b = bond(k);
    if (!b.type || b.atomA >= n || b.atomB >= n || b.atomA == b.atomB) continue;
    nbr[size_t(fill[b.atomA]++)] = b.atomB;
    nbr[size_t(fill[b.atomB]++)] = b.atomA;
  }
  disc.assign(size_t(n), -1);
  low.assign(size_t(n), 0);
  parent.assign(size_t(n), -1);
  next.assign(size_t(n), 0);
  degree.assign(size_t(n), 0);
  // Depth first over the graph without repeated neighbours (a second bond
  // between two atoms makes no cycle a match must map): a tree edge is on
  // a cycle unless its child's subtree reaches no higher, a back edge
  // always.
  auto seen = [&](int u, int v, int before) {
    for (int p = start[size_t(u)]; p < before; ++p)
      if (nbr[size_t(p)] == v) return true;
    return false;
  };
  if (strict)
    for (int u = 0; u < n; ++u)
      for (int at = start[size_t(u)]; at < start[size_t(u) + 1]; ++at)
        if (seen(u, nbr[size_t(at)], at)) return;
  int time = 0;
  for (int root = 0; root < n; ++root) {
    if (disc[size_t(root)] >= 0) continue;
    disc[size_t(root)] = low[size_t(root)] = time++;
    next[size_t(root)] = start[size_t(root)];
    int u = root;
    while (u >= 0) {
      if (next[size_t(u)] < start[size_t(u) + 1]) {
        const int at = next[size_t(u)]++;
        const int v = nbr[size_t(at)];
        if (v == parent[size_t(u)] || seen(u, v, at)) continue;
        if (disc[size_t(v)] < 0) {
          parent[size_t(v)] = u;
          disc[size_t(v)] = low[size_t(v)] = time++;
          next[size_t(v)] = start[size_t(v)];
          u = v;
        } else if (disc[size_t(v)] < disc[size_t(u)]) {
          // A back edge, met once from its lower end.
          if (disc[size_t(v)] < low[size_t(u)]) low[size_t(u)] = disc[size_t(v)];
          ++degree[size_t(u)];
          ++degree[size_t(v)];
        }
        continue;
      }
      const int p = parent[size_t(u)];
      if (p >= 0) {
        if (low[size_t(u)] < low[size_t(p)]) low[size_t(p)] = low[size_t(u)];
        if (low[size_t(u)] <= disc[size_t(p)]) {
          ++degree[size_t(u)];
          ++degree[size_t(p)];
        }
      }
      u = p;
    }
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4 && k < degree[size_t(i)]; ++k) ++out[k];
}

void cyclicProfile(const ChemicalData* c, int32_t out[4], bool strict) {
  if (strict && hasDistanceBond(c)) {
    for (int k = 0; k < 4; ++k) out[k] = 0;
    return;
  }
  profileOf(c->nAtoms(), c->nBonds(), [c](int k) -> const S_BO& { return c->bond(k); }, out, strict);
}

// Whether the row's profile admits the pattern's.
bool cyclicAdmits(const int32_t pattern[4], const int32_t row[4]) {
  for (int k = 0; k < 4; ++k)
    if (pattern[k] > row[k]) return false;
  return true;
}

bool subset(const uint32_t* small, const uint32_t* large) {
  for (int w = 0; w < kMmKeyWords; ++w)
    if (small[w] & ~large[w]) return false;
  return true;
}

}  // namespace searchpattern_cpp

using namespace searchpattern_cpp;

multi_match_data_t::multi_match_data_t() : ph4(new PH4_MATCH_INFO), points2d(new S_MM_2D) {}

multi_match_data_t::~multi_match_data_t() {
  for (int i = 0; i < items.size(); ++i) {
    multi_match_data_item* it = items[i];
    std::free(it->keys);
    freeTables(it->tables);
    delete it;
  }
  freeTables(target);
  for (int i = 0; i < targets.size(); ++i) {
    mt_data_t* m = targets[i];
    freeTables(m);
  }
  delete points2d;
  delete ph4;
}

bool multi_match_data_t::setupMolmatchOptions(const KivString& text) {
  if (text.isNull()) return true;
  std::string all(text.c_str());
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string w = all.substr(start, end - start);
    if (w == "all") countAll = 1;
    else if (w == "stereo") options |= MT_STEREO;
    else if (w == "nosalt") options |= MT_MAIN_FRAGMENT;
    else if (w == "rev") reverse = 1;
    start = end + 1;
  }
  return true;
}

bool multi_match_data_t::setupFpmatchOptions(const KivString& text) {
  static const char* const names[] = {"sss", "sim", "3d", "triplett"};
  for (int i = 0; i < 4; ++i)
    if (!text.isNull() && std::strcmp(text.c_str(), names[i]) == 0) {
      mode = i;
      return true;
    }
  return false;
}

bool multi_match_data_t::fromMol(const KivString& text) {
  if (text.isEmpty()) {
    lastError_ = "Can not parse empty molecule.";
    return false;
  }
  GVector<Chemical> read;
  String2ChemVector(text, read, nullptr);
  int added = 0;
  for (int i = 0; i < read.size(); ++i) {
    Chemical c = read[i];
    if (c.isNull()) continue;
    c->autoDegreeAsDrawn(true);
    patterns.append(c);
    ++added;
  }
  if (!added) {
    lastError_ = "Can not parse pattern molecule.";
    return false;
  }
  return true;
}

bool multi_match_data_t::fromSmarts(const KivString& text) {
  if (text.isEmpty()) {
    lastError_ = "Can not parse NULL SMARTS string.";
    return false;
  }
  // Every alternative must compile: one that did not would stand as an
  // empty pattern whose empty key passes every row, so a typo would
  // return the whole table.
  std::string all(text.c_str());
  GVector<Chemical> compiled;
  size_t start = 0;
  for (;;) {
    size_t end = all.find("||", start);
    std::string alt = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Chemical c(KivString(alt.c_str()), nullptr);
    if (alt.empty() || c.isNull() || c->nAtoms() == 0) {
      lastError_ = "Error in SMARTS string.";
      return false;
    }
    c->autoDegreeAsDrawn(true);
    compiled.append(c);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  patterns.append(compiled);
  return true;
}

bool multi_match_data_t::fromPattern(const KivString& text, const KivString& format,
                                     KivString* error) {
  lastError_ = KivString();
  bool ok;
  if (!format.isNull() && std::strcmp(format.c_str(), "mol") == 0)
    ok = fromMol(text);
  else if (!format.isNull() && std::strcmp(format.c_str(), "smarts") == 0)
    ok = fromSmarts(text);
  else {
    lastError_ = "Wrong format.";
    ok = false;
  }
  if (!ok && error) *error = lastError_;
  return ok;
}

void multi_match_data_t::init_keys() {
  if (prepared_) return;
  prepared_ = true;
  for (int i = 0; i < patterns.size(); ++i) {
    if (patterns[i].isNull()) continue;
    Chemical work = patterns[i].makeCopy();
    if (hasDistanceBond(work.data())) {
      S_MM_2D split;
      work->splitFragmentsPh4_2D(split.points, split.pairs);
      Chemical joined;
      Chemical::concat(joined, split.points, 1.4);
      if (!joined.isNull()) work = joined;
    }
    multi_match_data_item* it = new multi_match_data_item;
    computeKeys(mode, work.data(), it);
    items.append(it);
  }
}

void multi_match_data_t::init_match() {
  if (prepared_) return;
  prepared_ = true;
  if (patterns.size() == 1 && hasDistanceBond(patterns[0].data())) {
    ph4_2d = 1;
    patterns[0]->splitFragmentsPh4_2D(points2d->points, points2d->pairs);
    return;
  }
  for (int i = 0; i < patterns.size(); ++i) {
    Chemical p = patterns[i];
    if (p.isNull()) continue;
    if (options & MT_MAIN_FRAGMENT) {
      Chemical main = p->mainFragment();
      if (!main.isNull()) patterns.setAt(i, p = main);
    }
    multi_match_data_item* it = new multi_match_data_item;
    if (!reverse) cyclicProfile(p.data(), it->cyclic, true);
    // The pattern's side is filled once here; the matcher keeps a state
    // filled for the same structure and codes, so rows do not refill it.
    // In reverse mode the pattern is the target: its written hydrogen
    // counts stay as they are.
    if (p->nAtoms() && sizedState(it->tables, p->nAtoms())) {
      if (reverse) {
        fill_mt_data(it->tables, p.data(), options);
      } else {
        BracketHydrogens h(p.data(), false);
        fill_mt_data(it->tables, p.data(), options | MT_QUERY_SIDE);
      }
    }
    items.append(it);
  }
  // The row side: the matcher takes a state of exactly the row's atom
  // count, so it is made for the first row and again only when the count
  // changes.
}

bool multi_match_data_t::preparePh4(bool force) {
  if (!force && (patterns.size() != 1 || patterns[0].isNull() || patterns[0]->nFragments() < 2))
    return false;
  if (patterns.size() && !patterns[0].isNull()) {
    Chemical work = patterns[0].makeCopy();
    work->splitFragmentsPh4(ph4->fragments, ph4->excludedVolumes);
  }
  patterns.clear();
  return true;
}

int multi_match_data_t::fpmatch(const uint32_t* stored) const {
  if (!stored) return 0;
  for (int i = 0; i < items.size(); ++i) {
    const multi_match_data_item* it = items[i];
    for (int k = 0; it->keys && k < it->nKeys; ++k) {
      const uint32_t* key = it->keys + static_cast<size_t>(k) * kMmKeyWords;
      if (reverse ? subset(stored, key) : subset(key, stored)) return 1;
    }
  }
  return 0;
}

double multi_match_data_t::fpdist(const uint32_t* stored) const {
  double best = 1;
  if (!stored) return best;
  for (int i = 0; i < items.size(); ++i) {
    const multi_match_data_item* it = items[i];
    for (int k = 0; it->keys && k < it->nKeys; ++k) {
      double d = TanimotoDistance(kMmKeyWords, it->keys + static_cast<size_t>(k) * kMmKeyWords,
                                  stored, 0);
      if (d < best) best = d;
    }
  }
  return best;
}

int multi_match_data_t::molmatch(Chemical& molecule, bool exact) {
  ChemicalData* m = molecule.data();
  if (!m || m->nAtoms() == 0) return 0;
  if (ph4_2d) return m->pharmMatch2D(points2d->points, points2d->pairs, 0) ? 1 : 0;
  bool all = countAll != 0;
  if (reverse) {
    // Ring and chain bonds of the row must stay so in the pattern.
    for (int b = 0; b < m->nBonds(); ++b) m->bond(b).topology = m->bond(b).inRing ? 1 : 2;
    for (int i = 0; i < patterns.size() && i < items.size(); ++i) {
      ChemicalData* p = patterns[i].data();
      if (!p) continue;
      mt_data_t* ts = p->nAtoms() ? sizedState(items[i]->tables, p->nAtoms()) : nullptr;
      int n = fnsbuu(options, 0, p, m, ts, nullptr, false, nullptr, nullptr, all, -1, -1,
                     nullptr, -1);
      if (n) return n;
    }
    return 0;
  }
  int frag = (options & MT_MAIN_FRAGMENT) ? 1 : 0;  // 0: every atom and bond
  mt_data_t* ts = nullptr;
  const int n = m->nAtoms();
  if (n <= kMmPooledAtoms) {
    while (targets.size() <= n) targets.append(nullptr);
    mt_data_t* kept = targets[n];
    ts = sizedState(kept, n);
    targets.setAt(n, kept);
  } else {
    ts = sizedState(target, n);
  }
  // A row read into the arrays of the last one could share its shape while
  // its charges or hydrogens differ: the row side is always filled anew.
  if (ts) ts->filled = false;
  int32_t rowCyclic[4] = {0, 0, 0, 0};
  bool rowProfiled = false;
  for (int i = 0; i < patterns.size() && i < items.size(); ++i) {
    ChemicalData* p = patterns[i].data();
    if (!p) continue;
    if (exact) {
      if (m->frag_atli_size(frag) != p->frag_atli_size(frag) ||
          m->frag_boli_size(frag) != p->frag_boli_size(frag))
        continue;
    }
    // Asked for patterns with fused or bridged rings (an atom with three
    // neighbours on cycles), whose path keys screen least.
    if (items[i]->cyclic[2]) {
      if (!rowProfiled) cyclicProfile(m, rowCyclic, false);
      rowProfiled = true;
      if (!cyclicAdmits(items[i]->cyclic, rowCyclic)) continue;
    }
    mt_data_t* qs = items[i]->tables;
    if (qs && (!qs->allocated || qs->size != p->nAtoms())) qs = nullptr;
    int n = fnsbuu(options, 0, m, p, ts, qs, false, nullptr, nullptr, all, -1, -1, nullptr, -1);
    if (n) return n;
  }
  return 0;
}

bool multi_match_data_t::screensCycles() const {
  if (ph4_2d || reverse || !prepared_ || items.size() < patterns.size()) return false;
  for (int i = 0; i < patterns.size(); ++i)
    if (!patterns[i].isNull() && !items[i]->cyclic[2]) return false;
  return true;
}

bool multi_match_data_t::cyclesExclude(const PacketGraph& row) const {
  if (row.nAtoms <= 0 || !screensCycles()) return false;
  int32_t profile[4];
  profileOf(row.nAtoms, int(row.bonds.size()), [&row](int k) -> const PacketBond& { return row.bonds[size_t(k)]; },
            profile, false);
  for (int i = 0; i < patterns.size(); ++i)
    if (!patterns[i].isNull() && cyclicAdmits(items[i]->cyclic, profile)) return false;
  return true;
}

int mm_stored_key(const void* bytes, size_t length, uint32_t* out) {
  if (!bytes || !out || length != static_cast<size_t>(kMmKeyBytes)) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  for (int w = 0; w < kMmKeyWords; ++w)
    out[w] = uint32_t(b[4 * w]) | uint32_t(b[4 * w + 1]) << 8 | uint32_t(b[4 * w + 2]) << 16 |
             uint32_t(b[4 * w + 3]) << 24;
  return 1;
}
