// What the structure readers need of the text writers until that subsystem
// is built: shObj, the one-line summary of an object read.
#include "engine/io/writers_services.h"

#include <cstring>

#include "engine/objects/objtree.h"
#include "engine/shell/messages.h"

int shObj(const S_OB* o) {
  if (!o) return 1;
  int molecules = 0, residues = 0, waters = 0;
  for (const S_ML* m = o->firstMol; m; m = m->next) {
    if (m->firstRes && std::strncmp(m->firstRes->name, "hoh", 3) == 0) {
      waters++;
      continue;
    }
    molecules++;
    for (const S_RE* r = m->firstRes; r; r = r->next) residues++;
  }
  int type = o->type >= 0 && o->type < 11 ? o->type : 0;
  wrou(" a_%.63s. %s [%.1fA] %d mols, %d res,", o->name, stobty_[type], o->resolution, molecules, residues);
  if (waters) wrou(" %d waters", waters);
  if (o->remark && o->remark[0]) wrou(" # %s\n", o->remark);
  else wrou("\n");
  return 1;
}
