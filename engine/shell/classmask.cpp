// fuClassMask: the class keywords of a command.
#include "engine/shell/classmask.h"

#include <cstring>

#include "engine/shell/cmwords.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

// Turns a command's class keywords into marks in the shared sh->keywordGiven table, which each
// call clears and refills, so a caller must use the marks before the next call.
int vxfull = 0;

namespace classmask {

// These codes index keywordGiven with no range check, so each must lie inside that array.
const int kDefaultClasses[] = {cm_integer,  cm_real,    cm_string,  cm_logical,  cm_iarray,
                               cm_rarray,   cm_sarray,  cm_matrix,  cm_sequence, cm_alignment,
                               cm_profile,  cm_map,     cm_grob,    cm_table,    cm_parray,
                               cm_preference, cm_aselection, cm_vselection, cm_macro, cm_object};

}  // namespace classmask

using namespace classmask;

int fuClassMask(unsigned char* given, unsigned char* all) {
  unsigned char* k = sh->keywordGiven;
  std::memset(k, 0, sizeof sh->keywordGiven);
  // Taken before the loop, so that `all` or `full` alone does not count as a class keyword and
  // block the defaults.
  unsigned char a = gecmop(cm_all) ? 1 : 0;
  vxfull = gecmop(cm_full) ? 1 : 0;
  unsigned char any = 0;
  while (S_CMWD* w = gecmar(WD_COMMAND)) {
    if (w->code >= 0 && w->code < static_cast<long>(sizeof sh->keywordGiven)) k[w->code] = 1;
    // Set even for a code outside the table, which then marks nothing yet still suppresses the
    // defaults.
    any = 1;
  }
  // With `svariable` the defaults join the classes already marked; `all` beside another keyword
  // adds no marks and is only reported through *all.
  if (!any || k[cm_svariable]) {
    for (int c : kDefaultClasses) k[c] = 1;
    if (a) k[cm_function] = k[cm_command] = k[cm_alias] = 1;
  }
  if (given) *given = any;
  if (all) *all = a;
  return 1;
}
