// The SMILES writer: ChemicalData::smiles and its walk. A depth-first walk
// over the spanning tree writes every atom and bond once; ring closures
// get the lowest free number at their first end and the bond text at the
// second. Unique SMILES takes canonical ranks whose ties are broken by
// trying each candidate and keeping the least text, so the text does not
// depend on atom order. Stereo marks follow from the stored parities and
// the order of writing; "/" and "\" marks from the double bonds' cis/trans
// data. The working marks live in the walk's state, not on the chemical.
#include "chem/smiles/smileswriter.h"

#include <algorithm>  // for std::sort, std::stable_partition
#include <cmath>
#include <cstdio>

#include "chem/model/cipranks.h"
#include "chem/model/kivhuffman.h"

namespace smileswriter_cpp {

enum : unsigned {
  SF_UNIQUE = 1u << 1,
  SF_STEREO = 1u << 2,
  SF_ANY_ATOM = 1u << 3,
  SF_AROMATIC = 1u << 4,
  SF_NO_BONDS = 1u << 5,
  SF_LABELS = 1u << 6,
  SF_DIRECTIONS = 1u << 8,
  SF_HCOUNT = 1u << 10,
  SF_FROM_STAR = 1u << 12,
  SF_OUTER = 1u << 13,
  SF_INNER = 1u << 14,
  SF_COORDS = 1u << 17,
  SF_COMPRESS = 1u << 20,
};

const uint32_t kLabels = AT_CHIR_S | AT_CHIR_R;
const uint32_t kDirs = BO_DIR_UP | BO_DIR_DOWN;

bool oneLabel(const S_KIV_AT& a) {
  uint32_t l = a.flags & kLabels;
  return l == AT_CHIR_S || l == AT_CHIR_R;
}

// Neighbours of one atom: most atoms have few, so they stay on the stack.
class NeighbourList {
public:
  void push_back(const neighbour_t& e) {
    if (n_ < kLocal) local_[n_] = e;
    else {
      if (n_ == kLocal) more_.assign(local_, local_ + kLocal);
      more_.push_back(e);
    }
    ++n_;
  }
  neighbour_t* begin() { return n_ <= kLocal ? local_ : more_.data(); }
  neighbour_t* end() { return begin() + n_; }
  size_t size() const { return size_t(n_); }
  bool empty() const { return n_ == 0; }
  neighbour_t& operator[](size_t i) { return begin()[i]; }

private:
  static const int kLocal = 8;
  neighbour_t local_[kLocal];
  std::vector<neighbour_t> more_;
  int n_ = 0;
};

// ---- the walk's tree ----

// The walk's tree for a text in atom order: a depth-first pass in the
// order of the walk (neighbours by index, by rank for unique text), where
// a bond to an atom an earlier branch has reached closes a ring. A chemical
// read from SMILES has its atoms in text order, so it is written back in
// the order of its text, whatever tree bonds perception has marked.
void followTree(ChemicalData& c, S_SMILES_WALK& w, int at, std::vector<char>& seen) {
  seen[size_t(at)] = 1;
  NeighbourList list;
  for (const auto& nb : w.nbrs(at)) {
    if (seen[size_t(nb.first)]) continue;
    neighbour_t e;
    e.index = nb.first;
    e.saved = nb.second;
    e.atom = &c.atom(nb.first);
    list.push_back(e);
  }
  if (w.flags & SF_UNIQUE)
    stableSortSmall(list.begin(), list.end(),
                    [](const neighbour_t& x, const neighbour_t& y) { return cmp_neibour_cip(&x, &y) < 0; });
  for (const neighbour_t& e : list) {
    size_t b = size_t(e.saved);
    if (seen[size_t(e.index)]) {
      w.tree[b] = 0;
      continue;
    }
    w.tree[b] = 1;
    followTree(c, w, e.index, seen);
  }
}

// The mark of a bond written from at to its other atom: the stored mark
// reads from atomA to atomB, so the other way round it turns.
char directionMark(const S_BO& b, int at) {
  uint32_t f = b.flags & kDirs;
  if (!f) return 0;
  bool up = (f == BO_DIR_UP) == (b.atomA == at);
  return up ? '/' : '\\';
}

uint32_t oppositeMark(uint32_t f) { return f == BO_DIR_UP ? uint32_t(BO_DIR_DOWN) : uint32_t(BO_DIR_UP); }

// The mark of b read from the atom from (0 none).
uint32_t readMark(const S_BO& b, int from) {
  uint32_t f = b.flags & kDirs;
  return !f || b.atomA == from ? f : oppositeMark(f);
}

void setMark(S_BO& b, int from, uint32_t f) {
  b.flags = (b.flags & ~kDirs) | (b.atomA == from ? f : oppositeMark(f));
}

// ---- unique text ----

// Judges the leaves of the canonical search by their text. The best
// leaf's walk tree and order of parts are kept with its text: the final
// write follows the same ranks and needs them again.
class LeastText : public CipLeafTest {
public:
  LeastText(ChemicalData& c, S_SMILES_WALK& w) : c_(c), w_(w) {}
  int compare() override {
    text();
    fresh_ = true;
    int r = cur_.compare(best_);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  void keep() override {
    if (!fresh_) text();
    best_.swap(cur_);
    bestOrder_.swap(curOrder_);
    bestTree_ = w_.tree;
    fresh_ = false;
  }
  const std::string& best() const { return best_; }
  const std::vector<neighbour_t>& bestOrder() const { return bestOrder_; }
  const std::vector<char>& bestTree() const { return bestTree_; }

private:
  void text();
  ChemicalData& c_;
  S_SMILES_WALK& w_;
  std::string cur_, best_;
  std::vector<neighbour_t> curOrder_, bestOrder_;
  std::vector<char> bestTree_;
  bool fresh_ = false;
};

void resetWalk(S_SMILES_WALK& w) {
  w.visited.assign(size_t(w.n), 0);
  w.percent.assign(size_t(w.n), 0);
  w.writeOrder.assign(size_t(w.n), 0);
  for (auto& v : w.closing) v.clear();
  w.numberInUse.assign(w.numberInUse.size(), 0);
}

// The whole text from the order array: every part from its first atom.
void writeParts(ChemicalData& c, S_SMILES_WALK& w, const std::vector<neighbour_t>& order,
                std::string& out) {
  for (const neighbour_t& e : order) {
    if (w.visited[size_t(e.index)]) continue;
    if (!out.empty()) out += '.';
    c.at_smiles1(w, -1, e.index, out);
  }
}

// The present leaf's text into cur_, its order of parts into curOrder_.
void LeastText::text() {
  resetWalk(w_);
  c_.buildUniqueTree(w_, curOrder_);
  resetWalk(w_);
  cur_.clear();
  writeParts(c_, w_, curOrder_, cur_);
}

void appendCoords(const ChemicalData& c, const GVector<WPoint>& pts, std::string& out) {
  out += '|';
  bool is3D = c.dim() == 3;
  if (is3D) out += "3D:";
  char buf[96];
  for (int i = 0; i < pts.size(); ++i) {
    const WPoint& p = pts[i];
    if (is3D) std::snprintf(buf, sizeof buf, "%s%.2f,%.2f,%.2f", i ? "," : "", p.x, p.y, p.z);
    else std::snprintf(buf, sizeof buf, "%s%.2f,%.2f", i ? "," : "", p.x, p.y);
    out += buf;
  }
}

// Every atom's (neighbour, bond) pairs in one block, by neighbour index;
// loops and bonds to atoms beyond the count are left out.
void indexNeighbours(ChemicalData& c, S_SMILES_WALK& w) {
  const int n = c.nAtoms(), m = c.nBonds();
  w.nbrStart.assign(size_t(n) + 1, 0);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = c.bond(k);
    if (b.atomA == b.atomB || b.atomA >= n || b.atomB >= n) continue;
    ++w.nbrStart[size_t(b.atomA) + 1];
    ++w.nbrStart[size_t(b.atomB) + 1];
  }
  for (int i = 0; i < n; ++i) w.nbrStart[size_t(i) + 1] += w.nbrStart[size_t(i)];
  w.nbrPairs.resize(size_t(w.nbrStart[size_t(n)]));
  std::vector<int> fill(w.nbrStart.begin(), w.nbrStart.end() - 1);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = c.bond(k);
    if (b.atomA == b.atomB || b.atomA >= n || b.atomB >= n) continue;
    w.nbrPairs[size_t(fill[b.atomA]++)] = {b.atomB, k};
    w.nbrPairs[size_t(fill[b.atomB]++)] = {b.atomA, k};
  }
  // The pairs differ by their bond: a plain sort gives the stable order.
  for (int i = 0; i < n; ++i)
    std::sort(w.nbrPairs.begin() + w.nbrStart[size_t(i)], w.nbrPairs.begin() + w.nbrStart[size_t(i) + 1]);
}

