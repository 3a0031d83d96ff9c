// Least forms of what the ribbons and ring circles need from families that
// are not built yet, grouped by the family that replaces each.
#include "graphics/render/ribbon_services.h"

#include <algorithm>  // for std::sort
#include <vector>

#include "base/values/gvector.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"

// ---- chemistry in the shell: rings among atoms

namespace ribbon_services {

// The shortest path from a to b over the graph without the edge a-b, as
// the node list from a to b; empty when there is none.
std::vector<int> shortestDetour(const std::vector<std::vector<int>>& adj, int a, int b) {
  std::vector<int> from(adj.size(), -1);
  std::vector<int> queue{a};
  from[a] = a;
  for (size_t q = 0; q < queue.size() && from[b] < 0; q++) {
    int v = queue[q];
    for (int w : adj[v]) {
      if (from[w] >= 0 || (v == a && w == b)) continue;
      from[w] = v;
      queue.push_back(w);
    }
  }
  std::vector<int> path;
  if (from[b] < 0) return path;
  for (int v = b; v != a; v = from[v]) path.push_back(v);
  path.push_back(a);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace ribbon_services

GVector<GVector<S_AT_*>> chemical_get_ring_atoms(const GVector<S_AT_*>& atoms) {
  GVector<GVector<S_AT*>> rings;
  const int n = atoms.size();
  if (n < 2) return rings;
  std::vector<std::vector<int>> adj(n);
  auto indexOf = [&](const S_AT* a) {
    for (int k = 0; k < n; k++)
      if (atoms[k] == a) return k;
    return -1;
  };
  for (int i = 0; i < n; i++)
    for (S_AT** b = atoms[i]->nb; b && *b; b++) {
      int j = indexOf(*b);
      if (j >= 0 && j != i && std::find(adj[i].begin(), adj[i].end(), j) == adj[i].end()) {
        adj[i].push_back(j);
        adj[j].push_back(i);
      }
    }
  std::vector<std::vector<int>> seen;
  for (int i = 0; i < n; i++)
    for (int j : adj[i]) {
      if (j < i) continue;
      // the ring runs i, j, then the detour from j back to i
      std::vector<int> path = ribbon_services::shortestDetour(adj, j, i);
      if (path.size() < 3) continue;
      path.pop_back();
      path.insert(path.begin(), i);
      std::vector<int> key = path;
      std::sort(key.begin(), key.end());
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      GVector<S_AT*> ring;
      for (int k : path) ring.append(atoms[k]);
      rings.append(ring);
    }
  return rings;
}
