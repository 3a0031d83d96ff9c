// The group command: the dispatcher on its first word; a table column
// groups its table, the sequence and table forms are not built here.
#include "engine/objects/groupcmd.h"

#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"
#include "tables/tablecmds.h"

int vkGroup() {
  static const char kUse[] = " Syntax:\n  group sequence ...\n  group table ...\n";
  if (gecmop(cm_sequence) || gecmop(cm_table)) return notSupported();
  S_CMWD* w = gecmar(-1);
  // An option word is no argument.
  if (!w || w->type == WD_OPTION) return wrer("[915]  use: %s", kUse);
  int col = -1;
  int table = tableColumnOfWord(w, &col);
  if (table >= 0) return groupTableColumn(table, col);
  return wrer("[918]  use: %s", kUse);
}
