// Least form of the cheminformatics commands' link group (replaced when the
// owner lands): the scaffold check of its first step, then not supported.
#include "engine/objects/commands/chemcmds_services.h"

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace chemcmds_services {

const char kSyntax[] =
    "Syntax:\n  link group scaffold i_rnum [filter=s_filter] [chemarray|delete|table] i_rnum [chemarray|off] ...";

}  // namespace chemcmds_services

int vkLinkChemicalGroup() {
  S_CMWD* w = gecmar(WD_PARRAYCONST);
  if (!w) w = gecmar(WD_PARRAY);
  const S_VAPTAY* p = w ? static_cast<const S_VAPTAY*>(w->value) : nullptr;
  if (!p || p->itemKind != PT_MOL || p->size < 1) return wrer("%s", chemcmds_services::kSyntax);
  return notSupported();
}
