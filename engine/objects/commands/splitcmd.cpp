// The split command: the dispatcher over its forms, tried in a fixed
// order (r-groups, molecules, trees, sequences, tables, graphics objects,
// table columns), and the split of objects into molecules.
#include "engine/objects/commands/splitcmd.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chem/commands/splitgroup.h"
#include "engine/objects/commands/molsplit.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/display_services.h"  // gf_ascend
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/movecmd.h"  // vkSplitTree
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"  // PT_TREE
#include "tables/shell/tablecmds.h"

namespace splitcmd {

const char kSyntax[] =
    "Syntax:\n split g_ [i_mnGrobs] [r_minNofVertices] [s_rootGrobsName] [delete|join] # i_out returns the number\n"
    " split T_\n split T.cluster [<i_pos>] <r_separator>\n split molecule <os_sel>\n"
    " split <seq_with_NNruns> [<i_minlen_of_Nrun>] # i_out has n of new sequences\n";

int syntaxError() { return wrer("[1061] Error. %s", kSyntax); }

// A residue unknown to the library: its private type of its molecule, the
// one it has or a new one.
S_RETY* privateType(S_RE* re) {
  if (re->rety && re->rety->entry == -1 && isPrivateRety(re->ml, re->rety)) return re->rety;
  return furetyad(re) ? re->rety : nullptr;
}

// The residues of every object marked in the slot become molecules by
// covalent connectivity; residues unknown to the library get the object's
// description and their own name on their private types.
int splitObjects(int slot) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    if (!splitObjectMolecules(ob)) return 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (S_RETY* t = privateType(re)) {
          char* text = msncpy(ob->origName, 47);
          if (!text) return 0;
          free(t->description);
          t->description = text;
          std::snprintf(t->name, sizeof t->name, "%s", re->name);
        }
    gf_ascend(1, ob);
  }
  countObject();
  return 1;
}

// The only user variable of a kind, or null when there are none or more.
template <class T>
T* onlyOne(T* records, int count, int system) {
  return count - system == 1 ? &records[system] : nullptr;
}

// A tree parray among the words splits its tree.
S_CMWD* treeWord() {
  S_CMWD* w = fncmay();
  return w && w->value && w->type == WD_PARRAYCONST && static_cast<S_VAPTAY*>(w->value)->itemKind == PT_TREE ? w
                                                                                                               : nullptr;
}

int splitGrobForm(bool grobKeyword) {
  const int maxGrobs = gecmii(INT_MAX);
  double v = gecmdb(0.0);
  // Truncated towards zero, within the range of an int.
  const int minPoints = v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : static_cast<int>(v);
  unsigned long long flags = 0;
  if (gecmop(cm_delete)) flags |= SPLIT_DELETE;
  if (gecmop(cm_join)) flags |= SPLIT_JOIN;
  S_VAGROB* g = gecmgrob();
  gecmop(cm_grob);
  if (!g && grobKeyword) g = onlyOne(sh->vagrob, sh->nGrobs, sh->nSysGrobs);
  if (!g) return syntaxError();
  const std::string root = gecmst(g->name);
  return splitGrob(g, root.c_str(), maxGrobs, minPoints, flags);
}

int split() {
  if (gecmop(cm_group)) return vkSplitRgroups();
  if (gecmop(cm_molecule)) {
    int slot = gecmsl(-1);
    return slot < 0 ? syntaxError() : splitObjects(slot);
  }
  if (treeWord())
    return vkSplitTree(static_cast<S_VAPTAY*>(gecmay()->value), " Syntax:\n   split T.cluster [<i_pos>] <r_separator>\n");
  if (S_CMWD* w = gecmar(WD_SEQCONST)) return splitSequenceByN(static_cast<S_VASE*>(w->value), gecmii(0));
  S_VATB* t = gecmtb(nullptr);
  const bool tableKeyword = gecmop(cm_table);
  if (!t && tableKeyword) t = onlyOne(sh->vatb, sh->nTables, sh->nSysTables);
  if (t) return splitTable(t);
  const bool grobKeyword = fncmop(cm_grob);
  if (grobKeyword || fncmar(WD_GROBCONST, 0)) return splitGrobForm(grobKeyword);
  S_CMWD* w = gecmay();
  int column = -1;
  int table = w ? tableColumnOfWord(w, &column) : -1;
  if (table >= 0) return splitTableColumn(table, column);
  return syntaxError();
}

}  // namespace splitcmd

int vkSplit() { return splitcmd::split(); }
