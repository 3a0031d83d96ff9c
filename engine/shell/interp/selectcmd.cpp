// The select command's forms in their order (alignment propagation, tree
// and measurement forms, sequences, whole kinds of variables, graphics
// objects by pattern or for editing) and the unselect command.
#include "engine/shell/interp/selectcmd.h"

#include <cstring>
#include <vector>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "chem/shell/chemselect.h"  // vkSelectChemical
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported, compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/rename_services.h"  // selectGrob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/cluster/vkcluster.h"  // tree items
#include "tables/shell/pitem.h"  // PT_TREE, PT_LABEL3D

namespace selectcmd {

const char kSyntax[] =
    "Syntax:\n select [off] [<s_namePattern>] [alignment|grob|iarray|map|matrix|profile|rarray|sarray|sequence|table..] "
    "\n select <alignment> <as_>\n select chemical ...\n select sequence [off] [[only] <S_seqNames>]\n select "
    "[<dist>|distance|hbond] <as>\n select <treeArray> center\n";

// Touches only the VA_SELECTED bit, so the variable's other flags, such as VA_MODIFIED, survive a
// selection.
void mark(unsigned int& flags, bool off) {
  if (off) flags &= ~VA_SELECTED;
  else flags |= VA_SELECTED;
}

// Serves every kind of variable that has a flags member. The null test on store sits in the loop
// condition, so a kind whose array does not exist is passed over whatever its count says.
template <class T>
void markAll(T* store, int count, bool off) {
  for (int i = 0; store && i < count; i++) mark(store[i].flags, off);
}

// The comparison is exact and case-sensitive, with no wildcards. Null entries are skipped, and an
// array without storage matches nothing.
bool inNames(const char* name, const S_VASTAY* names) {
  for (int i = 0; names->pt && i < names->size; i++)
    if (names->pt[i] && !std::strcmp(names->pt[i], name)) return true;
  return false;
}

// Without a name array every named sequence is set or cleared according to off. With one, only the
// listed sequences change, unless only is given. Names that match no sequence are not reported;
// the result is 1 either way.
int selectSequences(bool off, bool only) {
  const S_VASTAY* names = gecmstay();
  for (int i = 0; sh->vase && i < sh->nSequences; i++) {
    S_VASE& s = sh->vase[i];
    if (!s.name[0]) continue;
    if (!names) {
      mark(s.flags, off);
    } else if (off) {
      if (inNames(s.name, names)) s.flags &= ~VA_SELECTED;
    } else {
      // Clearing comes before the name test, so a listed sequence ends selected. With A and B
      // selected and the names B and C, only leaves B and C selected; without it A stays selected
      // too.
      if (only) s.flags &= ~VA_SELECTED;
      if (inNames(s.name, names)) s.flags |= VA_SELECTED;
    }
  }
  return 1;
}

// The whole-kind forms; false when no kind keyword was given.
bool selectKind(bool off) {
  // The chain stops at the first keyword found in this order, so one command marks one kind. A
  // false result lets vkSelectMisc go on to the graphics object forms.
  if (gecmop(cm_alignment)) markAll(sh->vaal, sh->nAlignments, off);
  else if (gecmop(cm_profile)) markAll(sh->vapf, sh->nProfiles, off);
  else if (gecmop(cm_map)) markAll(sh->vamp, sh->nMaps, off);
  else if (gecmop(cm_table)) markAll(sh->vatb, sh->nTables, off);
  else if (gecmop(cm_iarray)) markAll(sh->vaiiay, sh->nIarrays, off);
  else if (gecmop(cm_rarray)) markAll(sh->vadbay, sh->nRarrays, off);
  else if (gecmop(cm_sarray)) markAll(sh->vastay, sh->nSarrays, off);
  else if (gecmop(cm_matrix)) markAll(sh->vamt, sh->nMatrices, off);
  else return false;
  return true;
}

// Gives the mode number passed to selectGrob. The preference word overrides the others; after it
// auxiliary beats off and off beats add, so off together with add gives 2.
int grobMode(bool off, bool add, bool auxiliary, bool preference) {
  if (preference) {
    int type = 0;
    // The lookup returns an untyped pointer, so the type must be checked before current is read. A
    // missing or differently typed variable gives mode 0.
    const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("GRAPHICS.selectionMode", &type));
    return p && type == WD_PREFERENCE ? p->current : 0;
  }
  return auxiliary ? 3 : off ? 2 : add ? 1 : 0;
}

