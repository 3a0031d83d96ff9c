// Score standardisation of pairwise alignments: the mean and spread of
// unrelated sequences' scores, linear in the shorter length, from the
// statistics row of the current matrix and gap penalties.
#include "engine/functions/text/hscore.h"

#include "engine/forcefield/energy/compmatrix.h"  // S_CMMTPA
#include "engine/functions/objects/scorestat.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace hscore {

// The row of the current matrix and gapFunction's opening and extension
// (both 0 when it holds fewer than two values).
const S_CMMTPA* row() {
  double open = 0, extension = 0;
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  if (g && type == WD_RARRAY && g->pt && g->size >= 2) open = g->pt[0], extension = g->pt[1];
  return fnStat(0, sh->cmmtName, open, extension);
}

double mean(const S_CMMTPA* r, int L) { return r->stat[9] * L + r->stat[8]; }
double sigma(const S_CMMTPA* r, int L) { return L * r->stat[11] + r->stat[10]; }

}  // namespace hscore

double hscoreNormalize(int L, double score) {
  const S_CMMTPA* r = hscore::row();
  return r ? (score - hscore::mean(r, L)) / hscore::sigma(r, L) : 0;
}

double hscoreDenormalize(int L, double z) {
  const S_CMMTPA* r = hscore::row();
  return r ? hscore::mean(r, L) + hscore::sigma(r, L) * z : 0;
}

double hscoreSigma(int L) {
  const S_CMMTPA* r = hscore::row();
  return r ? hscore::sigma(r, L) : 0;
}

double hscorePvalue(int L, double p) { return hscoreDenormalize(L, ivXval(p)); }
