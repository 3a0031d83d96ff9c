// The find command: vkFind hands the command to the search its first word
// names (a table to its filter form), and scores a sequence against a
// profile variable inline (pfseScore) for the best-scoring fragment; find
// table is the chemical search of tables and files, find dravex that of
// the chemical database's tables.
#include <cstddef>

#include "chem/commands/commonchem.h"  // vkFindMCS
#include "chem/commands/findchem.h"
#include "chem/commands/findressel.h"
#include "chem/commands/ph4search.h"
#include "chem/commands/ringsystems.h"
#include "chem/shell/findtable.h"
#include "chem/smiles/objsearch.h"
#include "engine/sequence/analysis/alignsuper.h"
#include "engine/sequence/analysis/dbcommand.h"
#include "engine/sequence/analysis/findpattern.h"
#include "engine/sequence/analysis/findprosite.h"
#include "engine/sequence/analysis/findsegment.h"
#include "engine/sequence/analysis/fragsearch.h"
#include "engine/sequence/analysis/pfscan.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/dravex/vksql_commands.h"  // vkFindDravex
#include "tables/indexed/zdbcmds.h"  // vkFindZdb
#include "tables/shell/tablefind.h"

namespace vkfind {

// The six parameters of the fragment score, in the order of the real array.
struct ScoreParams {
  double lWeight = 10, l1 = 15, l2 = 20, l3 = 27, l4 = 42, krWeight = 10;
};

// Profile column of a letter of the scored text: A to Z by letter, every
// other character (gaps, stops, lower case, digits) takes the X column, so
// no character indexes outside the row.
int column(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : 'X' - 'A'; }

// Weight of the position term at h: rises from L1 to L2, holds to L3 and
// falls to 0 at L4.
double positionWeight(const ScoreParams& p, double h) {
  if (h > p.l1 && h <= p.l2) return (h - p.l1) / (p.l2 - p.l1);
  if (h > p.l2 && h <= p.l3) return 1;
  if (h > p.l3 && h <= p.l4) return (p.l4 - h) / (p.l4 - p.l3);
  return 0;
}

S_CMWD* takeEither(int constant, int variable) {
  S_CMWD* w = gecmar(constant);
  return w ? w : gecmar(variable);
}

// User alignment variables (the system ones not counted).
int userAlignments() { return sh->nAlignments - sh->nSysAlignments; }

}  // namespace vkfind

// find <profile> <sequence> [R_params]: the best window of the sequence
// against the profile, plus the position term and the term of the first
// lysine or arginine, into r_out.
int pfseScore(const S_VAPF* profile) {
  using namespace vkfind;
  const S_CMWD* sw = takeEither(WD_SEQCONST, WD_SEQUENCE);
  const S_VASE* se = sw ? static_cast<const S_VASE*>(sw->value) : nullptr;
  if (!se) return wrer("[1218] No sequence specified");
  const int n = se->se ? se->length : 0;
  if (n < 1 || se->se[0] != 'M') return wrer("[1219] Sequence should start with M");
  ScoreParams par;
  const S_CMWD* aw = takeEither(WD_RARRAYCONST, WD_RARRAY);
  if (aw) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(aw->value);
    if (!a || a->size != 6 || !a->pt)
      return wrer("[1220] Real array should contain 6 parameters:\n L_WEIGHT L1 L2 L3 L4 KR_WEIGHT");
    par = {a->pt[0], a->pt[1], a->pt[2], a->pt[3], a->pt[4], a->pt[5]};
  }
  const int positions = profile->mx ? profile->length : 0;
  double best = -999999;
  int start = -1;
  for (int s = 0; s + positions <= n; s++) {
    double sum = 0;
    for (int j = 0; j < positions; j++) sum += profile->mx[j][column(se->se[s + j])];
    sum += par.lWeight * positionWeight(par, s + positions - 3);
    if (sum > best) best = sum, start = s;
  }
  int k = 0;
  while (k < n && se->se[k] != 'K' && se->se[k] != 'R') k++;
  const double result = best + par.krWeight / k;
  setSettingReal("r_out", result);
  if (settingOn("l_info")) wrou(" Info> Best score %f, fragment %d:%d\n", result, start, start + positions);
  return 1;
}

int vkFind() {
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("[1221] Syntax:  find { pdb | pattern | segment | alignment | ali_name } ...");
  switch (w->type) {
    case WD_ALIGNCONST: case WD_ALIGNMENT:
      return vkAlignSuper(static_cast<S_VAAL*>(w->value)) ? 1 : 0;
    case WD_PROFCONST: case WD_PROFILE:
      return w->value ? pfseScore(static_cast<const S_VAPF*>(w->value)) : 0;
    case WD_TABLECONST: case WD_TABLE: return vkFindInTable(static_cast<S_VATB*>(w->value)) ? 1 : 0;
    case WD_COMMAND: break;
    default: return wrer("[1221] Syntax:  find { pdb | pattern | segment | alignment | ali_name } ...");
  }
  switch (w->code) {
    case cm_pdb: return vkFindFragment() ? 1 : 0;
    case cm_group: return vkFindGroup() ? 1 : 0;
    case cm_molecule: return vkChemSuper() ? 1 : 0;
    case cm_alignment:
      if (vkfind::userAlignments() != 1) return wrer("[1217] Use: find ali_name");
      return vkAlignSuper(&sh->vaal[sh->nSysAlignments]) ? 1 : 0;
    case cm_database: return vkFindDatabase() ? 1 : 0;
    case cm_pattern: return vkFindPattern() ? 1 : 0;
    case cm_prosite: return vkFindProsite() ? 1 : 0;
    case cm_profile: return vkFindProfile() ? 1 : 0;
    case cm_segment: return vkFindSegment() ? 1 : 0;
    case cm_zdb: return vkFindZdb();
    case cm_table: return vkFindTable(nullptr) ? 1 : 0;
    case cm_sstructure: return vkFindMCS();
    case cm_selection: return vkFindResSel();
    case cm_chemical: return gecmop(cm_ring) ? vkFindRingSystem() : vkFindChemical();
    case cm_pharmacophore: return vkFindPharmacophore();
    case cm_dravex: return vkFindDravex();
    default: return wrer("[1221] Syntax:  find { pdb | pattern | segment | alignment | ali_name } ...");
  }
}
