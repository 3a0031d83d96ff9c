// The graph forms of Distance and Matrix on graphics objects: the integer
// matrices of engine/objects/grob/grobgraphdist made scratch matrices of floats.
#include "engine/functions/text/fgrobgraph.h"

#include "base/values/umatrix.h"
#include "engine/objects/grob/grobgraphdist.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"  // mkbfmt
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"

namespace fgrobgraph {

const char* const kDistanceSyntax =
    "Syntax:\n"
    "  Distance( <I><I> | <R><R> | <as> <as> | <seq> <seq> ) <r>\n"
    "  Distance( <S|s>, <s>) => <R|r>\n"
    "  Distance( <ali> <ali> [exact] ) => <r>\n"
    "  Distance( <S> <S> [simple]) => M\n"
    "  Distance( <Mnk> ) => <Mnn>\n"
    "  Distance( <Mnk> <Mmk> ) => <Mnm>\n"
    "  Distance( <M_xyz>|<as> <M_xyz>|<as> <r_dist> ) => <l_yes_if_closer_than_dist>\n"
    "  Distance( <M_xyz> <M_xyz> minimize ) => <minimial distance between two sets>\n"
    "  Distance( <seq> <seq> [identity|evolution|new|fast|number|reverse] )\n"
    "  Distance( <seq> <seq> nucleotide [len] )\n"
    "  Distance( <seqArr[n]> ) => <M_nn>\n"
    "  Distance( <ali> <seq> [string] ) => R_n_seq_in_ali\n"
    "  Distance( <seqArr[n]> <seq> ) => <R_n>\n"
    "  Distance( <seqArr[n]> <seqArr[m]> ) => <M_nm>\n"
    "  Distance( <bitvecArr[n]> <bitvecArr[m]> ) => <M_nm> #tanimoto\n"
    "  Distance( <as_> [<r_default>=-1.] ) => <R_tether_lengths_or_def>\n"
    "  Distance( <as_n> <as_m> ) => d_between_centers_of_mass\n"
    "  Distance( <as_n> <as_m> all ) => R_nm\n"
    "  Distance( <as_n> <as_n> rarray ) => R_n: aligned arrays, same n\n"
    "  Distance( <ali> [0] ) => M_interSeqDist\n"
    "  Distance( <X_n> [<X_m>] [pharmacophore] ) => M_nxm_chem_distances\n"
    "  Distance( <I_keys1> <I_keys2> <i_nBits>|<R_nbitWeights> [simple] ) => M : Tanimoto|weighted \n"
    "  Distance( <tree> [<i_at>=1] split ) => <r_splitLevel>\n"
    "  Distance( <tree> all|modify ) => <R_splitLevels|splitLevelTStats>\n"
    "  Distance( <g> wire|grid [<i_maxDist(1000000)>] ) => <M_shortestPaths>\n";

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

int f_dISTANCE(S_CMWD* w) {
  namespace fg = fgrobgraph;
  S_VAGROB* g = nullptr;
  S_CMWD* c = nullptr;
  int limit = fg::kDefaultLimit;
  if (!gefuar(0, "M(gci)", &g, &c, &limit) && !gefuar(0, "M(gc)", &g, &c)) return notSupported();
  if (!c || (c->code != cm_wire && c->code != cm_grid)) return wrer("[1469] wrong arguments. %s", fg::kDistanceSyntax);
  if (limit < 0) return wrer("distance limit should not be negative");
  return fg::matrixResult(w, grobGraphDistances(g, limit, c->code == cm_grid), fg::points(g));
}

int fnGrobIncidence(S_CMWD* w, const S_VAGROB* g) {
  namespace fg = fgrobgraph;
  return fg::matrixResult(w, grobIncidenceMatrix(g), fg::points(g));
}
