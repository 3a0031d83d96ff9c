// Tests of the directed graphs of the support namespace: levels and their
// tightening and placement, components and their listing, the spanning
// forest, contraction, tree removal, deletion along arcs, copies and dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "sql/client/vkcommon_msg.h"
#include "sql/client/vkgraph.h"
#include "tests/engine/testshell.h"

namespace {

using Virova_ri::DiGraph;
using Virova_ri::RefDiGraph;
using Virova_ri::SubDiGraph;

// The same value stands for a level not computed for a direction, for a node whose level a cycle
// leaves open, and for a coordinate that the placement has not written.
const uint64_t U = Virova_ri::size_max;  // undefined level, no component

// Pairs of indexes into the node vector of a Fixture, first the tail and then the head of the arc.
typedef std::vector<std::pair<int, int>> ArcList;

// An arc with a caller-given cost that counts the arcs merged into it.
class CostArc : public DiGraph::Arc {
 public:
  // The base constructor gets both ends and hooks the arc into the graph; Fixture does nothing
  // further to attach it.
  CostArc(DiGraph::Node* f, DiGraph::Node* t, double c) : DiGraph::Arc(f, t), cost(c) {}
  double getCost() const override { return cost; }
  // Called on the surviving arc when a contraction makes two arcs parallel, so merged counts how
  // many arcs were absorbed; the absorbed arc itself is not looked at.
  void contractContent(const DiGraph::Arc*) override { ++merged; }
  double cost;
  int merged = 0;
};

// A graph of n nodes and the given arcs (node numbers), kept in creation
// order.
struct Fixture {
  // Nodes and arcs register here when they are constructed. The two vectors below only hold plain
  // pointers and delete nothing, so after a contraction or deletion some of their entries may no
  // longer be dereferenced.
  DiGraph g;
  std::vector<DiGraph::Node*> n;
  std::vector<CostArc*> a;
  // Costs may be shorter than arcs: an arc without a cost of its own gets 1.0, so tests that do
  // not care about costs leave the last argument out.
  Fixture(int count, const ArcList& arcs, const std::vector<double>& costs = {}) {
    for (int i = 0; i < count; ++i) n.push_back(new DiGraph::Node(g));
    for (size_t i = 0; i < arcs.size(); ++i)
      a.push_back(new CostArc(n[arcs[i].first], n[arcs[i].second], i < costs.size() ? costs[i] : 1.0));
  }
  // Index 0 of dagLevel (dir false) is the In level, counted from the sinks; index 1 (dir true) is
  // the Out level, counted from the sources. The result follows creation order, whatever the graph
  // did to its own list.
  std::vector<uint64_t> levels(bool dir) const {
    std::vector<uint64_t> v;
    for (const DiGraph::Node* p : n) v.push_back(p->dagLevel[dir]);
    return v;
  }
  // The creation numbers of the nodes still in the graph.
  std::vector<int> alive() const {
    // Walks the graph's own list and compares addresses only. The pointers in n are never followed
    // here, so entries of deleted nodes do no harm. The numbers come out in list order, which the
    // expected vectors rely on.
    std::vector<int> v;
    for (Virova_ri::List::Node* e = g.nodes.sentinel->next; e != g.nodes.sentinel; e = e->next)
      for (size_t i = 0; i < n.size(); ++i)
        if (e->item == n[i]) v.push_back(static_cast<int>(i));
    return v;
  }
};

// levels has one entry per node in creation order. maxLevel is the highest level that was
// assigned, and 0 where a cycle left no higher one.
struct LevelCase {
  const char* what;
  int count;
  ArcList arcs;
  bool dir;
  bool acyclic;
  std::vector<uint64_t> levels;
  uint64_t maxLevel;
};

// A level is the length of the longest path, not the shortest. In the shortcut case the arc 0→3
// alone would put node 3 on level 1, but the path 0→1→2→3 puts it on 3.
TEST(DiGraphLevels, LongestPathFromSinksOrSources) {
  // A cycle makes the result false, yet nodes that can be settled before it still get a level.
  // With 0→1, 1→0 and 2→0, node 2 is a source and gets Out level 0, but counted from the sinks it
  // leads into the cycle and stays undefined like the other two.
  const LevelCase cases[] = {
      {"isolated node In", 1, {}, false, true, {0}, 0},
      {"isolated node Out", 1, {}, true, true, {0}, 0},
      {"chain In", 3, {{0, 1}, {1, 2}}, false, true, {2, 1, 0}, 2},
      {"chain Out", 3, {{0, 1}, {1, 2}}, true, true, {0, 1, 2}, 2},
      {"shortcut takes the longest path", 4, {{0, 1}, {1, 2}, {2, 3}, {0, 3}}, true, true, {0, 1, 2, 3}, 3},
      {"diamond In", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, false, true, {2, 1, 1, 0}, 2},
      {"parallel arcs", 2, {{0, 1}, {0, 1}}, true, true, {0, 1}, 1},
      {"cycle with a tail In", 3, {{0, 1}, {1, 0}, {2, 0}}, false, false, {U, U, U}, 0},
      {"cycle with a tail Out", 3, {{0, 1}, {1, 0}, {2, 0}}, true, false, {U, U, 0}, 0},
      {"loop", 2, {{0, 0}, {1, 0}}, true, false, {U, 0}, 0},
      {"two components", 4, {{0, 1}, {2, 3}}, false, true, {1, 0, 1, 0}, 1},
  };
  for (const LevelCase& c : cases) {
    // A new graph for each case keeps the levels of the opposite direction untouched, which the
    // last check of the loop depends on.
    Fixture f(c.count, c.arcs);
    EXPECT_EQ(f.g.setDagLevel(c.dir), c.acyclic) << c.what;
    EXPECT_EQ(f.levels(c.dir), c.levels) << c.what;
    EXPECT_EQ(f.g.maxDagLevel, c.maxLevel) << c.what;
    // The copy is gone and the graph keeps its arcs.
    EXPECT_EQ(f.g.arcsSize(), c.arcs.size()) << c.what;
    // Computing one direction must not write the levels of the other; they still have their
    // initial value.
    EXPECT_EQ(f.levels(!c.dir), std::vector<uint64_t>(c.count, U)) << c.what;
  }
}

// The plain longest-path level puts a source as low as possible even if its only neighbour is far
// up. Tightening moves such nodes, or whole groups, closer without breaking the order along the
// arcs.
TEST(DiGraphLevels, TighteningLiftsNodesTowardsTheirNeighbours) {
  // levels holds the values after tightening, not those that setDagLevel gave. In the group case
  // 4→5→3 starts with 4 on level 0, 5 on 1 and 3 on 3; the pair moves up by one to 1 and 2, which
  // closes the gap before node 3.
  struct Case {
    const char* what;
    int count;
    ArcList arcs;
    bool dir;
    std::vector<uint64_t> levels;
  };
  const Case cases[] = {
      // e (4) is a source whose only arc leads to level 3: it moves to 2.
      {"source lifted", 5, {{0, 1}, {1, 2}, {2, 3}, {4, 3}}, true, {0, 1, 2, 3, 2}},
      // the sink 4 below 0 is lifted to one below it.
      {"sink lifted", 5, {{0, 1}, {1, 2}, {2, 3}, {0, 4}}, false, {3, 2, 1, 0, 2}},
      // a group of two moves together.
      {"group lifted", 6, {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 3}}, true, {0, 1, 2, 3, 1, 2}},
      {"tight chain stays", 3, {{0, 1}, {1, 2}}, true, {0, 1, 2}},
      // the group reaches the top level: no room.
      {"no room stays", 4, {{0, 1}, {1, 2}, {3, 2}, {3, 1}}, true, {0, 1, 2, 0}},
      // as many boundary arcs lead in as out: 4 and 6 stay.
      {"no gain stays", 7, {{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 3}, {6, 5}}, true, {0, 1, 2, 3, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    Fixture f(c.count, c.arcs);
    // Tightening starts from finished levels, so this has to succeed first. A failing ASSERT
    // leaves the whole test, and the cases after it are then not run.
    ASSERT_TRUE(f.g.setDagLevel(c.dir)) << c.what;
    f.g.optimizeDagLevel(c.dir);
    EXPECT_EQ(f.levels(c.dir), c.levels) << c.what;
  }
}

TEST(DiGraphLevels, PlacementCentresParentsAndSeparatesSiblings) {
  // p above two children, all of size 10.
  Fixture f(3, {{0, 1}, {0, 2}});
  // A position is the centre of a node and the size its full width, so a node of size 10 at 5
  // reaches from 0 to 10.
  for (DiGraph::Node* p : f.n) p->size = 10;
  // Components and levels are both computed before the placement, which works on their results.
  f.g.setConnectedComponents();
  ASSERT_TRUE(f.g.setDagLevel(true));
  f.g.optimizeDagLevelX(true);
  // The children fill 0 to 10 and 10 to 20, side by side without a gap, and the parent sits at 10,
  // the middle between their centres 5 and 15.
  EXPECT_EQ(f.n[0]->position[1], 10u);
  // Which child comes first is left open, so only the lower and the higher position are compared.
  uint64_t lo = std::min(f.n[1]->position[1], f.n[2]->position[1]);
  uint64_t hi = std::max(f.n[1]->position[1], f.n[2]->position[1]);
  EXPECT_EQ(lo, 5u);
  EXPECT_EQ(hi, 15u);
  // The placement writes coordinate 1 only; coordinate 0 keeps its undefined value.
  EXPECT_EQ(f.n[0]->position[0], U);

  // Unconnected nodes of one level are packed side by side; the node with
  // more arcs in the direction comes first.
  Fixture h(4, {{1, 3}, {1, 2}, {0, 3}});
  // With size 4, half a node is 2, so a centre of at least 2 keeps the node from reaching below 0.
  for (DiGraph::Node* p : h.n) p->size = 4;
  h.g.setConnectedComponents();
  ASSERT_TRUE(h.g.setDagLevel(true));
  h.g.optimizeDagLevelX(true);
  // Nodes of one level end clear of each other and inside the line.
  EXPECT_FALSE(h.n[0]->overlap(h.n[1], true));
  // Nodes 0 and 1 are the sources on Out level 0, nodes 2 and 3 lie on level 1. Only nodes of one
  // level are compared, as nodes of different levels may share a position.
  EXPECT_FALSE(h.n[2]->overlap(h.n[3], true));
  for (DiGraph::Node* p : h.n) EXPECT_GE(p->position[1], 2u);
}

// component gives the component number of each node in creation order; sizes is indexed by that
// number.
struct ComponentCase {
  const char* what;
  int count;
  ArcList arcs;
  std::vector<uint64_t> component;
  std::vector<uint64_t> sizes;
};

// Arcs join nodes whatever their direction. In the second case node 0 reaches the others only
// against the arcs 2→0 and 1→2, and still all three share component 0.
TEST(DiGraphComponents, NumberedInOrderOfDiscovery) {
  // In the last case node 0 with its loop is component 0, node 1 brings in node 3 as component 1,
  // node 2 is alone in 2, and 4 and 5 form 3. This gives the sizes 1, 2, 1, 2.
  const ComponentCase cases[] = {
      {"empty graph", 0, {}, {}, {}},
      {"isolated node", 1, {}, {0}, {1}},
      {"against the arcs", 3, {{2, 0}, {1, 2}}, {0, 0, 0}, {3}},
      {"three parts", 6, {{3, 1}, {4, 5}, {5, 4}, {0, 0}}, {0, 1, 2, 1, 3, 3}, {1, 2, 1, 2}},
  };
  for (const ComponentCase& c : cases) {
    Fixture f(c.count, c.arcs);
    f.g.setConnectedComponents();
    std::vector<uint64_t> got;
    for (DiGraph::Node* p : f.n) got.push_back(p->component);
    EXPECT_EQ(got, c.component) << c.what;
    // Copied into a standard vector so that it can be compared with the expected sizes and printed
    // on failure.
    EXPECT_EQ(std::vector<uint64_t>(f.g.componentSizes.begin(), f.g.componentSizes.end()), c.sizes) << c.what;
  }
}

// The base class catches the shell output in out. Each drain hands over what was written since the
// previous one, so the checks must follow the prints in order.
class DiGraphDump : public testshell::ShellOutputTest {};

// A node's name is its address as text and differs from run to run, so the expected dumps are put
// together from name() instead of being fixed strings.
TEST_F(DiGraphDump, NodeNameAndContent) {
  Fixture f(2, {{0, 1}});
  EXPECT_EQ(std::string(f.n[0]->name().c_str()), std::string(KivString::printf("%p", (void*)f.n[0]).c_str()));
  f.n[0]->printContent();
  EXPECT_EQ(testshell::drain(out), "  In-DAG level: undefined  Out-DAG level: undefined");
  // Only the In levels are computed, hence 1 for the tail and 0 for the head of the arc, while the
  // Out level still prints as undefined.
  ASSERT_TRUE(f.g.setDagLevel(false));
  std::string a = f.n[0]->name().c_str(), b = f.n[1]->name().c_str();
  f.n[0]->print();
  EXPECT_EQ(testshell::drain(out), a + "\n  In-DAG level: 1  Out-DAG level: undefined\n  Out:\n    " + b + ": \n");
  f.g.print();
  // The dump of the graph is the dump of each node followed by an empty line. The one arc shows
  // twice, under Out at its tail and under In at its head.
  EXPECT_EQ(testshell::drain(out), a + "\n  In-DAG level: 1  Out-DAG level: undefined\n  Out:\n    " + b + ": \n\n" + b +
                                       "\n  In-DAG level: 0  Out-DAG level: undefined\n  In:\n    " + a + ": \n\n");
}

TEST_F(DiGraphDump, ComponentListing) {
  {
    Fixture f(1, {});
    f.g.setConnectedComponents();
    // With false, a component of a single node is counted in the heading but not listed; with true
    // it is listed too.
    f.g.printConnectedComponents(false);
    EXPECT_EQ(testshell::drain(out), "# Connected components: 1\n\n\n");
    f.g.printConnectedComponents(true);
    std::string a = f.n[0]->name().c_str();
    EXPECT_EQ(testshell::drain(out),
              "# Connected components: 1\n\n# 1:\n" + a + "\n  In-DAG level: undefined  Out-DAG level: undefined\n\n\n");
  }
  {
    // An isolated node, then a pair listed by In level: the sink first.
    Fixture f(3, {{1, 2}});
    f.g.setConnectedComponents();
    ASSERT_TRUE(f.g.setDagLevel(false));
    f.g.printConnectedComponents(false);
    std::string b = f.n[1]->name().c_str(), c = f.n[2]->name().c_str();
    // The pair has component number 1, since the isolated node took 0, but it prints as \"# 1:\"
    // because the printed number counts the listed components from 1. In the listing above,
    // component 0 also prints as 1.
    EXPECT_EQ(testshell::drain(out), "# Connected components: 2\n\n# 1:\n" + c +
                                         "\n  In-DAG level: 0  Out-DAG level: undefined\n  In:\n    " + b + ": \n" + b +
                                         "\n  In-DAG level: 1  Out-DAG level: undefined\n  Out:\n    " + c + ": \n\n\n");
  }
}

// The forest ignores arc directions. A loop never joins two trees, so it stays out even at cost 0,
// and of two parallel arcs the cheaper one is taken.
TEST(DiGraphKruskal, MarksTheCheapestForest) {
  struct Case {
    const char* what;
    int count;
    ArcList arcs;
    // Parallel to arcs, as is inTree. In the case of two trees, 3→2 at 0.5 beats 2→3 at 1, and 0→1
    // is needed to join the other pair.
    std::vector<double> costs;
    std::vector<bool> inTree;
  };
  const Case cases[] = {
      {"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}, {1, 2, 3}, {true, true, false}},
      {"triangle reversed costs", 3, {{0, 1}, {1, 2}, {2, 0}}, {3, 2, 1}, {false, true, true}},
      {"loop ignored", 2, {{0, 0}, {0, 1}}, {0, 5}, {false, true}},
      {"parallel arcs", 2, {{0, 1}, {1, 0}}, {4, 2}, {false, true}},
      {"two trees", 4, {{0, 1}, {2, 3}, {3, 2}}, {1, 1, 0.5}, {true, false, true}},
  };
  for (const Case& c : cases) {
    Fixture f(c.count, c.arcs, c.costs);
    for (CostArc* a : f.a) a->inTree = true;  // stale marks are cleared
    f.g.minSpanningTree();
    std::vector<bool> got;
    for (CostArc* a : f.a) got.push_back(a->inTree);
    EXPECT_EQ(got, c.inTree) << c.what;
  }
}

TEST(DiGraphContract, MovesArcsAndMergesParallelOnes) {
  {
    // One arc between the two: a loop remains.
    Fixture f(2, {{0, 1}});
    DiGraph::Node* keep = f.n[0];
    // Node 1 disappears into node 0, so f.n[1] must not be used after this call.
    keep->contract(f.n[1]);
    EXPECT_EQ(f.g.nodes.size(), 1);
    EXPECT_EQ(f.a[0]->from, keep);
    EXPECT_EQ(f.a[0]->to, keep);
    // arcs[0] holds the incoming and arcs[1] the outgoing arcs. A loop is in both lists of its
    // node.
    EXPECT_EQ(keep->arcs[0].size(), 1);
    EXPECT_EQ(keep->arcs[1].size(), 1);
    // The loop counts as a cycle, so no levels can be given.
    EXPECT_FALSE(f.g.setDagLevel(true));
  }
  {
    // 0→2 and 1→2 meet: the arc of 1 is merged into that of 0; 3→1 moves.
    Fixture f(4, {{0, 2}, {1, 2}, {3, 1}});
    f.n[0]->contract(f.n[1]);
    EXPECT_EQ(f.g.nodes.size(), 3);
    // Of the three arcs, 1→2 is gone and 0→2 and 3→0 remain. f.a[1] is therefore not read below,
    // while the other two pointers still are.
    EXPECT_EQ(f.g.arcsSize(), 2u);
    EXPECT_EQ(f.a[0]->merged, 1);
    EXPECT_EQ(f.a[2]->to, f.n[0]);
    // Asked from both ends because connectedTo does not care about the direction of the arc.
    EXPECT_TRUE(f.n[0]->connectedTo(f.n[3]));
    EXPECT_TRUE(f.n[3]->connectedTo(f.n[0]));
    // The absorbed arc must also leave the list of the node at its far end.
    EXPECT_EQ(f.n[2]->arcs[0].size(), 1);
  }
}

// Tree removal takes off loose ends until none is left: in the first case node 4 goes, which turns
// 3 into a loose end, and the triangle stays. A path between two cycles has no loose end, so nodes
// 2 and 3 of the last case survive while 6 goes.
TEST(DiGraphDelete, TreesAndReachableParts) {
  struct Case {
    const char* what;
    int count;
    ArcList arcs;
    std::vector<int> alive;
  };
  const Case trees[] = {
      {"triangle with a pendant path", 5, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}}, {0, 1, 2}},
      {"a tree goes", 4, {{0, 1}, {0, 2}, {2, 3}}, {}},
      {"isolated nodes go", 2, {}, {}},
      {"loop stays", 2, {{0, 0}, {0, 1}}, {0}},
      {"two cycles joined by a path", 7, {{0, 1}, {1, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 4}, {6, 2}}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : trees) {
    Fixture f(c.count, c.arcs);
    f.g.deleteTrees();
    EXPECT_EQ(f.alive(), c.alive) << c.what;
  }
  // dir true follows the arcs from start, false goes against them; start itself is deleted too.
  // arcsLeft counts the arcs between the surviving nodes.
  struct OutCase {
    const char* what;
    int count;
    ArcList arcs;
    int start;
    bool dir;
    std::vector<int> alive;
    size_t arcsLeft;
  };
  // From node 0 downwards the diamond loses 0, 1, 2 and 3, and the arc 4→3 goes with its head.
  // From node 1 upwards only 1 and 0 go, which leaves 2→3 and 4→3. The cycle and loop cases also
  // show that the walk ends when it meets its start again.
  const OutCase outs[] = {
      {"diamond downwards", 5, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 3}}, 0, true, {4}, 0},
      {"diamond upwards", 5, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {4, 3}}, 1, false, {2, 3, 4}, 2},
      {"cycle", 4, {{0, 1}, {1, 2}, {2, 0}, {3, 0}}, 1, true, {3}, 0},
      {"loop", 2, {{0, 0}, {1, 0}}, 0, true, {1}, 0},
  };
  for (const OutCase& c : outs) {
    Fixture f(c.count, c.arcs);
    f.g.deleteOut(f.n[c.start], c.dir);
    EXPECT_EQ(f.alive(), c.alive) << c.what;
    EXPECT_EQ(f.g.arcsSize(), c.arcsLeft) << c.what;
  }
}

