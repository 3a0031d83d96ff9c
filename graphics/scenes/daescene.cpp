// The COLLADA scene walk: every node of the chosen visual scene becomes a
// group of the graphics object's hierarchy and every triangle set it
// instances a leaf group; corners pass through the node matrices, the
// document unit, the package placement and the turn (x, y, z) -> (x, z, -y).
// Page content is bounded: an instance_node cycle, a path deeper than the
// depth limit and triangles beyond the import's budget end with a warning,
// and a corner whose index lies outside its source skips its triangle.
// Instancing multiplies what a small document makes: the scene arrays ask
// the page's memory budget before they grow and the walk its time budget.
#include <climits>
#include <cmath>
#include <type_traits>

#include "base/io/wgeometry.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"  // pageMayAllocate, pageMemoryLeft
#include "graphics/scenes/daemodel.h"
#include "graphics/scenes/scenetransform.h"

float globalKMLScaleX = 1, globalKMLScaleY = 1, globalKMLScaleZ = 1;
float globalKMLOffsetX = 0, globalKMLOffsetY = 0, globalKMLOffsetZ = 0;

void DaeListener::handlePoints(const NumVector<float>& source, int index, const GVector<WMatrix*>& stack,
                               NumVector<float>& out, int position) {
  float x = source[3 * index], y = source[3 * index + 1], z = source[3 * index + 2];
  for (int k = stack.size() - 1; k >= 0; k--) transformPoint(*stack[k], x, y, z, 1);
  const float u = unitMeter;
  const float v[3] = {static_cast<float>((globalKMLScaleX * u) * x + globalKMLOffsetX),
                      static_cast<float>((globalKMLScaleY * u) * z + globalKMLOffsetY),
                      static_cast<float>((globalKMLScaleZ * u) * -y + globalKMLOffsetZ)};
  for (int k = 0; k < 3; k++) {
    if (position + k < out.size()) out.r(position + k) = v[k];
    else out.append(v[k]);
  }
}

void DaeListener::handleNormals(const NumVector<float>& source, int index, const GVector<WMatrix*>& stack,
                                NumVector<float>& out, int position) {
  float x = source[3 * index] * 100, y = source[3 * index + 1] * 100, z = source[3 * index + 2] * 100;
  for (int k = stack.size() - 1; k >= 0; k--) transformPoint(*stack[k], x, y, z, 0);
  const float sum = x * x + y * y + z * z;
  const double length = std::sqrt(static_cast<double>(sum));
  if (std::fabs(length) > 2.220446049250313e-15 || std::isnan(length)) {
    x = static_cast<float>(x / length), y = static_cast<float>(y / length), z = static_cast<float>(z / length);
  }
  const float v[3] = {-x, -z, y};
  // Normals stay parallel to the points: a gap left by corners without
  // normals is filled with zeros first.
  while (out.size() < position) out.append(0.0f);
  for (int k = 0; k < 3; k++) {
    if (position + k < out.size()) out.r(position + k) = v[k];
    else out.append(v[k]);
  }
}

void DaeListener::handleTexcoords(const NumVector<float>& source, int index, GVector<float>& out, int position) {
  const float s = source[2 * index], t = source[2 * index + 1];
  while (out.size() < position) out.append(0.0f);
  out.append(s);
  out.append(t);
}

template <class T>
bool DaeListener::roomFor(const GVector<T>& v, int more) {
  if (stopped) return false;
  const long long need = static_cast<long long>(v.size()) + more, capacity = v.capacity();
  if (need <= capacity) return true;
  long long grown = capacity + capacity / 2 + 1;  // the vector's own step
  if (grown < need) grown = need;
  // A block of class elements is copied into a new one: both live at once.
  const long long added = std::is_trivially_copyable<T>::value ? grown - capacity : grown;
  if (!pageMayAllocate(static_cast<size_t>(added) * sizeof(T))) stopped = true;
  return !stopped;
}

namespace {

// Whether the three corners of triangle k of an index list lie inside a
// source of `width` numbers per entry.
bool cornersInside(const NumVector<int>& indices, int k, const NumVector<float>& source, int width) {
  const long long entries = source.size() / width;
  for (int j = 0; j < 3; j++) {
    const int i = indices[k + j];
    if (i < 0 || i >= entries) return false;
  }
  return true;
}

// How many corners ahead of the one converted the source entries are
// fetched into the cache.
constexpr int kPrefetchAhead = 24;

// Asks the cache for the line of p. On x86 an asm statement: GCC 12 drops
// __builtin_prefetch from the conversion loop below.
inline void prefetchRead(const float* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*p));
#else
  __builtin_prefetch(p);
#endif
}

// Asks the cache for the entries (three numbers each) of the corners of
// triangle k of an index list that lie inside source.
inline void prefetchEntries(const NumVector<float>& source, const NumVector<int>& indices, int k) {
  const long long entries = source.size() / 3;
  const float* base = source.data();
  for (int j = 0; j < 3; j++) {
    const int i = indices[k + j];
    if (i >= 0 && i < entries) prefetchRead(base + 3LL * i);
  }
}

}  // namespace

