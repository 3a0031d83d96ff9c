// The graph forms of Distance and Matrix on graphics objects: the integer
// matrices of engine/objects/grob/grobgraphdist made scratch matrices of floats.
#include "engine/functions/text/fgrobgraph.h"

#include "base/values/umatrix.h"
#include "engine/objects/grob/grobgraphdist.h"
#include "engine/functions/text/fdistance.h"  // distanceWrongArguments
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"  // mkbfmt
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"

namespace fgrobgraph {

const int kDefaultLimit = 1000000;

// The n x n integers as the word's scratch matrix; an object without
// points gives the empty matrix. 0 when the matrix could not be had.
int matrixResult(S_CMWD* w, const UMatrix<int>& m, int n) {
  if (n > 0 && m.isNull()) return 0;  // refused with its message
  S_VAMT* r = mkbfmt(n, n);
  if (!r) return 0;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < n; k++) r->mt[i][k] = static_cast<float>(m.at(i, k));
  w->type = WD_MATRIXCONST;
  w->value = r;
  return 1;
}

int points(const S_VAGROB* g) { return g && g->npoints > 0 ? g->npoints : 0; }

}  // namespace fgrobgraph

int fnGrobGraphDistance(S_CMWD* w) {
  namespace fg = fgrobgraph;
  S_VAGROB* g = nullptr;
  S_CMWD* c = nullptr;
  int limit = fg::kDefaultLimit;
  if (!gefuar(0, "M(gci)", &g, &c, &limit) && !gefuar(0, "M(gc)", &g, &c)) return -1;
  if (!c || (c->code != cm_wire && c->code != cm_grid)) return distanceWrongArguments();
  if (limit < 0) return wrer("distance limit should not be negative");
  return fg::matrixResult(w, grobGraphDistances(g, limit, c->code == cm_grid), fg::points(g));
}

int fnGrobIncidence(S_CMWD* w, const S_VAGROB* g) {
  namespace fg = fgrobgraph;
  return fg::matrixResult(w, grobIncidenceMatrix(g), fg::points(g));
}
