// The registry of foreign value types: one table slot for each type code
// that the upper layers fill (Chemical 6, Reaction 7, Sequence 8, Molob 23).
// Tables are installed from static initializers before main runs.
#include "base/values/kivforeign.h"

namespace {

// Slot of a registrable type code, or -1.
int slotOf(int typeCode) {
  switch (typeCode) {
    case 6: return 0;
    case 7: return 1;
    case 8: return 2;
    case 23: return 3;
    default: return -1;
  }
}

// Function-local so that installers running in other files' static
// initializers find it constructed whatever the order of initialization.
const KivForeignType** tables() {
  static const KivForeignType* slots[4] = {nullptr, nullptr, nullptr, nullptr};
  return slots;
}

}  // namespace

const KivForeignType* KivForeignType::find(int typeCode) {
  int slot = slotOf(typeCode);
  return slot < 0 ? nullptr : tables()[slot];
}

bool KivForeignType::install(int typeCode, const KivForeignType* table) {
  int slot = slotOf(typeCode);
  if (slot < 0) return false;
  tables()[slot] = table;
  return true;
}
