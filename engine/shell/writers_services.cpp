// shPref, the listing of a preference's choices, shObject, an object's
// show line, and initPlotData (least forms until the text writers land).
// The plot data lives in the shell record and is zero after createShell;
// clearing it again keeps the call valid for a shell that plotted before.
#include "engine/shell/writers_services.h"

#include <cstring>

#include "engine/objects/objtree.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"

namespace writers_services {

const char* itemOf(const S_VAPREF* p, int i) {
  return i >= 0 && i < p->nItems && i < PREF_MAX_ITEMS && p->items[i] ? p->items[i] : "";
}

}  // namespace writers_services

int shPref(const S_VAPREF* p) {
  using writers_services::itemOf;
  if (!p) return 1;
  wrou("  %-16s = \"%s\"\n", p->name, itemOf(p, p->current));
  for (int i = 0; i < p->nItems && i < PREF_MAX_ITEMS; i++)
    wrou("       %2d = \"%s\"%s", i + 1, itemOf(p, i), i == p->current ? " <-- current choice\n" : "\n");
  return 1;
}

int shObject(const S_OB* o) {
  if (!o) return 1;
  int molecules = 0, residues = 0, waters = 0;
  for (const S_ML* m = o->firstMol; m; m = m->next) {
    if (m->firstRes && std::strncmp(m->firstRes->name, "hoh", 4) == 0) {
      waters++;
      continue;
    }
    molecules++;
    for (const S_RE* r = m->firstRes; r; r = r->next) residues++;
  }
  int type = o->type >= 0 && o->type < 11 ? o->type : 0;
  wrou(" %3d  a_%.63s.  Type: %-8s  Mol: %-4d  Res: %-4d", o->number, o->name, stobty_[type], molecules, residues);
  if (waters) wrou("  Wat: %-4d", waters);
  if (o->type == 1) wrou("  Resol: %-5.2f", o->resolution);
  wrou("%c %.47s", (o->flags & 4) ? 'C' : ' ', o->origName);
  if (o->sourceFile[0]) wrou(" '%s'", o->sourceFile);
  if (o == sh->cuob) wrou(" <*** the current object");
  wrou("\n");
  if (o->remark && o->remark[0]) wrou("%s\n", o->remark);
  return 1;
}

void initPlotData() {
  for (double& r : sh->plotRange) r = 0.0;
}
