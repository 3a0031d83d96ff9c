// Least forms of the receptor list, its text and the loading of a grid
// layer, used by the ligand undo records.
#include "chem/shell/receptor_services.h"

#include <cstring>

#include "base/values/kivstring.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace receptor_services {

// name is one of the ","-separated names of [start, end).
bool listed(const char* start, const char* end, const char* name) {
  const size_t n = std::strlen(name);
  for (const char* p = start; p <= end;) {
    const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    const char* stop = comma ? comma : end;
    if (static_cast<size_t>(stop - p) == n && n && std::strncmp(p, name, n) == 0) return true;
    if (!comma) break;
    p = comma + 1;
  }
  return false;
}

}  // namespace receptor_services

GVector<S_OB*> receptorObjList() {
  GVector<S_OB*> list;
  const char* text = settingText("LIGAND.receptor");
  const char* dot = std::strchr(text, '.');
  if (!sh || !dot || dot - text < 2) return list;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (receptor_services::listed(text + 2, dot, ob->name)) list.append(ob);
  return list;
}

void setReceptorObj(const GVector<S_OB*>& objects) {
  KivString text("a_");
  for (int i = 0; i < objects.size(); i++) {
    if (i) text.append(',');
    text += objects[i]->name;
  }
  text.append('.');
  setSettingText("LIGAND.receptor", text.c_str());
}

int loadReceptorConf(int, int) { return 1; }