void DaeListener::reserveCorners(GrobDataStruct* target, long long count) {
  if (count > triangleBudget) count = triangleBudget;
  NumVector<float>& points = *target->points;
  NumVector<float>& normals = *target->normals;
  NumVector<int>& triangles = *target->triangles;
  const long long corners = 3 * count;
  if (count <= 0 || points.size() + 3 * corners > INT_MAX) return;
  // Only what the page's budget leaves room for, asked quietly: the
  // per-triangle checks of the walk still stop it where it runs out.
  const long long bytes = corners * static_cast<long long>(6 * sizeof(float) + sizeof(int));
  if (static_cast<size_t>(bytes) > pageMemoryLeft()) return;
  points.reserve(points.size() + static_cast<int>(3 * corners));
  normals.reserve(normals.size() + static_cast<int>(3 * corners));
  triangles.reserve(triangles.size() + static_cast<int>(corners));
}

bool DaeListener::instantiateTriangles(const DaeNode&, GVector<WMatrix*>& stack,
                                       const KivMap<KivString, int>& materialOfEffect, GrobDataStruct* target,
                                       const DaeMesh& mesh, const KivString& effectId, KivMap<KivString, int>&,
                                       int group, int& descendants, const DaeTriangles& set) {
  const NumVector<int>& pi = set.positionIndices;
  if (pi.isEmpty()) return false;
  KivString effect = effectId;
  if (!effects.contains(effect)) effect = defaultEffectId_;
  auto mat = materialOfEffect.find(effect);
  const int material = mat == materialOfEffect.end() ? -1 : *mat;
  GrobGraph& graph = *target->hierarchy;
  NumVector<float>& points = *target->points;
  NumVector<float>& normals = *target->normals;
  NumVector<int>& triangles = *target->triangles;
  const NumVector<int>& ni = set.normalIndices;
  const NumVector<int>& ti = set.texcoordIndices;
  int leaf = -1;
  reserveCorners(target, pi.size() / 3);
  for (int k = 0; k + 2 < pi.size(); k += 3) {
    if (!inTime()) break;
    // Corners name their sources in any order: the entries of a triangle
    // a few ahead are fetched while this one is converted.
    if (k + kPrefetchAhead + 2 < pi.size()) {
      prefetchEntries(mesh.positions, pi, k + kPrefetchAhead);
      if (k + kPrefetchAhead + 2 < ni.size()) prefetchEntries(mesh.normals, ni, k + kPrefetchAhead);
    }
    if (triangleBudget <= 0) {
      if (!budgetWarned) daeWarn(" Warning> The scene holds more triangles than maxSceneTriangles. The rest skipped.\n");
      budgetWarned = true;
      break;
    }
    const bool withNormals = k < ni.size() - 2;
    const bool withTexcoords = k < ti.size() - 2;
    if (!cornersInside(pi, k, mesh.positions, 3) || (withNormals && !cornersInside(ni, k, mesh.normals, 3)) ||
        (withTexcoords && !cornersInside(ti, k, mesh.texcoords, 2))) {
      if (!indexWarned) daeWarn(" Warning> A triangle of %s names a point outside its source. Skipped.\n", mesh.id.c_str());
      indexWarned = true;
      continue;
    }
    if (!roomFor(points, 9) || !roomFor(normals, 9) || !roomFor(triangles, 3) || (leaf < 0 && !roomFor(graph.nodes, 1)) ||
        (withTexcoords && leaf >= 0 && !roomFor(graph.nodes[leaf].texCoords, 6)))
      break;
    if (leaf < 0) {
      auto fx = effects.find(effect);
      GrobNode& g = graph.addGroup(pureXmlId((*fx).name), material);
      g.parent = group;
      g.npoints = 0, g.ntr = 0;
      g.firstPoint = points.size() / 3;
      g.firstTr = triangles.size() / 3;
      leaf = graph.nodes.size() - 1;
      descendants++;
    }
    const int p = points.size() / 3;
    triangles.append(p), triangles.append(p + 1), triangles.append(p + 2);
    GrobNode& g = graph.nodes.r(leaf);
    for (int j = 0; j < 3; j++) handlePoints(mesh.positions, pi[k + j], stack, points, 3 * (p + j));
    for (int j = 0; j < 3; j++) {
      if (withNormals) {
        handleNormals(mesh.normals, ni[k + j], stack, normals, 3 * (p + j));
      } else {
        while (normals.size() < 3 * (p + j + 1)) normals.append(0.0f);
      }
    }
    if (withTexcoords)
      for (int j = 0; j < 3; j++) handleTexcoords(mesh.texcoords, ti[k + j], g.texCoords, 2 * (g.npoints + j));
    g.npoints += 3;
    g.ntr += 1;
    triangleBudget--;
  }
  return leaf >= 0;
}

