// The menu command. The wait for a pick polls the graphics events, whose
// press handler closes the menu; on a page the host's thread runs it, so
// the wait is bounded there and the page goes on without a pick.
#include "graphics/render/menu.h"

#include <ctime>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // rdgfll
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"

int li_menu[20] = {-1};
volatile int vx_menu = 0;

namespace {

const int kMenuItems = 19;           // li_menu holds the end mark too
const double kPageWaitSeconds = 10;  // as long as a page's rotate pause

void menuIdle() {
  struct timespec t = {0, 20 * 1000 * 1000};
  nanosleep(&t, nullptr);
}

}  // namespace

int vkMenu() {
  if (!sh->graphicsActive || !sh->ext) return wrer("[618] graphics is not started yet");
  const int strings = sh->ext->nGraphicStrings;
  if (strings <= 0) return wrer("[619] no graphic strings");
  int items[kMenuItems + 1];
  int n = 0;
  while (n_cmar(WD_INTCONST) > 0) {
    const int k = gecmii(0);
    if (k < 1 || k > strings) return wrer("[621] string index out of range [1:%d]", strings);
    if (n == kMenuItems) return wrer("[620] too many menu items");
    items[n++] = k - 1;
  }
  if (n == 0) items[n++] = strings - 1;
  for (int i = 0; i < n; i++) li_menu[i] = items[i];
  li_menu[n] = -1;
  vx_menu = 1;
  const bool page = pageInput() != 0;
  const double start = ptime();
  while (vx_menu) {
    rdgfll();
    if (!vx_menu) break;
    if (sh->interruptRequest || (page && ptime() - start >= kPageWaitSeconds)) {
      sh->interruptRequest = 0;
      vx_menu = 0;
      return 0;
    }
    menuIdle();
  }
  return 1;
}

bool menuPick(int index) {
  if (!vx_menu || index < 0) return false;
  for (int i = 0; i < 20 && li_menu[i] >= 0; i++)
    if (li_menu[i] == index) {
      setSettingInteger("i_out", index + 1);
      vx_menu = 0;
      return true;
    }
  return false;
}