TEST(DiGraphCopies, RefersBackToTheSource) {
  Fixture f(3, {{0, 1}, {1, 2}, {0, 2}}, {1, 7, 3});
  // Size and components are set before the copy is made, since the checks below expect them in the
  // copied nodes.
  f.n[1]->size = 6;
  f.g.setConnectedComponents();
  RefDiGraph r(f.g);
  EXPECT_EQ(r.nodes.size(), 3);
  EXPECT_EQ(r.arcsSize(), 3u);
  // The map from source nodes to copies is empty once the full copy is done; a SubDiGraph filled
  // by hand, as at the end of this test, keeps its entries.
  EXPECT_EQ(r.nodeMap.count(), 0);
  EXPECT_EQ(r.componentSizes.size(), 1);
  // The copy keeps the order of the nodes, so the front node stands for node 0 and the next one
  // for node 1. The list hands out constant base pointers, hence the two casts.
  auto* first = static_cast<SubDiGraph::Node*>(const_cast<Virova_ri::Root*>(r.nodes.front()));
  EXPECT_EQ(first->sourceNode, f.n[0]);
  // A copied node answers with the name of its source node, not with its own address.
  EXPECT_EQ(std::string(first->name().c_str()), std::string(f.n[0]->name().c_str()));
  auto* second = static_cast<SubDiGraph::Node*>(const_cast<Virova_ri::Root*>(r.nodes.sentinel->next->next->item));
  EXPECT_EQ(second->size, 6u);
  EXPECT_EQ(second->component, 0u);
  // The copy's Kruskal uses the source's costs.
  r.minSpanningTree();
  double total = 0;
  for (Virova_ri::List::Node* e = r.nodes.sentinel->next; e != r.nodes.sentinel; e = e->next) {
    const auto* n = static_cast<const DiGraph::Node*>(e->item);
    // Only incoming lists are walked, so an arc is counted once although it is in a list at both
    // its ends.
    for (Virova_ri::List::Node* k = n->arcs[0].sentinel->next; k != n->arcs[0].sentinel; k = k->next) {
      const auto* a = static_cast<const DiGraph::Arc*>(k->item);
      if (a->inTree) total += a->getCost();
    }
  }
  // Three nodes need two arcs: those costing 1 and 3 are taken and the one costing 7 is left out.
  EXPECT_EQ(total, 4.0);

  // Levels and components computed on a copy go back to the source.
  r.setDagLevel(true);
  r.transferDagLevel(true);
  EXPECT_EQ(f.levels(true), (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(f.g.maxDagLevel, 2u);
  r.setConnectedComponents();
  // Wiped in the source so that the 0 checked below can only come from the transfer.
  f.n[0]->component = U;
  r.transferConnectedComponents();
  EXPECT_EQ(f.n[0]->component, 0u);

  // A sub-graph of two nodes and the arc between them.
  SubDiGraph s(f.g);
  // Constructing the node enters it in nodeMap under its source node; no separate call is needed.
  new SubDiGraph::Node(s, f.n[0]);
  new SubDiGraph::Node(s, f.n[2]);
  EXPECT_EQ(s.nodeMap.count(), 2);
  // The new arc finds its ends through nodeMap, so both end nodes are created before it. f.a[2] is
  // the arc 0→2, and its cost of 3 is answered through the source arc.
  SubDiGraph::Arc* arc = new SubDiGraph::Arc(s, f.a[2]);
  EXPECT_EQ(arc->getCost(), 3.0);
  EXPECT_EQ(arc->from, s.nodeMap[f.n[0]]);
  EXPECT_EQ(arc->to, s.nodeMap[f.n[2]]);
}

TEST(DiGraphMerge, MovesEveryNode) {
  Fixture f(2, {{0, 1}});
  Fixture h(2, {{1, 0}});
  // The nodes are moved, not copied, and bring their arcs along. The pointers in h.n stay valid,
  // and h, which is destroyed before f, no longer has any nodes.
  f.g.merge(h.g);
  EXPECT_EQ(f.g.nodes.size(), 4);
  EXPECT_TRUE(h.g.nodes.empty());
  for (DiGraph::Node* p : h.n) EXPECT_EQ(p->graph, &f.g);
  EXPECT_EQ(f.g.arcsSize(), 2u);
}

TEST(DiGraphNode, NeighboursOverlapAndDistance) {
  Fixture f(4, {{0, 1}, {1, 2}, {3, 2}});
  struct Depth {
    size_t depth;
    int from;
    int size;
  };
  // Neighbours are counted in both arc directions and include the node itself: from node 1, depth
  // 0 gives 1, depth 1 adds 0 and 2, and depth 2 adds 3 by way of 2.
  for (const Depth& d : {Depth{0, 1, 1}, Depth{1, 1, 3}, Depth{2, 1, 4}, Depth{1, 3, 2}}) {
    // A new set each time, as the count has to be that of one call alone.
    Virova_ri::Set s;
    f.n[d.from]->getNeighbors(s, d.depth);
    EXPECT_EQ(s.size(), d.size) << d.depth << " from " << d.from;
  }
  EXPECT_TRUE(f.n[2]->connectedTo(f.n[1]));
  // Only a direct arc counts; 0 reaches 2 by way of 1.
  EXPECT_FALSE(f.n[0]->connectedTo(f.n[2]));

  struct Place {
    uint64_t sizeA, posA, sizeB, posB;
    bool overlap, touch;
  };
  // Two nodes overlap when their centres are closer than the sum of their half sizes and touch
  // when they are no further apart than that sum. Halves are rounded down: sizes 5 and 5 at 0 and
  // 4 give 2 + 2 = 4, which touches but does not overlap. Positions are unsigned, so the cases
  // with the first node behind the second matter as well.
  const Place places[] = {
      {10, 5, 10, 15, false, true},  {10, 5, 10, 14, true, true},   {10, 5, 10, 16, false, false},
      {10, 15, 10, 5, false, true},  {0, 3, 0, 3, false, true},     {4, 10, 2, 10, true, true},
      {5, 0, 5, 4, false, true},     {7, 10, 7, 4, false, true},
  };
  for (const Place& p : places) {
    f.n[0]->size = p.sizeA;
    f.n[0]->position[1] = p.posA;
    f.n[1]->size = p.sizeB;
    f.n[1]->position[1] = p.posB;
    EXPECT_EQ(f.n[0]->overlap(f.n[1], true), p.overlap) << p.posA << " " << p.posB;
    EXPECT_EQ(f.n[0]->touch(f.n[1], true), p.touch) << p.posA << " " << p.posB;
  }

  // A segment from x1, y1 to x2, y2, a point x, y, and the square of their distance.
  struct Dist {
    double x1, y1, x2, y2, x, y, d2;
  };
  // Beyond an end of the segment the distance is taken to that end: from (-3, 4) to (0, 0) it is 9
  // + 16 = 25, not 16 as for the endless line. The fifth case has a segment of length zero, which
  // has no direction to project on.
  const Dist dists[] = {
      {0, 0, 10, 0, 5, 3, 9},    {0, 0, 10, 0, -3, 4, 25}, {0, 0, 10, 0, 13, 4, 25},
      {0, 0, 4, 4, 0, 4, 8},     {2, 2, 2, 2, 5, 6, 25},   {0, 0, 10, 0, 10, 0, 0},
  };
  for (const Dist& d : dists)
    EXPECT_DOUBLE_EQ(DiGraph::Arc::dist2(d.x1, d.y1, d.x2, d.y2, d.x, d.y), d.d2) << d.x << "," << d.y;

  // Nothing in this test gives the arcs a course, so the coordinates still have their initial
  // value.
  EXPECT_EQ(f.a[0]->coordinates[0], INT_MIN);
  EXPECT_EQ(f.a[0]->coordinates[5], INT_MIN);
}

}  // namespace
