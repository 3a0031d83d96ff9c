// The hierarchy of a graphics object from the colours of its triangles
// (one material and one leaf per distinct colour), and the commands
// "build grob tree" and "clear grob tree".
#include <vector>

#include "base/values/kivstring.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace grobtree {

const char kBuildSyntax[] = "Syntax:\n build grob tree <g_grob>\n";
const char kClearSyntax[] = "Syntax:\n clear grob tree <g_grob>\n";

// The keyword tree and the graphics object of a tree command, or null
// after the error.
S_VAGROB* treeArguments(const char* syntax) {
  if (!gecmop(cm_tree)) return wrer("wrong arguments. %s", syntax), nullptr;
  S_VAGROB* g = gecmgrob();
  if (!g) wrer("grob not specified. %s", syntax);
  return g;
}

}  // namespace grobtree

bool VekGrob::buildGraphFromFaceColors(const GVector<KivColor>& f) {
  if (!grob || !grob->tr || f.isEmpty() || f.size() != grob->ntr) return false;
  S_VAGROB* g = grob;
  GrobMtlLib* lib = demandMtllib(g, isbfcm(g));
  if (!lib) return false;
  GVector<int> order, counts;
  lib->fromColorList(f, &order, &counts);
  // Triangle i becomes the one at order[i], moved along the cycles of the
  // permutation without a second triangle array.
  std::vector<int> chain(order.begin(), order.end());
  makeCyclesArray(g->ntr, chain.data());
  applyCycles(g->ntr, chain.data(), g->tr, 3);
  g->flags |= VA_MODIFIED;
  if (!demandGraph()) return false;
  int materials = lib->materials.size();
  GVector<GrobNode> nodes(materials);
  GrobNode* n = nodes.refData();
  for (int k = 0, first = 0; k < materials; first += counts[k], k++) {
    n[k].material = k;
    n[k].name = lib->materials[k].name;
    n[k].firstTr = first;
    n[k].ntr = counts[k];
  }
  g->graph->nodes = nodes;
  if (!arrangePointsByGroupedTriangles()) return false;
  g->graph->buildNodeIndexes();
  return true;
}

bool VekGrob::buildGraphFromKr() { return buildGraphFromFaceColors(listFaceColors()); }

int vkBuildGrob() {
  S_VAGROB* g = grobtree::treeArguments(grobtree::kBuildSyntax);
  if (!g) return 0;
  if (g->graph) {
    if (settingOn("l_warn")) wrwarn(" Warning> grob %s already has hierarchy.\n", g->name);
    return 1;
  }
  VekGrob h(g);
  if (!h.buildGraphFromKr()) return wrer("problems splitting grob %s by used colors", g->name);
  GrobNode* n = g->graph->nodes.refData();
  for (int i = 0; i < g->graph->nodes.size(); i++) n[i].name = KivString::printf("node%d", i + 1);
  g->flags |= VA_MODIFIED;
  return 1;
}

int vkClearGrob() {
  S_VAGROB* g = grobtree::treeArguments(grobtree::kClearSyntax);
  if (!g) return 0;
  bool inBuffer = isbfcm(g);
  freeMtllib(g, inBuffer);
  freeGrobGraph(g, inBuffer);
  g->flags |= VA_MODIFIED;
  if (settingOn("l_info")) wrou(" Info> hierarchy and material information removed from the grob %s\n", g->name);
  return 1;
}
