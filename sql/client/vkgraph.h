// Directed graphs of the support namespace: nodes and arcs with adjacency
// lists in both directions, components, acyclic levels and their placement,
// a minimum spanning forest, contraction, tree removal, copies that refer
// back to their source and a topological traversal with hooks.
// A bool dir selects a direction: false In, true Out.
#ifndef VKB_SQL_CLIENT_VKGRAPH_H
#define VKB_SQL_CLIENT_VKGRAPH_H

#include <cstddef>
#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "sql/client/vkcommon.h"

namespace Virova_ri {

class DiGraph : public Root, public UnCopiable {
 public:
  class Node;
  class Arc;

  List nodes;                         // owned, in creation order
  GVector<uint64_t> componentSizes;   // node count per component number
  uint64_t maxDagLevel = 0;           // highest level of the last setDagLevel
  bool sortDirection = false;         // the dir nodeDagLevelXComp reads

  DiGraph() = default;
  ~DiGraph() override;
  void print() const override;

  size_t arcsSize() const;
  void merge(DiGraph& other);

  void setConnectedComponents();
  void printConnectedComponents(bool all) const;

  bool setDagLevel(bool dir);
  void optimizeDagLevel(bool dir);
  void optimizeDagLevelX(bool dir);

  void minSpanningTree();
  void deleteTrees();
  void deleteOut(const Node* n, bool dir);
};

class DiGraph::Node : public Root, public UnCopiable {
 public:
  List::Node* entry = nullptr;  // element in graph->nodes
  DiGraph* graph;
  uint64_t size = 0;            // extent along the level
  List arcs[2];                 // In, Out
  uint64_t component;
  uint64_t dagLevel[2];
  uint64_t position[2];         // centre along the level

  explicit Node(DiGraph& g);
  ~Node() override;
  void print() const override;

  virtual KivString name() const;
  virtual void printContent() const;
  // Hook called when other is merged into this node.
  virtual void contractContent(const Node* other);

  bool connectedTo(const Node* other) const;
  void getNeighbors(Set& s, size_t depth) const;
  bool overlap(const Node* other, bool dir) const;
  bool touch(const Node* other, bool dir) const;
  void contract(Node* other);
};

class DiGraph::Arc : public Root, public UnCopiable {
 public:
  Node* from;
  Node* to;
  List::Node* fromEntry;  // element in from->arcs[1]
  List::Node* toEntry;    // element in to->arcs[0]
  bool inTree = false;
  int32_t coordinates[6];

  Arc(Node* from, Node* to);
  ~Arc() override;

  // The end number i: 0 from, 1 to; for an arc of a node's list d the far
  // end is end(d).
  Node* end(bool i) const { return i ? to : from; }
  void setInvisible();

  virtual void printContent() const;
  virtual double getCost() const;
  // Hook called when other is merged into this arc.
  virtual void contractContent(const Arc* other);

  static double dist2(double x1, double y1, double x2, double y2, double x, double y);
};

// A graph whose nodes and arcs stand for nodes and arcs of a source graph.
class SubDiGraph : public DiGraph {
 public:
  class Node;
  class Arc;

  const DiGraph* source;
  KivMap<const DiGraph::Node*, DiGraph::Node*> nodeMap;  // source node -> sub-node

  explicit SubDiGraph(const DiGraph& source);

  void transferDagLevel(bool dir);
  void transferConnectedComponents();
};

class SubDiGraph::Node : public DiGraph::Node {
 public:
  const DiGraph::Node* sourceNode;

  Node(SubDiGraph& g, const DiGraph::Node* sourceNode);
  KivString name() const override;
  void printContent() const override;
};

class SubDiGraph::Arc : public DiGraph::Arc {
 public:
  const DiGraph::Arc* sourceArc;

  Arc(SubDiGraph& g, const DiGraph::Arc* sourceArc);
  void printContent() const override;
  double getCost() const override;
};

// A copy of a whole graph.
class RefDiGraph : public SubDiGraph {
 public:
  class Node;

  explicit RefDiGraph(const DiGraph& source);
};

class RefDiGraph::Node : public SubDiGraph::Node {
 public:
  Node(RefDiGraph& g, const DiGraph::Node* sourceNode);
};

// Topological traversal that consumes its graph: starts at the nodes
// without arcs in list !direction and deletes each node it takes.
class DagTraverse : public UnCopiable {
 public:
  SubDiGraph* graph;
  bool direction;

  DagTraverse(SubDiGraph& g, bool dir) : graph(&g), direction(dir) {}
  virtual ~DagTraverse() = default;
  virtual void processPop(DiGraph::Node* n);
  virtual void processPush(DiGraph::Node* n);

  // The number of nodes taken.
  size_t run();
};

// C comparisons of DiGraph::Node* array elements: by In level; by position
// of the graph's sortDirection, then address.
int nodeDagLevelComp(const void* a, const void* b);
int nodeDagLevelXComp(const void* a, const void* b);

}  // namespace Virova_ri

#endif
