// The split command: the dispatcher on its first word; a tree column
// splits its tree, another table column its cells, and the other forms
// are not built here.
#include "engine/objects/splitcmd.h"

#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/movecmd.h"  // vkSplitTree
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tables/pitem.h"  // PT_TREE
#include "tables/tablecmds.h"

int vkSplit() {
  static const char kSyntax[] = " Syntax:\n   split t.A [separator=\",\"] [name=s_newTable]\n";
  S_CMWD* w = gecmar(-1);
  if (w && w->value) {
    switch (w->type) {
      case WD_IARRAY: case WD_RARRAY: case WD_SARRAY: case WD_PARRAY:
      case WD_IARRAYCONST: case WD_RARRAYCONST: case WD_SARRAYCONST: case WD_PARRAYCONST: {
        // A tree column splits its tree; other columns split their cells.
        if ((w->type | 1) == WD_PARRAY && static_cast<S_VAPTAY*>(w->value)->itemKind == PT_TREE)
          return vkSplitTree(static_cast<S_VAPTAY*>(w->value), " Syntax:\n   split T.cluster [<i_pos>] <r_separator>\n");
        int col = -1;
        int t = tableColumnOfWord(w, &col);
        if (t >= 0) return splitTableColumn(t, col);
        break;
      }
      default:
        // The other forms (r-groups, molecules, trees, sequences, tables,
        // graphics objects) belong to their own subsystems.
        return notSupported();
    }
  }
  return wrer("[1061] Error. %s", kSyntax);
}
