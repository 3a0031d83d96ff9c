// The set key form and the label command: binding command texts to keys
// and giving objects their comment texts.
#include "engine/objects/commands/keycmds.h"

#include <cstdlib>
#include <cstring>

#include "engine/objects/commands/keys.h"
#include "engine/objects/commands/setvalues.h"  // appendObjRemark
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

int vkSetKey() {
  const char* key = gecmst(nullptr);
  if (!key) return wrer("[1031] use: %s %s \"keyname\" \"command\" ", "set", "key");
  const char* text = gecmst(nullptr);
  if (!text) return wrer("[1032] use: %s %s \"keyname\" \"command\" ", "set", "key");
  int k = findKey(key);
  if (k < 0) return wrer("[1033] unrecognized key '%s'", key);
  // Bound keys stay bound: the table has no way to unbind.
  if (sh->keyText[k] && sh->keyText[k][0]) return wrer("[1034] key %s is already bound", key);
  if (!bindKeyText(k, text)) return wrer("[1035] No more memory");
  return 1;
}

namespace keycmds {

// Replaces the object's remark by a copy of text; 0 after the allocation
// report.
int setRemark(S_OB* pob, const char* text) {
  std::free(pob->remark);
  pob->remark = nullptr;
  return appendObjRemark(pob, text);
}

}  // namespace keycmds

int vkLabel() {
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("[1026] use: %s { a_object |...}", "label");
  if (w->type == WD_COMMAND) return wrer("[1027] nonsense");
  if (w->type != WD_ASELCONST && w->type != WD_ASELECTION) return wrer("[1030] nonsense");
  int slot = static_cast<int>(w->code) & 31;
  const char* text = gecmst(nullptr);
  if (!text) return wrer("[1028] comment label is not specified");
  int level = sh->slotLevel[slot];
  if (level != LEVEL_OBJECT) {
    const char* name = level >= 0 && level <= LEVEL_ATOM ? stslatty_[level] : "?";
    return wrer("[1029] can not comment %s", name);
  }
  uint32_t bit = 1u << slot;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if ((ob->selMask & bit) && !keycmds::setRemark(ob, text)) return 0;
  return 1;
}