KivString writeSmiles(ChemicalData& c, unsigned flags, int start) {
  c.assignCisTransForSmiles();
  if (flags & SF_LABELS) c.labelList = KivString();
  const int n = c.nAtoms();
  if (flags & SF_UNIQUE) {
    flags |= SF_AROMATIC;
    if ((flags & SF_STEREO) && !(flags & SF_INNER)) {
      bool open = false;
      for (int i = 0; i < n && !open; ++i)
        open = c.atom(i).parity != 0 && !oneLabel(c.atom(i));
      if (open) {
        writeSmiles(c, flags | SF_AROMATIC | SF_INNER, start);
        for (int i = 0; i < n; ++i)
          if (oneLabel(c.atom(i))) c.atom(i).smilesChirality = 0;
        flags |= SF_AROMATIC | SF_OUTER;
      }
    }
  }
  if (n == 0) return KivString();
  const int m = c.nBonds();

  // Ranks and the bonds' written marks are the writer's own: saved here and
  // put back before return.
  std::vector<uint32_t> ranks(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ranks[size_t(i)] = c.atom(i).cipRank;
  std::vector<uint32_t> bondMarks(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) bondMarks[size_t(k)] = c.bond(k).flags & BO_SWAP_ENDS;

  S_SMILES_WALK w;
  w.flags = flags;
  w.n = n;
  // The ranks the stereo labels refer to (only the marks of labelled atoms
  // read them), which also order a unique walk from a given start atom.
  if (flags & SF_STEREO) {
    bool labelled = (flags & SF_UNIQUE) && start >= 0;
    for (int i = 0; i < n && !labelled; ++i) labelled = oneLabel(c.atom(i));
    if (labelled) c.assignCIP(CIP_AROMATIC_HALF, nullptr, 0);
  }
  w.workRank.resize(size_t(n));
  for (int i = 0; i < n; ++i) w.workRank[size_t(i)] = int(c.atom(i).cipRank);
  w.closing.assign(size_t(n), {});
  w.tree.assign(size_t(m), 0);
  indexNeighbours(c, w);
  w.numberInUse.assign(size_t(c.rings.size()) + 2, 0);
  w.atomText.assign(size_t(n), std::string());
  w.atomTextMark.assign(size_t(n), 0);
  resetWalk(w);

  std::string known;  // the text, when the search has written it
  std::vector<neighbour_t> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    order[size_t(i)].index = i;
    order[size_t(i)].atom = &c.atom(i);
  }
  if (start < 0 && (flags & SF_UNIQUE)) {
    LeastText judge(c, w);
    assignCIPSearch(c, flags | 3u, judge);
    // The best leaf's text is the text, unless the walk has more to leave
    // behind: points, labels or the stereo marks of the atoms.
    bool marks = (flags & (SF_COORDS | SF_LABELS)) != 0;
    for (int i = 0; i < n && !marks; ++i)
      marks = oneLabel(c.atom(i)) || c.atom(i).parity == 1 || c.atom(i).parity == 2;
    if (!marks) known = judge.best();
    resetWalk(w);
    if (judge.bestOrder().size() == size_t(n)) {
      order = judge.bestOrder();
      w.tree = judge.bestTree();
    } else {
      c.buildUniqueTree(w, order);
    }
    for (int k = 0; k < m; ++k) {
      S_BO& b = c.bond(k);
      b.flags = w.tree[size_t(k)] ? (b.flags | BO_TREE) : (b.flags & ~BO_TREE);
    }
  } else {
    if (start < 0 && n >= 2 && (c.atom(0).flags & kLabels)) {
      for (int i = 1; i < n; ++i)
        if (!(c.atom(i).flags & kLabels)) {
          std::swap(order[0], order[size_t(i)]);
          break;
        }
    }
    std::vector<char> seen(size_t(n), 0);
    if (start >= 0 && start < n) followTree(c, w, start, seen);
    for (const neighbour_t& e : order)
      if (!seen[size_t(e.index)]) followTree(c, w, e.index, seen);
  }
  resetWalk(w);
  if (flags & SF_FROM_STAR) {
    start = -1;
    for (int i = 0; i < n && start < 0; ++i)
      if (c.atom(i).element() == EL_ANY) start = i;
  }
  GVector<WPoint> points;
  if (flags & SF_COORDS) w.coords = &points;
  GVector<KivString> labels;
  if (flags & SF_LABELS) w.labels = &labels;

  std::string out;
  if (!known.empty() && start < 0) out.swap(known);
  else if (start >= 0 && start < n) c.at_smiles1(w, -1, start, out);
  else writeParts(c, w, order, out);

  for (int i = 0; i < n; ++i) c.atom(i).cipRank = ranks[size_t(i)];
  for (int k = 0; k < m; ++k) c.bond(k).flags = (c.bond(k).flags & ~BO_SWAP_ENDS) | bondMarks[size_t(k)];
  if (flags & SF_LABELS) {
    KivString list;
    for (int i = 0; i < labels.size(); ++i) {
      if (i) list.append(',');
      list += labels[i];
    }
    c.labelList = list;
  }
  KivString text(out.data(), int(out.size()));
  if (flags & SF_COMPRESS) {
    // A character outside the code table leaves the text plain.
    KivString packed = huffman_encode_smiles(text);
    if (!packed.isNull()) text = packed;
  }
  if ((flags & SF_COORDS) && points.size() == n) {
    std::string tail;
    appendCoords(c, points, tail);
    text += KivString(tail.data(), int(tail.size()));
  }
  return text;
}

}  // namespace smileswriter_cpp