void DaeListener::resolveNodeUrls() {
  for (int n = 0; n < nodes.size(); n++) {
    DaeNode& node = nodes.r(n);
    node.urlTargets.clear();
    for (const KivString& url : node.nodeUrls) {
      auto i = nodeIndex.find(url);
      if (i != nodeIndex.end()) node.urlTargets.append(*i);
    }
    node.urlsResolved = true;
  }
}

int DaeListener::nodeToGrob(const DaeNode& node, GVector<WMatrix*>& stack, const KivMap<KivString, int>& materialOfEffect,
                            int parent, GrobDataStruct* target) {
  if (node.geometryIds.isEmpty() && node.nodeUrls.isEmpty() && node.children.isEmpty()) return 0;
  // Instanced nodes may form cycles and trees may be deep: a node already
  // on the current path, or one below the depth limit, is not entered.
  if (depth_ >= kMaxNodeDepth) {
    if (!cycleWarned) daeWarn(" Warning> Nodes nested deeper than %d levels. Skipped.\n", kMaxNodeDepth);
    cycleWarned = true;
    return 0;
  }
  // Instancing may multiply without triangles (ten instances of ten
  // instances ...): the walk itself has a budget of node visits.
  if (visitBudget-- <= 0) {
    if (!budgetWarned) daeWarn(" Warning> The scene instances more nodes than it may visit. The rest skipped.\n");
    budgetWarned = true;
    return 0;
  }
  GrobGraph& graph = *target->hierarchy;
  if (!inTime() || !roomFor(graph.nodes, 1)) return 0;
  depth_++;
  WMatrix m;
  for (const DaeNode::TRANSFORMATION& t : node.transformations) transformMatrix(t.value, t.type, &m);
  const bool pushed = !node.transformations.isEmpty();
  if (pushed) stack.append(&m);
  const int group = graph.nodes.size();
  graph.addGroup(node.name, -1).parent = parent;
  int descendants = 0;
  // Once the triangle budget is spent and its warning printed, a node's
  // geometry adds nothing: its lookups are not repeated at every visit.
  const bool spent = triangleBudget <= 0 && budgetWarned;
  for (const KivString& id : node.geometryIds) {
    if (spent) break;
    auto b = geometryInstances.find(id);
    if (b == geometryInstances.end()) continue;
    auto found = meshes.find((*b).geometryId);
    if (found == meshes.end()) continue;
    const DaeGeometryInstance& binding = *b;
    const DaeMesh& mesh = *found;
    const auto effectOf = [&](const KivString& symbol) -> KivString {
      auto t = binding.bindings.find(symbol);
      if (t != binding.bindings.end() && materials.contains(*t)) return *materials.find(*t);
      if (materials.contains(symbol)) return *materials.find(symbol);
      return KivString(defaultEffectId_);
    };
    KivMap<KivString, int> leaves;
    NumVector<char> used(mesh.triangleSets.size(), 0);
    for (const KivString& symbol : binding.symbols) {
      auto set = mesh.triangleSetIndex.find(symbol);
      if (set == mesh.triangleSetIndex.end()) continue;
      used.r(*set) = 1;
      instantiateTriangles(node, stack, materialOfEffect, target, mesh, effectOf(symbol), leaves, group, descendants,
                           mesh.triangleSets[*set]);
    }
    for (int s = mesh.triangleSets.size() - 1; s >= 0; s--) {
      if (used[s]) continue;
      const DaeTriangles& set = mesh.triangleSets[s];
      instantiateTriangles(node, stack, materialOfEffect, target, mesh, effectOf(set.material), leaves, group,
                           descendants, set);
    }
  }
  const auto walk = [&](int index) {
    if (index < 0 || index >= nodes.size()) return;
    if (onPath_.size() < nodes.size()) onPath_.resize(nodes.size(), 0);
    if (onPath_[index]) {
      if (!cycleWarned) daeWarn(" Warning> Node %s instances itself. Skipped.\n", nodes[index].name.c_str());
      cycleWarned = true;
      return;
    }
    onPath_.r(index) = 1;
    const int r = nodeToGrob(nodes[index], stack, materialOfEffect, group, target);
    onPath_.r(index) = 0;
    if (r != 0) descendants += r + 1;
  };
  if (node.urlsResolved) {
    for (int i : node.urlTargets) {
      if (stopped) break;
      walk(i);
    }
  } else {
    for (const KivString& url : node.nodeUrls) {
      if (stopped) break;
      auto i = nodeIndex.find(url);
      if (i != nodeIndex.end()) walk(*i);
    }
  }
  for (int c : node.children) {
    if (stopped) break;
    walk(c);
  }
  if (!node.geometryIds.isEmpty() && (!node.nodeUrls.isEmpty() || !node.children.isEmpty()))
    daeWarn(" Warning> A non-leaf node contains geometry information. Node %s skipped.\n", node.name.c_str());
  // The node's group stays with what was added below it, so that the
  // hierarchy covers every triangle read and its counts hold.
  if (descendants > 0) graph.nodes.r(group).nDescendants = descendants;
  else graph.nodes.resize(group);
  if (pushed) stack.removeLast();
  depth_--;
  return descendants;
}
