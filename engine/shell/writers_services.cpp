// shPref, the listing of a preference's choices, and initPlotData (least
// forms until the text writers land).
// The plot data lives in the shell record and is zero after createShell;
// clearing it again keeps the call valid for a shell that plotted before.
#include "engine/shell/writers_services.h"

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

void initPlotData() {
  for (double& r : sh->plotRange) r = 0.0;
}