// ---- free helpers ----

KivString getrngnum_str(int number, bool percent) {
  std::string t;
  appendRingNumber(t, number, percent);
  return KivString(t.c_str());
}

void appendRingNumber(std::string& out, int number, bool percent) {
  if (number > 9 || percent) {
    out += '%';
    out += std::to_string(number);
  } else {
    out += char('0' + number);
  }
}

int permutationParity(int count, int* values) {
  int swaps = 0;
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && values[j - 1] > values[j]; --j) {
      std::swap(values[j - 1], values[j]);
      ++swaps;
    }
  return swaps & 1;
}

int cmp_neibour_cip(const void* a, const void* b) {
  const neighbour_t* x = static_cast<const neighbour_t*>(a);
  const neighbour_t* y = static_cast<const neighbour_t*>(b);
  if (x->atom->cipRank != y->atom->cipRank) return x->atom->cipRank < y->atom->cipRank ? -1 : 1;
  return x->index == y->index ? 0 : (x->index < y->index ? -1 : 1);
}

int cmp_nei_wk(const void* a, const void* b) {
  int x = static_cast<const neighbour_t*>(a)->saved;
  int y = static_cast<const neighbour_t*>(b)->saved;
  return x == y ? 0 : (x < y ? -1 : 1);
}

// ---- the chemical's operations ----

