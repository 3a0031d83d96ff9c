// The molecular-object branch of the record writer (kinds 37 and 39): one
// top-level record per object through the object writer, each with its own
// directory entry (flags 0x40), for one given object or for the objects
// marked in a selection slot.
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace projwrite_objects {

// One object's record and entry; its size, or 0 on failure.
long writeOne(int kind, S_OB* ob, S_VKBNFILE* f, int mode, unsigned long long flags) {
  OBinStream record;
  if (!VekMolob::writeBinary(&record, ob, mode, static_cast<unsigned>(flags | 1), 0, nullptr)) return 0;
  long long at = f->position;
  if (!wrbin(f, record.c_str(), record.length())) return 0;
  if (!addDirEntry(kind, ob->name, f, static_cast<int>(at), record.length(), DE_EXT2)) return 0;
  f->dirOffset = static_cast<int>(at + record.length());
  return record.length();
}

}  // namespace projwrite_objects

long wrObjectRecords(int kind, const void* selection, S_VKBNFILE* f, S_OB_* object, int mode,
                     unsigned long long flags) {
  using projwrite_objects::writeOne;
  if (object) return writeOne(kind, object, f, mode, flags);
  // The objects marked in the selection's slot; the slot must take whole
  // objects of the engine's own kind.
  int slot = selection ? static_cast<const S_VASLAT*>(selection)->slot : 0;
  if (slot < 0 || slot >= 32) return 0;
  unsigned bit = 1u << slot;
  long total = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (kind == 37 && sh->slotLevel[slot] != LEVEL_OBJECT && ob->type == 0) {
      wrer("[2833] the whole VEK object should be selected");
      return 0;
    }
    long n = writeOne(kind, ob, f, mode, flags);
    if (!n) return 0;
    total += n;
  }
  // A slot that marks no object writes nothing and has not failed.
  return total ? total : 1;
}
