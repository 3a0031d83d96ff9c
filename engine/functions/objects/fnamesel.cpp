// The forms of Name on selections: field names of selected nodes, the
// object's linked table, one name per selected node at any level, full
// selection texts, linked sequences, alignments and alignment columns, and
// the names of selected variables.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivvariantvector.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/objects/vekname.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace fnamesel {

// Shown for the keywords sequence, alignment and swiss when the selection is at a level they can't
// serve; the general syntax message follows it.
const char* const kWrongLevel = "wrong selection level, select molecules, e.g. a_1,2";

int wrongArguments() { return nameWrongArguments(); }

// The nodes selected in the slot at its level, in walk order.
std::vector<void*> selectedNodes(int slot) {
  // One vector holds nodes of a single type, the one of the slot's level, so callers must cast its
  // pointers by that same level.
  std::vector<void*> nodes;
  int level = sh->slotLevel[slot];
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // An object outside the selection is skipped together with everything below it, whatever the
    // masks of its molecules, residues or atoms say.
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      nodes.push_back(ob);
      continue;
    }
    // Atoms come from the object's own chain, so the masks of their molecules and residues are not
    // consulted here, unlike on the walk to residues below.
    if (level == LEVEL_ATOM) {
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (a->selMask & bit) nodes.push_back(a);
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        nodes.push_back(ml);
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->selMask & bit) nodes.push_back(re);
    }
  }
  return nodes;
}

// The keyword that stands for a selection level in calls of lvna; any level not tested here counts
// as atom.
int levelCode(int level) {
  return level == LEVEL_OBJECT ? cm_object : level == LEVEL_MOLECULE ? cm_molecule
         : level == LEVEL_RESIDUE ? cm_residue : cm_atom;
}

// The texts as a new scratch string array in the word.
int textsResult(S_CMWD* w, const std::vector<std::string>& texts) {
  S_VASTAY* r = mkbfstay(static_cast<int>(texts.size()));
  if (!r) return 0;
  for (size_t i = 0; i < texts.size(); i++)
    if (!(r->pt[i] = bstrdup(texts[i].c_str()))) return 0;
  // The word is changed only after every copy has succeeded, so a failed allocation leaves its
  // type and value as they were.
  w->type = WD_SARRAYCONST;
  w->value = r;
  return 1;
}

// A missing record gives "", which keeps one element per node in the lists built from it. The
// precision bounds the read to VA_NAME_MAX characters.
std::string recordName(const void* record) {
  if (!record) return "";
  char name[VA_NAME_SIZE];
  std::snprintf(name, sizeof name, "%.*s", VA_NAME_MAX, static_cast<const S_VAANY*>(record)->name);
  return name;
}

// Each node type has its own extra member, so the level must be the one the node was collected at;
// a wrong level would read through the wrong struct.
const AtomExtra* extraOf(const void* node, int level) {
  switch (level) {
    case LEVEL_OBJECT: return static_cast<const S_OB*>(node)->extra;
    case LEVEL_MOLECULE: return static_cast<const S_ML*>(node)->extra;
    case LEVEL_RESIDUE: return static_cast<const S_RE*>(node)->extra;
    default: return static_cast<const S_AT*>(node)->extra;
  }
}

// The alignment column of every sequence residue of the molecule, -1 past
// the alignment's length; columns follow the sequence's own letters.
bool alignmentColumns(const S_ML* ml, std::vector<int>* columns, int* position) {
  // The caller must have checked that the molecule has an alignment. Its row is found by the
  // identity of the sequence record, not by name, and the call fails if the sequence is not in the
  // alignment or there are no column maps.
  const S_VAAL* ali = ml->ali;
  int p = -1;
  for (int i = 0; i < ali->nseq; i++)
    if (ali->se && ali->se[i] == ml->seq) p = i;
  if (p < 0 || !ali->al) return false;
  *position = p;
  // The row maps a column to an index in the sequence, negative at a gap. With length 4 and the
  // row 0, -1, 1, -1, three sequence residues get the columns 0, 2 and -1.
  const int* map = ali->al[p];
  int column = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next) {
    // Other residues get no entry, so a reader of the list has to skip them by the same test.
    if (!isSequenceResidue(re)) continue;
    while (column < ali->length && map[column] < 0) column++;
    columns->push_back(column < ali->length ? column : -1);
    if (column < ali->length) column++;
  }
  return true;
}

// The letters of the alignment's sequences at a column.
std::string columnText(const S_VAAL* ali, int column) {
  // One character per sequence, in alignment order: indices 1, -1 and 4 at a column give the
  // second letter, '-' and the fifth letter. Column -1, or an index past the sequence's end, gives
  // '-' too.
  std::string t;
  for (int i = 0; i < ali->nseq; i++) {
    int k = column >= 0 && ali->al ? ali->al[i][column] : -1;
    const S_VASE* s = ali->se ? ali->se[i] : nullptr;
    t += k >= 0 && s && k < s->length && s->se ? s->se[k] : '-';
  }
  return t;
}

int residueColumns(S_CMWD* w, int slot) {
  uint32_t bit = slotBit(slot);
  std::vector<std::string> texts;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      // Molecules without an alignment add nothing, but one whose sequence can't be placed in its
      // alignment ends the whole call with an error.
      if (!(ml->selMask & bit) || !ml->ali) continue;
      std::vector<int> columns;
      int p = 0;
      if (!alignmentColumns(ml, &columns, &p)) return wrongArguments();
      size_t k = 0;
      for (const S_RE* re = ml->firstRes; re; re = re->next) {
        if (!isSequenceResidue(re)) continue;
        // The index advances for every sequence residue, selected or not; moving it behind the
        // selection test would shift the columns of all later residues.
        int column = columns[k++];
        if (re->selMask & bit) texts.push_back(columnText(ml->ali, column));
      }
    }
  }
  return textsResult(w, texts);
}

}  // namespace fnamesel