KivString ChemicalData::smiles(unsigned options, int start) const {
  return smileswriter_cpp::writeSmiles(const_cast<ChemicalData&>(*this), options, start);
}

unsigned ChemicalData::str2smilesFlags(const char* letters) {
  static const char kLetters[] = " ustab ";
  unsigned f = 0;
  for (const char* p = letters; p && *p; ++p) {
    if (*p == ' ') continue;
    for (int k = 0; kLetters[k]; ++k)
      if (kLetters[k] == *p) {
        f |= 1u << k;
        break;
      }
  }
  return f;
}

int ChemicalData::get_rng_num(S_SMILES_WALK& w) {
  size_t r = 1;
  while (r < w.numberInUse.size() && w.numberInUse[r]) ++r;
  if (r >= w.numberInUse.size()) w.numberInUse.resize(r + 1, 0);
  w.numberInUse[r] = 1;
  return int(r);
}

KivString ChemicalData::at_sm(int at, unsigned flags, GVector<WPoint>* coords) {
  const S_KIV_AT& a = atom(at);
  if (coords) coords->append(WPoint(a.x, a.y, a.z));
  if (a.alsIndex > 0 && atomLists && a.alsIndex <= atomLists->count)
    return alsst(this, (*atomLists)[a.alsIndex - 1], a, flags);
  return atst(this, a, flags);
}