void redrawGrobs() {
  if (!sh->graphicsActive) return;
  compileLists(0, 0);
  vkRedraw(1);
}

// The result is -1 when as_graph is not an atom selection. That equals no real slot, so the
// comparison in propagateSelectionAli then fails and no redraw follows.
int asGraphSlot() {
  int index = -1;
  return fnimna("as_graph", &index) == WD_ASELECTION ? sh->vaslat[index].slot : -1;
}

}  // namespace selectcmd

int selectGrobsByNameWildcard(const char* pattern, int off) {
  using namespace selectcmd;
  KivRegex re(KivRegex::fromWildcard(pattern ? pattern : "", true));
  // The pattern is compiled before the loop, so an error leaves all flags as they were. The code
  // is range-checked before it indexes RegMessages, and one outside the table prints an empty
  // text.
  const int error = re.compile(0);
  if (error) return wrer("error in regular expression: '%s'", error > 0 && error < RegexErrorCount ? RegMessages[error] : "");
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
    const bool match = re.match(KivString(sh->vagrob[i].name));
    // The last argument of mark means "clear". With off 0 a matching name gives true == false, so
    // it is set, and any other name is cleared; with off 1 the two outcomes swap.
    mark(sh->vagrob[i].flags, match == (off != 0));
  }
  return 1;
}

// Works in two passes: first it collects the residues of each sequence from the linked molecules,
// then it walks the alignment columns and spreads the slot's bit within each column.
int propagateSelectionAli(int slot, const S_VAAL* a) {
  using namespace selectcmd;
  const uint32_t bit = slotBit(slot);
  // Residue i of a sequence's list stands for its position i.
  std::vector<std::vector<S_RE*>> lists(static_cast<size_t>(a->nseq > 0 ? a->nseq : 0));
  for (int k = 0; a->se && k < a->nseq; k++)
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        if (ml->ali != a || ml->seq != a->se[k]) continue;
        // The walk ends at the first residue owned by another molecule, so a chain that runs on
        // past this molecule adds nothing foreign to the list.
        for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next)
          if (isSequenceResidue(re)) lists[static_cast<size_t>(k)].push_back(re);
      }
  // Maps column c of sequence k to a residue. With the row 0, -1, 1, columns 0 and 2 give list
  // entries 0 and 1, and column 1 gives null. A missing row or a position beyond the list also
  // gives null, so callers must test the result.
  auto residueAt = [&](int k, int c) -> S_RE* {
    const std::vector<S_RE*>& list = lists[static_cast<size_t>(k)];
    const int p = a->al && a->al[k] ? a->al[k][c] : -1;
    return p >= 0 && p < static_cast<int>(list.size()) ? list[static_cast<size_t>(p)] : nullptr;
  };
  for (int c = 0; c < a->length; c++) {
    bool selected = false;
    // One selected residue is enough to mark the column, so the search stops at the first.
    for (int k = 0; k < a->nseq && !selected; k++) {
      const S_RE* re = residueAt(k, c);
      selected = re && (re->selMask & bit);
    }
    if (!selected) continue;
    for (int l = 0; l < a->nseq; l++)
      if (S_RE* re = residueAt(l, c)) re->selMask |= bit;
  }
  // The loop above wrote residue masks only; these calls carry the change to the other levels and
  // must follow it.
  a_ascend_lv(LEVEL_RESIDUE, slot);
  a_propagate(LEVEL_RESIDUE, slot);
  if (slot == asGraphSlot() && sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  return 1;
}

namespace selectcmd {

// The measurement form: the selection mark goes to the pairs whose atoms
// are all in the next atom selection (every pair without one) and leaves
// the others, in the variable's first set or in every set of the kind.
int selectPairs(S_VAPTAY* sets, bool hbond) {
  // Without an atom selection the slot is negative and the mask is 0, which stands for no
  // restriction; slot 3 gives the mask 8.
  const int slot = gecmsl(-1);
  const unsigned int mask = slot >= 0 ? 1u << slot : 0;
  int n;
  KivString name;
  if (sets) {
    // Only the first set of the array is used; further entries are left alone.
    VekPairDist* s = sets->pt && sets->size > 0 ? static_cast<VekPairDist*>(sets->pt[0]) : nullptr;
    if (!s) return wrer("no valid label/distance item found.");
    s->buildCache();
    n = s->setSelectionByAtoms(mask, APB_SELECTED);
    name = VekPairDist::typeName(s->type);
  } else {
    VekPairDist::forEachUserSet([](VekPairDist* s) { s->buildCache(); });
    n = VekPairDist::setSelectionAll(APB_SELECTED, hbond ? ADIST_HBOND : ADIST_DISTANCE, mask);
    name = KivString(hbond ? "hbond" : "distance pair");
  }
  if (settingOn("l_info")) wrou(" Info> %d %s%s selected.\n", n, name.c_str(), n == 1 ? "" : "s");
  return 1;
}

}  // namespace selectcmd

