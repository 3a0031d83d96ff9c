// Least form of the find command until the sequence and pattern searches
// are built and replace this file: find group and find molecule run the
// chemical search on molecular objects; pdb, pattern, segment and
// alignment searches are not supported yet.
#include "chem/objsearch.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

int vkFind() {
  S_CMWD* w = gecmar(-1);
  if (w && w->type == WD_COMMAND) {
    if (w->code == cm_group) return vkFindGroup();
    if (w->code == cm_molecule) return vkChemSuper();
    if (w->code == cm_pdb || w->code == cm_pattern || w->code == cm_segment || w->code == cm_alignment)
      return notSupported();
  }
  if (w && w->type == WD_ALIGNCONST) return notSupported();
  return wrer("[1221] Syntax:  find { pdb | pattern | segment | alignment | ali_name } ...");
}