void ChemicalData::at_smiles1(S_SMILES_WALK& w, int prev, int cur, std::string& out) {
  using namespace smileswriter_cpp;
  w.visited[size_t(cur)] = 1;
  S_KIV_AT& a = atom(cur);

  // Unvisited neighbours: those through the walk's tree bonds and those
  // that close rings.
  NeighbourList treeList, ringList;
  for (const auto& nb : w.nbrs(cur)) {
    if (w.visited[size_t(nb.first)]) continue;
    neighbour_t e;
    e.index = nb.first;
    e.saved = nb.second;
    e.atom = &atom(nb.first);
    e.bondType = bond(nb.second).type;
    (w.tree[size_t(nb.second)] ? treeList : ringList).push_back(e);
  }
  auto byRank = [](const neighbour_t& x, const neighbour_t& y) {
    return cmp_neibour_cip(&x, &y) < 0;
  };
  if (w.flags & SF_UNIQUE) {
    stableSortSmall(treeList.begin(), treeList.end(), byRank);
    stableSortSmall(ringList.begin(), ringList.end(), byRank);
  }
  // A stereo double bond continues the chain: its atom's other marked
  // bonds then come before it, as branches or from the atom before, the
  // places where a "/" or "\\" mark reads the same to every reader.
  if (w.flags & SF_DIRECTIONS)
    std::stable_partition(treeList.begin(), treeList.end(), [this](const neighbour_t& e) {
      return !(bond(e.saved).type == BT_DOUBLE && (bond(e.saved).flags & (BO_CT_CIS | BO_CT_TRANS)));
    });
  std::vector<std::pair<int, int>>& closing = w.closing[size_t(cur)];
  std::sort(closing.begin(), closing.end());

  // The order of writing around this atom: where it comes from, itself
  // (standing for an implicit hydrogen), the closures, the rest.
  int next = 0;
  if (prev >= 0) w.writeOrder[size_t(prev)] = next++;
  w.writeOrder[size_t(cur)] = next++;
  for (const auto& cl : closing) w.writeOrder[size_t(bond(cl.second).other(cur))] = next++;
  for (const neighbour_t& e : ringList) w.writeOrder[size_t(e.index)] = next++;
  for (const neighbour_t& e : treeList) w.writeOrder[size_t(e.index)] = next++;

  // The stereo mark: the parity of the written order against the order
  // the stored parity refers to (ranks, highest first, for a label; atom
  // indices otherwise). With three neighbours the atom itself stands in
  // for its hydrogen, last in rank order and by its index otherwise.
  int parity = 0;
  bool byLabel = oneLabel(a);
  if (byLabel) parity = (a.flags & kLabels) == AT_CHIR_S ? 1 : 2;
  else if (a.parity == 1 || a.parity == 2) parity = a.parity;
  if (parity && int(a.nNbr) - int(a.nHNbr) >= 3) {
    // At most ten neighbours and the atom itself.
    int ref[11];
    int k = std::min(int(a.nNbr), 10);
    for (int i = 0; i < k; ++i) ref[i] = atomIndex(a.nbr[i]);
    if (byLabel) {
      stableSortSmall(ref, ref + k, [&w](int x, int y) { return w.workRank[size_t(x)] > w.workRank[size_t(y)]; });
      if (a.nNbr == 3) ref[k++] = cur;
    } else {
      if (a.nNbr == 3) ref[k++] = cur;
      std::sort(ref, ref + k);
    }
    int written[11];
    for (int i = 0; i < k; ++i) written[i] = w.writeOrder[size_t(ref[i])];
    int p = permutationParity(k, written);
    a.smilesChirality = uint8_t(p == 0 ? parity : 3 - parity);
  }

  if (w.coords) w.coords->append(WPoint(a.x, a.y, a.z));
  // The atom's text depends on the walk only through its stereo mark.
  uint8_t mark = uint8_t(a.smilesChirality + 1);
  if (w.atomTextMark[size_t(cur)] != mark) {
    w.atomText[size_t(cur)] = at_sm(cur, w.flags, nullptr).c_str();
    w.atomTextMark[size_t(cur)] = mark;
  }
  out += w.atomText[size_t(cur)];
  if (w.labels) w.labels->append(a.text);
  if (w.nbrs(cur).empty()) return;

  // Closures that end here, then those that open here; numbers closed here
  // are freed only after the openings.
  for (const auto& cl : closing) {
    S_BO& b = bond(cl.second);
    if (w.flags & SF_DIRECTIONS)
      if (char ch = directionMark(b, cur)) out += ch;
    appendBondText(out, b, w.flags, -1, -1);
    appendRingNumber(out, cl.first, w.percent[size_t(cur)] != 0);
    if (cl.first > 9) w.percent[size_t(cur)] = 1;
  }
  for (const neighbour_t& e : ringList) {
    int r = get_rng_num(w);
    appendRingNumber(out, r, w.percent[size_t(cur)] != 0);
    if (r > 9) w.percent[size_t(cur)] = 1;
    w.closing[size_t(e.index)].emplace_back(r, e.saved);
  }
  for (const auto& cl : closing) w.numberInUse[size_t(cl.first)] = 0;
  closing.clear();

  // Branches in parentheses, the last tree neighbour continues the chain.
  for (size_t i = 0; i < treeList.size(); ++i) {
    const neighbour_t& e = treeList[i];
    bool last = i + 1 == treeList.size();
    if (!last) out += '(';
    if (w.flags & SF_DIRECTIONS)
      if (char ch = directionMark(bond(e.saved), cur)) out += ch;
    appendBondText(out, bond(e.saved), w.flags, cur, e.index);
    at_smiles1(w, cur, e.index, out);
    if (!last) out += ')';
  }
}

