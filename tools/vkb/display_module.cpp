// The display module of the console: the graphics library in a shared
// object that the console loads the first time a command needs the
// display. It hands over the addresses of its entry points; the engine it
// draws is the console's own (the module binds the engine's names to the
// program that loaded it, its own functions to itself).
#include "tools/vkb/display_entries.h"

extern "C" __attribute__((visibility("default"))) const S_DISPLAY_TABLE* vkbDisplayTable() {
#define VKB_DISPLAY_ADDRESS(type, name, parameters, arguments) name,
  static const S_DISPLAY_TABLE table = {VKB_DISPLAY_ENTRIES(VKB_DISPLAY_ADDRESS)};
#undef VKB_DISPLAY_ADDRESS
  return &table;
}