namespace selectcmd {

// select center T.cluster [<i_pos>] [<r_separator>]: the tree made this
// item's own before its centres are marked.
int selectTreeCenters(S_VAPTAY* parray) {
  const char* syntax = "Syntax:\n select center T.cluster [<i_pos>] [<r_separator>]\n";
  if (!parray || parray->itemKind != PT_TREE) return wrer(" wrong parray argument.");
  // The position counts from 1 and defaults to 1. In an array of 3 trees, 3 reads pt[2], while 0
  // and 4 are refused.
  int index = gecmii(1);
  if (index < 1 || index > parray->size) return wrer(" tree index %d out of range 1..%d\n", index, parray->size);
  VekIndexTree* item = static_cast<VekIndexTree*>(parray->pt[index - 1]);
  if (item) {
    gecmdb(tree_get_split_level(item));  // the separator does not change the outcome
    // The order matters: clustering runs only on a tree that makePrivate has accepted, and the
    // variable is flagged as modified only after both succeed. A null entry or a failure of either
    // step ends in the error below.
    if (item->makePrivate() && item->clustering()) {
      parray->flags |= VA_MODIFIED;
      return 1;
    }
  }
  return wrer(" wrong command. %s", syntax);
}

}  // namespace selectcmd

// The forms are tried in a fixed order and the first that fits handles the command, so moving a
// test changes what mixed arguments mean.
int vkSelectMisc() {
  using namespace selectcmd;
  if (gecmop(cm_help)) {
    wrou("%s", kSyntax);
    return 1;
  }
  const bool edit = gecmop(cm_edit) != 0;
  if (gecmop(cm_chemical)) return vkSelectChemical();
  // An alignment alone does not settle the form: without an atom selection control falls through
  // to the later tests.
  if (S_CMWD* a = gecmar(WD_ALIGNCONST)) {
    const int slot = gecmsl(-1);
    if (slot >= 0) return propagateSelectionAli(slot, static_cast<const S_VAAL*>(a->value));
  }
  if (S_VAPTAY* trees = gecmptay(PT_TREE))
    if (gecmop(cm_center)) return selectcmd::selectTreeCenters(trees);
  if (S_VAPTAY* p = gecmptay(PT_LABEL3D)) return selectPairs(p, false);
  const bool hbond = gecmop(cm_hbond) != 0;
  if (hbond || gecmop(cm_distance)) return selectPairs(nullptr, hbond);
  const bool only = gecmop(cm_only) != 0;
  // The single | makes both calls happen; with || the second word would not be looked up once the
  // first was found.
  const bool add = gecmop(cm_append) | gecmop(cm_add);
  const bool off = gecmop(cm_off) != 0;
  const bool auxiliary = gecmop(cm_auxiliary) != 0;
  const bool preference = gecmop(cm_preference) != 0;
  const int mode = grobMode(off, add, auxiliary, preference);
  if (gecmop(cm_sequence)) return selectSequences(off, only);
  if (selectKind(off)) return 1;
  if (gecmop(cm_grob)) {
    // A pattern also clears the objects that do not match it, whereas the bare keyword treats all
    // objects alike.
    if (const char* pattern = gecmst(nullptr)) return selectGrobsByNameWildcard(pattern, off);
    markAll(sh->vagrob, sh->nGrobs, off);
    return 1;
  }
  if (S_VAGROB* g = gecmgrob()) {
    if (edit) {
      const int r = selectGrob(g, mode);
      redrawGrobs();
      return r;
    }
    // Without edit only the flag changes; selectGrob is not called and nothing is redrawn.
    mark(g->flags, off);
    return 1;
  }
  if (gecmtb(nullptr)) return wrer("[3317] not yet available");
  return wrer("Wrong arguments. %s", kSyntax);
}

int vkUnselect() {
  using namespace selectcmd;
  S_VAGROB* g = gecmgrob();
  if (!g) return 0;
  // Mode 2 is the one grobMode gives for off.
  const int r = selectGrob(g, 2);
  redrawGrobs();
  return r;
}