void ChemicalData::buildUniqueTree(S_SMILES_WALK& w, std::vector<neighbour_t>& order) {
  int n = nAtoms();
  w.tree.assign(size_t(nBonds()), 1);
  order.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    order[size_t(i)].index = i;
    order[size_t(i)].atom = &atom(i);
  }
  auto byRank = [](const neighbour_t& x, const neighbour_t& y) {
    return cmp_neibour_cip(&x, &y) < 0;
  };
  std::sort(order.begin(), order.end(), byRank);
  w.visited.assign(size_t(n), 0);
  int closures = 0;
  for (const neighbour_t& e : order)
    if (!w.visited[size_t(e.index)]) buildUniqueTreeFrom(w, -1, e.index, closures);
  w.visited.assign(size_t(n), 0);
}

bool ChemicalData::buildUniqueTreeFrom(S_SMILES_WALK& w, int prev, int at, int& closures) {
  w.visited[size_t(at)] = 1;
  smileswriter_cpp::NeighbourList list;
  for (const auto& nb : w.nbrs(at)) {
    if (nb.first == prev) continue;
    neighbour_t e;
    e.index = nb.first;
    e.saved = nb.second;
    e.atom = &atom(nb.first);
    list.push_back(e);
  }
  std::sort(list.begin(), list.end(), [](const neighbour_t& x, const neighbour_t& y) {
    return cmp_neibour_cip(&x, &y) < 0;
  });
  for (const neighbour_t& e : list) {
    if (w.visited[size_t(e.index)]) {
      if (w.tree[size_t(e.saved)]) ++closures;
      w.tree[size_t(e.saved)] = 0;
    } else {
      buildUniqueTreeFrom(w, at, e.index, closures);
    }
  }
  return false;
}

