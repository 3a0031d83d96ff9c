// The write object back-end: the selected objects, or the current one, as
// records of one object file (the current form, or the short form with
// "simple"), the first replacing or appending as asked and every further
// one appended.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objfile.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/objfiles.h"
#include "engine/projectfile/wrobjshort.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace wrobjfile {

// An optional part of the record: the keyword turns it on, a logical
// value sets it, else the setting decides.
bool part(int code, const char* setting) {
  int v = geoplo1(code, -1);
  if (v >= 0) return v != 0;
  if (gecmop(code)) return true;
  return settingOn(setting);
}

// The record writer's feature request of the words.
unsigned int writeFlags() {
  bool all = gecmop(cm_all) != 0;
  bool automatic = gecmop(cm_auto) != 0 || settingOn("OBJECT.auto");
  unsigned int library = part(cm_library, "OBJECT.library") ? 4 : 0;
  unsigned int occupancy = part(cm_occupancy, "OBJECT.occupancy") ? 8 : 0;
  unsigned int bfactor = part(cm_bfactor, "OBJECT.bfactor") ? 16 : 0;
  unsigned int charge = part(cm_charge, "OBJECT.charge") ? 32 : 0;
  unsigned int display = part(cm_display, "OBJECT.display") ? 64 : 0;
  unsigned int sites = part(cm_site, "OBJECT.sites") ? 128 : 0;
  if (automatic) return all ? 3 : 2;
  return (all ? 1 : 0) | library | occupancy | bfactor | charge | display | sites;
}

// The objects to write, in chain order, and the selection mask; false
// after the message.
bool selected(std::vector<S_OB*>* objects, unsigned int* mask) {
  int slot = gecmsl(-1);
  if (slot < 0) {
    if (!sh->cuob) return wrer("[2834] nothing is selected"), false;
    objects->push_back(sh->cuob);
    *mask = slotBit(0);
    return true;
  }
  *mask = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & *mask) objects->push_back(ob);
  if (objects->empty()) return wrer("[2834] nothing is selected"), false;
  if (sh->slotLevel[slot & 31] != LEVEL_OBJECT && objects->front()->type == 0)
    return wrer("[2833] the whole VEK object should be selected"), false;
  return true;
}

// One record; a new name, when given, is the record's only.
int writeOne(const char* path, S_OB* ob, bool simple, unsigned int mask, unsigned int flags,
             bool append, const char* rename, int mode) {
  if (simple) return wrObjectShort(path, ob, mask, append ? 1 : 0, rename);
  char name[sizeof ob->name];
  std::memcpy(name, ob->name, sizeof name);
  if (rename) std::snprintf(ob->name, sizeof ob->name, "%s", rename);
  int ok = wrObject(path, -1, ob, flags, append ? KF_append : 0ULL, mode);
  std::memcpy(ob->name, name, sizeof name);
  return ok;
}

}  // namespace wrobjfile

int vkWriteObject(int mode) {
  using namespace wrobjfile;
  if (vknoob()) return 0;
  bool simple = gecmop(cm_simple) != 0;
  bool append = gecmop(cm_append) != 0;
  bool toStdout = gecmop(cm_stdout) != 0;
  bool rename = gecmop(cm_rename) != 0;
  unsigned int flags = writeFlags();
  std::vector<S_OB*> objects;
  unsigned int mask = 0;
  if (!selected(&objects, &mask)) return 0;
  const char* given = gecmst(nullptr);
  std::string file = given ? given : objects.front()->name;
  // Object names come from files: page input must not make a path of one.
  if (!given && !pageMayName(file.c_str())) return 0;
  if (!split_filename(file.c_str())) file += ".ob";
  const char* newName = nullptr;
  if (rename && objects.size() > 1) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [337] write object: option rename can be used only with the single "
             "object selected\n");
  } else if (rename && given) {
    newName = given;
  }
  const char* path = toStdout ? nullptr : file.c_str();
  for (size_t i = 0; i < objects.size(); i++) {
    if (!writeOne(path, objects[i], simple, mask, flags, append || i > 0, newName, mode)) return 0;
  }
  return 1;
}
