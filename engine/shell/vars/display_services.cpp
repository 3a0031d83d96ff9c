// Least forms of the display services that deleting a shell variable
// calls; weak, so that the display's own (graphics/) replace them
// wherever it is linked.
#include "engine/shell/vars/display_services.h"

#include "engine/projectfile/display_services.h"  // unds_map
#include "engine/shell/interp/interp_pending.h"          // vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/vars/vkvars.h"

// No lists to delete: only whether the object is on screen.
int undsGrobWithoutLists(S_VAGROB* grob, int* changed) {
  if (changed) *changed = 0;
  if (!grob) return wrer("[1169] no grob");
  if (changed) *changed = (grob->display[0] & GROB_SHOWN) != 0;
  return 1;
}

__attribute__((weak)) int undsGrobLi(S_VAGROB* grob, unsigned int, int* changed) {
  return undsGrobWithoutLists(grob, changed);
}

__attribute__((weak)) int undsMap(S_VAMP* map) {
  if (!unds_map(map)) return 0;
  vkRedraw(1);
  return 1;
}