bool ChemicalData::assignCisTransForSmiles() {
  using namespace smileswriter_cpp;
  int m = nBonds();
  for (int k = 0; k < m; ++k) bond(k).flags &= ~kDirs;
  std::vector<int> list;
  for (int k = 0; k < m; ++k)
    if (bond(k).flags & (BO_CT_CIS | BO_CT_TRANS)) list.push_back(k);
  auto top = [this](int k) {
    const S_BO& b = bond(k);
    return std::max(atom(b.atomA).cipRank, atom(b.atomB).cipRank);
  };
  stableSortSmall(list.data(), list.data() + list.size(), [&top](int x, int y) { return top(x) > top(y); });
  bool all = true;
  for (int k : list) {
    S_BO& d = bond(k);
    if (d.ctAt1 < 0 || d.ctAt2 < 0 || d.ctAt1 >= nAtoms() || d.ctAt2 >= nAtoms()) {
      all = false;
      continue;
    }
    if (atom(d.atomA).cipRank > atom(d.atomB).cipRank) {
      std::swap(d.atomA, d.atomB);
      std::swap(d.ctAt1, d.ctAt2);
    }
    bool trans = (d.flags & BO_CT_TRANS) != 0;
    S_BO* b1 = findBondByAtoms(&atom(d.atomA), &atom(d.ctAt1));
    S_BO* b2 = findBondByAtoms(&atom(d.atomB), &atom(d.ctAt2));
    if (!b1 || !b2) {
      all = false;
      continue;
    }
    // Marks read from atomA to atomB of their bond; here they are read
    // toward the double bond on atomA's side and away from it on atomB's:
    // the geometry is trans when the two agree.
    int a1 = d.atomA, a2 = d.atomB;
    uint32_t m1 = readMark(*b1, d.ctAt1), m2 = readMark(*b2, a2);
    if (!m1 && !m2) {
      setMark(*b1, d.ctAt1, trans ? BO_DIR_UP : BO_DIR_DOWN);
      setMark(*b2, a2, BO_DIR_UP);
    } else if (!m1) {
      setMark(*b1, d.ctAt1, trans ? m2 : oppositeMark(m2));
    } else if (!m2) {
      setMark(*b2, a2, trans ? m1 : oppositeMark(m1));
    } else if ((m1 == m2) != trans) {
      // Both marks set by earlier bonds and saying the other geometry: a
      // free neighbour bond of one end, on the other side from its
      // reference atom, says it against the far end's mark instead.
      bool done = false;
      for (int side = 0; side < 2 && !done; ++side) {
        const S_KIV_AT& e = atom(side == 0 ? a1 : a2);
        int other = side == 0 ? a2 : a1;
        S_BO* ref = side == 0 ? b1 : b2;
        uint32_t far = side == 0 ? m2 : m1;
        for (int q = 0; q < e.nNbr && !done; ++q) {
          if (atomIndex(e.nbr[q]) == other) continue;
          S_BO* x = findBondByAtoms(&e, e.nbr[q]);
          if (!x || x == ref || (x->flags & kDirs)) continue;
          uint32_t v = trans ? oppositeMark(far) : far;
          setMark(*x, side == 0 ? atomIndex(e.nbr[q]) : a2, v);
          done = true;
        }
      }
      if (!done) all = false;
    }
  }
  return all;
}