int nameFields(S_CMWD* w, long long* slot) {
  using namespace fnamesel;
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
  int level = sh->slotLevel[s];
  // The set merges fields shared by several nodes and sorts them: nodes with the fields b, a and b
  // give a, b.
  std::set<std::string> names;
  // Outside this range selectedNodes would collect residues while extraOf would read them as
  // atoms.
  if (level >= LEVEL_OBJECT && level <= LEVEL_ATOM)
    for (void* node : selectedNodes(s)) {
      const AtomExtra* e = extraOf(node, level);
      if (!e || e->fields.isNull()) continue;
      for (KivVariantMap::ConstIterator it = e->fields.begin(); it != e->fields.end(); ++it)
        names.insert(std::string(it.key().c_str(), static_cast<size_t>(it.key().length())));
    }
  return textsResult(w, std::vector<std::string>(names.begin(), names.end()));
}

int nameLinkedTable(S_CMWD* w, long long*) {
  // Objects carry no linked table until tables link to them.
  return fnStringResult(w, "");
}

int nameNodes(S_CMWD* w, long long* slot) {
  using namespace fnamesel;
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
  std::vector<std::string> texts;
  if (sh->firstObject) {
    int level = sh->slotLevel[s];
    for (void* node : selectedNodes(s)) {
      const char* n = lvna(node, levelCode(level), cm_none);
      // A null name becomes "", so element i still belongs to the i-th selected node.
      texts.push_back(n ? n : "");
    }
  }
  return textsResult(w, texts);
}

int nameNodesByKeyword(S_CMWD* w, long long* slot) {
  using namespace fnamesel;
  int s = fnSlotOf(fnSlotPointer<const S_VASLAT*>(slot[0]));
  const S_CMWD* c = fnSlotPointer<const S_CMWD*>(slot[1]);
  int level = sh->slotLevel[s];
  std::vector<std::string> texts;
  // A break from this switch means the keyword is known but the level does not suit it; an unknown
  // keyword returns from default without the level message.
  switch (c->code) {
    case cm_none:
    case cm_object:
    case cm_molecule:
    case cm_residue:
    case cm_atom:
      if (sh->firstObject)
        for (void* node : selectedNodes(s)) {
          const char* n = lvna(node, levelCode(level), static_cast<int>(c->code));
          texts.push_back(n ? n : "");
        }
      return textsResult(w, texts);
    // The selection plays no part here: every object with the flag bit is listed.
    case cm_auto:
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        if (ob->flags & 0x80) texts.push_back(ob->name);
      return textsResult(w, texts);
    case cm_full:
      for (void* node : selectedNodes(s)) {
        const char* t = level == LEVEL_OBJECT ? obst(static_cast<S_OB*>(node))
                        : level == LEVEL_MOLECULE ? mlst(static_cast<S_ML*>(node))
                        : level == LEVEL_RESIDUE ? rest(static_cast<S_RE*>(node))
                        : atst(static_cast<S_AT*>(node));
        texts.push_back(t ? t : "");
      }
      return textsResult(w, texts);
    case cm_sequence:
      if (level != LEVEL_MOLECULE && level != LEVEL_ATOM) break;
      for (void* node : selectedNodes(s)) {
        // Molecules give the name of their linked sequence, atoms the name of their code record;
        // "" where there is none.
        if (level == LEVEL_MOLECULE) texts.push_back(recordName(static_cast<S_ML*>(node)->seq));
        else texts.push_back(static_cast<S_AT*>(node)->code ? static_cast<S_AT*>(node)->code->name : "");
      }
      return textsResult(w, texts);
    case cm_alignment:
      // Residues give the letters of their alignment column, molecules the name of the alignment.
      if (level == LEVEL_RESIDUE) return residueColumns(w, s);
      if (level != LEVEL_MOLECULE) break;
      for (void* node : selectedNodes(s)) texts.push_back(recordName(static_cast<S_ML*>(node)->ali));
      return textsResult(w, texts);
    case cm_swiss:
      if (level != LEVEL_MOLECULE) break;
      // Molecules keep no SwissProt identifier until the sequence
      // databases set one.
      for (size_t i = selectedNodes(s).size(); i > 0; i--) texts.push_back("");
      return textsResult(w, texts);
    default: return wrongArguments();
  }
  wrer("%s", kWrongLevel);
  return wrongArguments();
}

int nameVariables(S_CMWD* w, long long* slot) {
  using namespace fnamesel;
  int v = fnSlotOf(fnSlotPointer<const S_VASLVA*>(slot[0]));
  // The scan starts at the object returned here and runs to the end of the chain; null is reported
  // as an empty selection.
  S_OB* first = fsobvasl(v);
  if (!first) return wrer("[1528] Name(v): no variables selected");
  uint32_t bit = slotBit(v);
  std::vector<std::string> texts;
  for (S_OB* ob = first; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      const S_VK* k = a->vk;
      if (!k) continue;
      // An atom adds up to three names, in the order t, a, b, each under its own mask: bits in
      // tMask and bMask give two elements. strnlen stops at the array's size, so a name that fills
      // it needs no terminator.
      if (k->tMask & bit) texts.push_back(std::string(k->tName, strnlen(k->tName, sizeof k->tName)));
      if (k->aMask & bit) texts.push_back(std::string(k->aName, strnlen(k->aName, sizeof k->aName)));
      if (k->bMask & bit) texts.push_back(std::string(k->bName, strnlen(k->bName, sizeof k->bName)));
    }
  }
  return textsResult(w, texts);
}
