// Directed graphs of the support namespace: construction, queries, dumps,
// components, levels and their placement, Kruskal's spanning forest,
// contraction, tree removal and the copies that refer to a source graph.
#include "sql/client/vkgraph.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "sql/client/vkcommon_msg.h"

namespace Virova_ri {

namespace {

// Holds graphs in which an arc is listed twice, in the Out list of its from node and the In list
// of its to node, so that for an arc in list d the far end is end(d). Layout runs in steps:
// setConnectedComponents numbers the components, setDagLevel assigns levels by letting DagTraverse
// consume a RefDiGraph copy while hooks write to the source nodes, optimizeDagLevel tightens the
// levels, and optimizeDagLevelX places nodes within each component and level. The later steps read
// what the earlier ones stored in the nodes and in maxDagLevel. Deleting a node frees its arcs
// too, so code that deletes while walking first collects node pointers in a vector.
const uint64_t kNone = size_max;

// Dumps go through the support namespace's output.
void out(const char* text) { wrOut(KivString(text)); }
void ln() { newLn(); }

// The list is a ring through its sentinel: in an empty list the first element is the sentinel
// itself, which atEnd recognises.
List::Node* firstOf(const List& l) { return l.sentinel->next; }
bool atEnd(const List& l, const List::Node* e) { return e == l.sentinel; }

DiGraph::Node* nodeAt(const List::Node* e) {
  return static_cast<DiGraph::Node*>(const_cast<Root*>(e->item));
}
DiGraph::Arc* arcAt(const List::Node* e) {
  return static_cast<DiGraph::Arc*>(const_cast<Root*>(e->item));
}

// A snapshot in list order; callers may delete nodes or alter the list while walking it, but must
// not follow a pointer whose node is gone.
std::vector<DiGraph::Node*> nodesOf(const DiGraph& g) {
  std::vector<DiGraph::Node*> v;
  for (List::Node* e = firstOf(g.nodes); !atEnd(g.nodes, e); e = e->next) v.push_back(nodeAt(e));
  return v;
}

// A loop stands in both lists of its node and so counts twice.
size_t arcCount(const DiGraph::Node* n) { return n->arcs[0].size() + n->arcs[1].size(); }

// The qsort comparison takes no extra argument, so the direction travels through g; the nodes in v
// must belong to g, because the comparison reads it from their graph pointer.
void sortByPosition(std::vector<DiGraph::Node*>& v, DiGraph& g, bool dir) {
  g.sortDirection = dir;
  if (v.size() > 1) qsort(v.data(), v.size(), sizeof(DiGraph::Node*), nodeDagLevelXComp);
}

// Level hooks: they set the levels of the source nodes of the copy.
class DagTraverse_Level : public DagTraverse {
 public:
  // Level of the node taken last; kNone until the first pop, which gives the start nodes level 0.
  uint64_t current = kNone;
  DiGraph* target;
  DagTraverse_Level(SubDiGraph& g, bool dir, DiGraph* t) : DagTraverse(g, dir), target(t) {}
  DiGraph::Node* src(DiGraph::Node* n) {
    return const_cast<DiGraph::Node*>(static_cast<SubDiGraph::Node*>(n)->sourceNode);
  }
  void processPop(DiGraph::Node* n) override { current = src(n)->dagLevel[direction]; }
  void processPush(DiGraph::Node* n) override {
    // A node is pushed when its last predecessor is taken, and the queue is first in, first out,
    // so that predecessor has the highest level of them all. The result is the longest path from a
    // start: with a->b, b->c and a->c in direction Out, c is pushed after b and gets 2, not 1.
    uint64_t level = current == kNone ? 0 : current + 1;
    src(n)->dagLevel[direction] = level;
    if (level > target->maxDagLevel) target->maxDagLevel = level;
  }
};

struct NodeDisjointSet : DisjointSet {
  DiGraph::Node* node = nullptr;
};

struct KruskalArc {
  DiGraph::Arc* arc;
  double cost;
  NodeDisjointSet* toSet;
  NodeDisjointSet* fromSet;
};

// The array holds pointers, hence the double indirection. Arcs of equal cost compare equal, and
// qsort leaves their order unspecified, so which of them enters the forest is too.
int arcCostComp(const void* a, const void* b) {
  double x = (*static_cast<KruskalArc* const*>(a))->cost;
  double y = (*static_cast<KruskalArc* const*>(b))->cost;
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// An undefined level is the largest uint64_t and sorts last.
int nodeDagLevelComp(const void* a, const void* b) {
  uint64_t x = (*static_cast<DiGraph::Node* const*>(a))->dagLevel[0];
  uint64_t y = (*static_cast<DiGraph::Node* const*>(b))->dagLevel[0];
  return x < y ? -1 : (x > y ? 1 : 0);
}

// The address breaks ties, so distinct nodes never compare equal.
int nodeDagLevelXComp(const void* a, const void* b) {
  const DiGraph::Node* m = *static_cast<DiGraph::Node* const*>(a);
  const DiGraph::Node* n = *static_cast<DiGraph::Node* const*>(b);
  bool dir = m->graph->sortDirection;
  if (m->position[dir] != n->position[dir]) return m->position[dir] < n->position[dir] ? -1 : 1;
  if (m == n) return 0;
  return m < n ? -1 : 1;
}

// ---- nodes and arcs

DiGraph::Node::Node(DiGraph& g) : graph(&g), component(kNone) {
  dagLevel[0] = dagLevel[1] = kNone;
  position[0] = position[1] = kNone;
  // The node enters the graph's list itself, and the graph deletes it from there, so nodes must be
  // created with new.
  entry = g.nodes.push_back(this);
}

// Each deleted arc takes its elements out of the lists at both ends, so the loop restarts from the
// new first element instead of stepping on. A loop arc is already gone from the Out list after the
// In pass.
DiGraph::Node::~Node() {
  for (int d = 0; d < 2; ++d)
    while (!arcs[d].empty()) delete arcAt(firstOf(arcs[d]));
  delete entry;
}

KivString DiGraph::Node::name() const { return KivString::printf("%p", static_cast<const void*>(this)); }

void DiGraph::Node::printContent() const {
  for (int d = 0; d < 2; ++d) {
    out(d ? "  Out-DAG level: " : "  In-DAG level: ");
    if (dagLevel[d] == kNone) {
      out("undefined");
    } else {
      char text[24];
      snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(dagLevel[d]));
      out(text);
    }
  }
}

void DiGraph::Node::contractContent(const Node*) {}

void DiGraph::Node::print() const {
  out(name().c_str());
  ln();
  printContent();
  ln();
  for (int d = 0; d < 2; ++d) {
    if (arcs[d].empty()) continue;
    out(d ? "  Out:" : "  In:");
    ln();
    for (List::Node* e = firstOf(arcs[d]); !atEnd(arcs[d], e); e = e->next) {
      const Arc* a = arcAt(e);
      out("    ");
      out(a->end(d)->name().c_str());
      out(": ");
      a->printContent();
      ln();
    }
  }
}

bool DiGraph::Node::connectedTo(const Node* other) const {
  for (int d = 0; d < 2; ++d)
    for (List::Node* e = firstOf(arcs[d]); !atEnd(arcs[d], e); e = e->next)
      if (arcAt(e)->end(d) == other) return true;
  return false;
}

// Nodes already in s are expanded again on purpose: one first reached with little depth left may
// be reached later by a shorter path with more. The depth alone bounds the recursion, also on
// cycles.
void DiGraph::Node::getNeighbors(Set& s, size_t depth) const {
  s.insert(this);
  if (depth == 0) return;
  for (int d = 0; d < 2; ++d)
    for (List::Node* e = firstOf(arcs[d]); !atEnd(arcs[d], e); e = e->next)
      arcAt(e)->end(d)->getNeighbors(s, depth - 1);
}

// Positions are centres and each half size is rounded down. Sizes 4 and 4 with centres 2 and 6
// give half 4, so they touch without overlapping; centres 2 and 5 overlap. The test adds rather
// than subtracts, so small positions can't wrap below zero, but both positions must be set, as
// kNone plus half would wrap.
bool DiGraph::Node::overlap(const Node* other, bool dir) const {
  uint64_t half = size / 2 + other->size / 2;
  uint64_t a = position[dir], b = other->position[dir];
  return b < a + half && a < b + half;
}

bool DiGraph::Node::touch(const Node* other, bool dir) const {
  uint64_t half = size / 2 + other->size / 2;
  uint64_t a = position[dir], b = other->position[dir];
  return overlap(other, dir) || a + half == b || b + half == a;
}

// Moves the arcs of other here and deletes it, so other must be a different node. An arc whose far
// end is already a neighbour in the same direction is merged into the existing arc through
// contractContent. An arc between the two nodes has this node as its far end and, if moved,
// becomes a loop.
void DiGraph::Node::contract(Node* other) {
  contractContent(other);
  for (int d = 0; d < 2; ++d) {
    KivMap<const Node*, Arc*> mine;
    for (List::Node* e = firstOf(arcs[d]); !atEnd(arcs[d], e); e = e->next) {
      Arc* b = arcAt(e);
      if (!mine.contains(b->end(d))) mine.insert(b->end(d), b);
    }
    List& theirs = other->arcs[d];
    for (List::Node* e = firstOf(theirs); !atEnd(theirs, e);) {
      // Taken first, since moving the arc deletes e.
      List::Node* next = e->next;
      Arc* a = arcAt(e);
      auto found = mine.find(a->end(d));
      if (found != mine.end()) {
        // The arc a stays in the list of other and is freed with it below.
        found.value()->contractContent(a);
      } else {
        // Removes the arc from the list of other only; its element at the far end remains valid,
        // so just one end and one entry need replacing.
        delete e;
        if (d) {
          a->from = this;
          a->fromEntry = arcs[1].push_back(a);
        } else {
          a->to = this;
          a->toEntry = arcs[0].push_back(a);
        }
      }
      e = next;
    }
  }
  delete other;
}

DiGraph::Arc::Arc(Node* f, Node* t) : from(f), to(t) {
  fromEntry = f->arcs[1].push_back(this);
  toEntry = t->arcs[0].push_back(this);
  setInvisible();
}

DiGraph::Arc::~Arc() {
  delete fromEntry;
  delete toEntry;
}

void DiGraph::Arc::setInvisible() {
  for (int32_t& c : coordinates) c = INT32_MIN;
}

void DiGraph::Arc::printContent() const {}
double DiGraph::Arc::getCost() const { return 1.0; }
void DiGraph::Arc::contractContent(const Arc*) {}

// Squared distance from (x, y) to the segment, with t the projection as a fraction of its length.
// For (0,0)-(4,0) and the point (6,3), t is 24/16 = 1.5, so the nearest point is the end (4,0) and
// the result is 4 + 9 = 13.
double DiGraph::Arc::dist2(double x1, double y1, double x2, double y2, double x, double y) {
  double dx = x2 - x1, dy = y2 - y1;
  double len2 = dx * dx + dy * dy;
  // A segment of no length is its first end.
  double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
  double px, py;
  if (t <= 0) {
    px = x1, py = y1;
  } else if (t >= 1) {
    px = x2, py = y2;
  } else {
    px = x1 + t * dx, py = y1 + t * dy;
  }
  return (x - px) * (x - px) + (y - py) * (y - py);
}

// ---- the graph

DiGraph::~DiGraph() {
  while (!nodes.empty()) delete nodeAt(firstOf(nodes));
}

void DiGraph::print() const {
  for (DiGraph::Node* n : nodesOf(*this)) {
    n->print();
    ln();
  }
}

size_t DiGraph::arcsSize() const {
  size_t total = 0;
  // An arc is in exactly one In list, so summing these counts it once.
  for (DiGraph::Node* n : nodesOf(*this)) total += n->arcs[0].size();
  return total;
}

void DiGraph::merge(DiGraph& other) {
  // Done before the lists are joined, while nodesOf(other) still yields just the nodes to
  // redirect. Component numbers and levels are not recomputed, so equal numbers may afterwards
  // mean unrelated nodes until setConnectedComponents runs again.
  for (DiGraph::Node* n : nodesOf(other)) n->graph = this;
  nodes.merge(other.nodes);
}

// Arcs are followed both ways, so direction does not matter. The explicit stack keeps long chains
// from deepening the call stack.
void DiGraph::setConnectedComponents() {
  componentSizes = GVector<uint64_t>();
  std::vector<DiGraph::Node*> all = nodesOf(*this);
  for (DiGraph::Node* n : all) n->component = kNone;
  uint64_t c = 0;
  std::vector<DiGraph::Node*> stack;
  for (DiGraph::Node* start : all) {
    if (start->component != kNone) continue;
    uint64_t count = 0;
    start->component = c;
    stack.push_back(start);
    while (!stack.empty()) {
      DiGraph::Node* q = stack.back();
      stack.pop_back();
      ++count;
      for (int d = 0; d < 2; ++d)
        for (List::Node* e = firstOf(q->arcs[d]); !atEnd(q->arcs[d], e); e = e->next) {
          DiGraph::Node* w = arcAt(e)->end(d);
          if (w->component != kNone) continue;
          // Numbered when pushed, not when popped, so a node reachable by several arcs is stacked
          // and counted once.
          w->component = c;
          stack.push_back(w);
        }
    }
    componentSizes.append(count);
    ++c;
  }
}

void DiGraph::printConnectedComponents(bool all) const {
  KivMap<uint64_t, std::vector<DiGraph::Node*>> groups;
  for (DiGraph::Node* n : nodesOf(*this)) groups[n->component].push_back(n);
  // The heading counts all groups, while k numbers just the printed ones: sizes 1, 3 and 1 without
  // all give a count of 3 and a single section 1.
  out(KivString::printf("# Connected components: %d", groups.count()).c_str());
  ln();
  int k = 0;
  for (auto g = groups.begin(); g != groups.end(); ++g) {
    std::vector<DiGraph::Node*>& members = g.value();
    if (members.size() == 1 && !all) continue;
    ++k;
    ln();
    out(KivString::printf("# %d:", k).c_str());
    ln();
    qsort(members.data(), members.size(), sizeof(DiGraph::Node*), nodeDagLevelComp);
    for (DiGraph::Node* n : members) n->print();
  }
  ln();
  ln();
}

// Returns false if there is a cycle: nodes on it or behind it never lose their last predecessor,
// are not taken and keep kNone. An empty graph gives true.
bool DiGraph::setDagLevel(bool dir) {
  std::vector<DiGraph::Node*> all = nodesOf(*this);
  for (DiGraph::Node* n : all) n->dagLevel[dir] = kNone;
  maxDagLevel = 0;
  // The traversal deletes what it visits, so it works on a copy; the hooks reach through
  // sourceNode to set the levels here.
  RefDiGraph copy(*this);
  DagTraverse_Level level(copy, dir, this);
  return level.run() == all.size();
}

// Needs levels from a successful setDagLevel for the same dir, made last, because maxDagLevel is
// shared by both directions and an undefined level would wrap the subtractions.
void DiGraph::optimizeDagLevel(bool dir) {
  Progress progress(KivString("Optimize graph levels"), -2, 0, true);
  bool changed = true;
  // Every pass leaves a valid layering, so an interrupt just stops here.
  for (int pass = 0; changed && progress(pass); ++pass) {
    changed = false;
    for (DiGraph::Node* n : nodesOf(*this)) {
      if (!n->arcs[!dir].empty()) continue;
      // The group: nodes reached along list dir one level up at each step.
      KivMap<const DiGraph::Node*, bool> inGroup;
      std::vector<DiGraph::Node*> group{n};
      inGroup.insert(n, true);
      for (size_t i = 0; i < group.size(); ++i) {
        DiGraph::Node* q = group[i];
        for (List::Node* e = firstOf(q->arcs[dir]); !atEnd(q->arcs[dir], e); e = e->next) {
          DiGraph::Node* w = arcAt(e)->end(dir);
          // A neighbour exactly one level up has no room to spare, so it must move with the group;
          // farther ones stay outside and limit the slack.
          if (w->dagLevel[dir] != q->dagLevel[dir] + 1 || inGroup.contains(w)) continue;
          inGroup.insert(w, true);
          group.push_back(w);
        }
      }
      uint64_t slack = kNone;
      size_t boundary[2] = {0, 0};
      for (DiGraph::Node* q : group) {
        uint64_t room = maxDagLevel - q->dagLevel[dir];
        if (room < slack) slack = room;
        for (int d = 0; d < 2; ++d)
          for (List::Node* e = firstOf(q->arcs[d]); !atEnd(q->arcs[d], e); e = e->next) {
            DiGraph::Node* w = arcAt(e)->end(d);
            if (inGroup.contains(w)) continue;
            ++boundary[d];
            if (d == dir) {
              uint64_t bound = w->dagLevel[dir] - q->dagLevel[dir] - 1;
              if (bound < slack) slack = bound;
            }
          }
      }
      // Raising the group shortens its boundary arcs in list dir and lengthens those in the other
      // list. With 3 against 1 and slack 2, the total arc length falls by 4. Since each change
      // lowers that total, the passes come to an end.
      if (slack != 0 && boundary[dir] > boundary[!dir]) {
        for (DiGraph::Node* q : group) q->dagLevel[dir] += slack;
        changed = true;
      }
    }
  }
}

namespace {

// Mean of far-end positions less the member offsets over all arcs of the
// members; at least floor when there are none or the mean is not positive.
uint64_t meanPosition(const std::vector<DiGraph::Node*>& members, const std::vector<uint64_t>& offset,
                      bool dir, uint64_t floor) {
  double sum = 0;
  size_t count = 0;
  for (size_t m = 0; m < members.size(); ++m) {
    const DiGraph::Node* q = members[m];
    for (int d = 0; d < 2; ++d)
      for (List::Node* e = firstOf(q->arcs[d]); !atEnd(q->arcs[d], e); e = e->next) {
        // Subtracting the offset turns each far end into a wish for the centre of the first
        // member: offsets 0 and 4 with far ends at 10 and 20 wish for 10 and 16, mean 13. Doubles
        // allow negative differences.
        sum += static_cast<double>(arcAt(e)->end(d)->position[dir]) - static_cast<double>(offset[m]);
        ++count;
      }
  }
  if (count == 0) return floor;
  double mean = sum / static_cast<double>(count);
  // Tested before the cast, since converting a negative double to an unsigned integer is
  // undefined.
  if (mean <= 0) return floor;
  uint64_t p = static_cast<uint64_t>(mean);
  return p < floor ? floor : p;
}

// One scan of a group sorted by position: re-places the first run holding
// an overlap as a packed block and answers true, or answers false.
bool replaceOverlappingRun(std::vector<DiGraph::Node*>& group, DiGraph& g, bool dir) {
  sortByPosition(group, g, dir);
  size_t i = 0;
  while (i < group.size()) {
    size_t j = i + 1;
    bool overlapping = false;
    while (j < group.size()) {
      bool touching = false;
      // The whole run is checked, not just its last member: a node of size 20 centred at 10 still
      // overlaps one at 15 that lies clear of a small node at 11.
      for (size_t r = i; r < j; ++r) {
        if (group[r]->touch(group[j], dir)) touching = true;
        if (group[r]->overlap(group[j], dir)) overlapping = true;
      }
      if (!touching) break;
      ++j;
    }
    if (overlapping) {
      std::vector<DiGraph::Node*> run(group.begin() + i, group.begin() + j);
      std::vector<uint64_t> offset(run.size(), 0);
      // Distance of each centre from the first one when the run is packed in its present order.
      for (size_t m = 1; m < run.size(); ++m) offset[m] = offset[m - 1] + (run[m]->size + run[m - 1]->size) / 2;
      run[0]->position[dir] = meanPosition(run, offset, dir, run[0]->size / 2);
      for (size_t m = 1; m < run.size(); ++m) {
        uint64_t p = 0;
        for (size_t r = 0; r < m; ++r) {
          // Halves are rounded as in overlap, so the members end up touching at most.
          uint64_t clear = run[r]->position[dir] + run[r]->size / 2 + run[m]->size / 2;
          if (clear > p) p = clear;
        }
        run[m]->position[dir] = p;
      }
      // The moved block may now meet its neighbours or change the order, so the caller scans again
      // from a fresh sort.
      return true;
    }
    i = j;
  }
  return false;
}

}  // namespace

void DiGraph::optimizeDagLevelX(bool dir) {
  KivMap<std::pair<uint64_t, uint64_t>, std::vector<DiGraph::Node*>> groups;
  for (DiGraph::Node* n : nodesOf(*this)) groups[std::make_pair(n->component, n->dagLevel[dir])].push_back(n);
  for (auto g = groups.begin(); g != groups.end(); ++g) {
    std::vector<DiGraph::Node*>& members = g.value();
    // A temporary sort key: more arcs in list dir give a smaller value, so the best connected
    // nodes come first. The packing below overwrites it, and all groups are packed before the
    // rounds read any far-end position.
    for (DiGraph::Node* n : members) n->position[dir] = kNone - n->arcs[dir].size();
    sortByPosition(members, *this, dir);
    // Packs the group from 0: sizes 4 and 6 get centres 2 and 2 + 2 + 3 = 7. Every group starts at
    // 0, so positions of different components share the same range.
    for (size_t m = 0; m < members.size(); ++m)
      members[m]->position[dir] =
          m == 0 ? members[m]->size / 2
                 : members[m - 1]->position[dir] + members[m - 1]->size / 2 + members[m]->size / 2;
  }
  const std::vector<uint64_t> noOffset(1, 0);
  for (int round = 0; round < 5; ++round) {
    for (auto g = groups.begin(); g != groups.end(); ++g) {
      std::vector<DiGraph::Node*>& members = g.value();
      // Nodes without arcs have nothing to pull them and keep their place unless a run is
      // re-placed. Far ends moved earlier in the same round already count with their new position.
      for (DiGraph::Node* n : members)
        if (arcCount(n) > 0) n->position[dir] = meanPosition({n}, noOffset, dir, n->size / 2);
      while (replaceOverlappingRun(members, *this, dir)) {
      }
    }
  }
}

void DiGraph::minSpanningTree() {
  std::vector<DiGraph::Node*> all = nodesOf(*this);
  // Sized once and never grown, so the pointers kept in setOf stay valid.
  std::vector<NodeDisjointSet> sets(all.size());
  KivMap<const DiGraph::Node*, NodeDisjointSet*> setOf;
  for (size_t i = 0; i < all.size(); ++i) {
    sets[i].node = all[i];
    setOf.insert(all[i], &sets[i]);
  }
  std::vector<KruskalArc> candidates;
  for (DiGraph::Node* n : all)
    for (List::Node* e = firstOf(n->arcs[0]); !atEnd(n->arcs[0], e); e = e->next) {
      DiGraph::Arc* a = arcAt(e);
      a->inTree = false;
      if (a->from == a->to) continue;
      candidates.push_back(KruskalArc{a, a->getCost(), setOf[a->to], setOf[a->from]});
    }
  std::vector<KruskalArc*> order;
  // Pointers are taken only after candidates is complete, as growing the vector would move its
  // elements.
  for (KruskalArc& k : candidates) order.push_back(&k);
  if (order.size() > 1) qsort(order.data(), order.size(), sizeof(KruskalArc*), arcCostComp);
  for (KruskalArc* k : order) {
    // Ends in one cluster are already joined by chosen arcs, and another would close a cycle. With
    // costs a-b 1, b-c 2 and a-c 3, the third is skipped. Each component gets its own tree.
    if (k->toSet->getCluster() == k->fromSet->getCluster()) continue;
    k->toSet->setSameCluster(k->fromSet);
    k->arc->inTree = true;
  }
}

// Strips leaves until none is left; cycles and the paths between them survive.
void DiGraph::deleteTrees() {
  std::vector<DiGraph::Node*> queue;
  for (DiGraph::Node* n : nodesOf(*this))
    if (arcCount(n) < 2) queue.push_back(n);
  for (size_t i = 0; i < queue.size(); ++i) {
    DiGraph::Node* n = queue[i];
    for (int d = 0; d < 2; ++d)
      for (List::Node* e = firstOf(n->arcs[d]); !atEnd(n->arcs[d], e); e = e->next) {
        DiGraph::Node* w = arcAt(e)->end(d);
        // Deleting n leaves w with one arc, making it a leaf. Testing for exactly 2 queues w once:
        // in the chain a-b-c, b is queued when a is taken, and has one arc left when c is.
        if (w != n && arcCount(w) == 2) queue.push_back(w);
      }
    delete n;
  }
}

void DiGraph::deleteOut(const Node* n, bool dir) {
  // Every reachable node is found first, so that no arc is followed after
  // a deletion has removed it; each is deleted once, n last.
  KivMap<const DiGraph::Node*, bool> seen;
  std::vector<DiGraph::Node*> found{const_cast<DiGraph::Node*>(n)};
  seen.insert(n, true);
  for (size_t i = 0; i < found.size(); ++i) {
    DiGraph::Node* q = found[i];
    for (List::Node* e = firstOf(q->arcs[dir]); !atEnd(q->arcs[dir], e); e = e->next) {
      DiGraph::Node* w = arcAt(e)->end(dir);
      if (seen.contains(w)) continue;
      seen.insert(w, true);
      found.push_back(w);
    }
  }
  for (size_t i = found.size(); i-- > 0;) delete found[i];
}

// ---- copies that refer to a source graph

SubDiGraph::SubDiGraph(const DiGraph& s) : source(&s) {}

// Writes into the source despite the const pointer, and only for nodes still present in this
// graph.
void SubDiGraph::transferDagLevel(bool dir) {
  for (DiGraph::Node* n : nodesOf(*this)) {
    DiGraph::Node* s = const_cast<DiGraph::Node*>(static_cast<SubDiGraph::Node*>(n)->sourceNode);
    s->dagLevel[dir] = n->dagLevel[dir];
    s->position[dir] = n->position[dir];
  }
  const_cast<DiGraph*>(source)->maxDagLevel = maxDagLevel;
}

void SubDiGraph::transferConnectedComponents() {
  for (DiGraph::Node* n : nodesOf(*this))
    const_cast<DiGraph::Node*>(static_cast<SubDiGraph::Node*>(n)->sourceNode)->component = n->component;
  const_cast<DiGraph*>(source)->componentSizes = componentSizes;
}

SubDiGraph::Node::Node(SubDiGraph& g, const DiGraph::Node* s) : DiGraph::Node(g), sourceNode(s) {
  // The first sub-node made for a source node stays in the map, and arcs made later attach to it.
  if (!g.nodeMap.contains(s)) g.nodeMap.insert(s, this);
}

KivString SubDiGraph::Node::name() const { return sourceNode->name(); }
void SubDiGraph::Node::printContent() const { sourceNode->printContent(); }

namespace {
DiGraph::Node* subNode(SubDiGraph& g, const DiGraph::Node* s) { return g.nodeMap[s]; }
}  // namespace

// Both ends are looked up in nodeMap, so their sub-nodes must exist before the arc is made.
SubDiGraph::Arc::Arc(SubDiGraph& g, const DiGraph::Arc* s)
    : DiGraph::Arc(subNode(g, s->from), subNode(g, s->to)), sourceArc(s) {}

void SubDiGraph::Arc::printContent() const { sourceArc->printContent(); }
double SubDiGraph::Arc::getCost() const { return sourceArc->getCost(); }

RefDiGraph::RefDiGraph(const DiGraph& s) : SubDiGraph(s) {
  componentSizes = s.componentSizes;
  maxDagLevel = s.maxDagLevel;
  std::vector<DiGraph::Node*> all = nodesOf(s);
  for (DiGraph::Node* n : all) new RefDiGraph::Node(*this, n);
  for (DiGraph::Node* n : all)
    for (List::Node* e = firstOf(n->arcs[0]); !atEnd(n->arcs[0], e); e = e->next) new SubDiGraph::Arc(*this, arcAt(e));
  // The map serves only the construction of the arcs; a traversal deletes sub-nodes, and the map
  // would keep dangling pointers to them.
  nodeMap = KivMap<const DiGraph::Node*, DiGraph::Node*>();
}

RefDiGraph::Node::Node(RefDiGraph& g, const DiGraph::Node* s) : SubDiGraph::Node(g, s) {
  size = s->size;
  component = s->component;
  for (int d = 0; d < 2; ++d) {
    dagLevel[d] = s->dagLevel[d];
    position[d] = s->position[d];
  }
}

// ---- traversal

void DagTraverse::processPop(DiGraph::Node*) {}
void DagTraverse::processPush(DiGraph::Node*) {}

// Consumes the graph; nodes on or behind a cycle remain in it, so a result below the node count
// reveals one.
size_t DagTraverse::run() {
  bool dir = direction;
  std::vector<DiGraph::Node*> queue;
  for (DiGraph::Node* n : nodesOf(*graph))
    if (n->arcs[!dir].empty()) {
      queue.push_back(n);
      processPush(n);
    }
  size_t taken = 0;
  for (size_t i = 0; i < queue.size(); ++i) {
    DiGraph::Node* n = queue[i];
    // Collected before n is deleted, because its arcs go with it. Parallel arcs to one target
    // yield a single entry, so the target is not queued twice.
    KivMap<DiGraph::Node*, bool> next;  // pointer order, each once
    for (List::Node* e = firstOf(n->arcs[dir]); !atEnd(n->arcs[dir], e); e = e->next) next.insert(arcAt(e)->end(dir), true);
    // The hook runs while n is still alive, and before its successors are pushed, which the level
    // hooks depend on.
    processPop(n);
    delete n;
    ++taken;
    for (auto w = next.begin(); w != next.end(); ++w) {
      DiGraph::Node* q = w.key();
      if (q != n && q->arcs[!dir].empty()) {
        queue.push_back(q);
        processPush(q);
      }
    }
  }
  return taken;
}

}  // namespace Virova_ri
