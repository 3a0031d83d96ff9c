// The ligand undo and redo stacks, kept per shell: pushing the ligand (and
// the receptor) state, and popping it back into the shell.
#include "chem/shell/ligandundo.h"

#include <new>

#include "base/values/kivstringvector.h"
#include "chem/shell/ligand.h"
#include "chem/shell/ligandrecord.h"
#include "chem/shell/receptor.h"
#include "engine/objects/model/objcopy.h"  // cpObject
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairread.h"  // saveCnAtomNames
#include "engine/projectfile/rdobject.h"    // fnob
#include "engine/shell/interp/cmwords.h"    // KF_*
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/tablevariant.h"  // item2variant, copyVariant2Item

// The two stacks of a shell; records are appended and popped at the end.
struct S_LIGUNDO {
  GVector<LigandRecord> undo;
  GVector<LigandRecord> redo;
};

namespace ligandundo {

const char kScore[] = "LIGAND.score";
// Every representation's display list.
const int kAllLists = 0xf7fff;

S_LIGUNDO* stacks(bool make) {
  if (!sh) return nullptr;
  if (!sh->ligandUndo && make) sh->ligandUndo = new (std::nothrow) S_LIGUNDO;
  return sh->ligandUndo;
}

GVector<LigandRecord>* stack(bool undo, bool make) {
  S_LIGUNDO* s = stacks(make);
  return s ? (undo ? &s->undo : &s->redo) : nullptr;
}

bool push(bool undo, const LigandRecord& record) {
  GVector<LigandRecord>* s = stack(undo, true);
  if (!s) return false;
  s->append(record);
  return true;
}

// LIGAND.score taken as a value.
KivVariant currentScore() {
  int type = 0;
  const void* record = fnimnaValue(kScore, &type);
  if (type != WD_RARRAY || !record) return KivVariant();
  return item2variant(WD_RARRAYCONST, static_cast<const S_VAANY*>(record));
}

void restoreScore(const KivVariant& score) {
  int type = 0;
  void* record = fnimnaValue(kScore, &type);
  if (type == WD_RARRAY && record && !score.isNull())
    copyVariant2Item(score, WD_RARRAYCONST, static_cast<S_VAANY*>(record), false);
}

// "a_obj.m1,m2" of the object's molecules marked in slot 0.
KivString moleculeText(const S_OB* ob) {
  KivString text("a_");
  text += ob->name;
  text.append('.');
  bool any = false;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & 1u)) continue;
    if (any) text.append(',');
    text += ml->name;
    any = true;
  }
  return text;
}

bool sameText(const KivString& a, const KivString& b) { return a.isNull() == b.isNull() && a == b; }

// The state that replaced the top of one stack goes onto the other, and
// the top leaves its stack: only now, once the state is back.
void finishPop(bool undo, const LigandRecord* replaced) {
  if (GVector<LigandRecord>* from = stack(undo, false))
    if (!from->isEmpty()) from->removeLast();
  if (replaced) push(!undo, *replaced);
}

int pop(bool undo, const char* name) {
  const GVector<LigandRecord>* from = stack(undo, false);
  if (!from || from->isEmpty()) return 1;
  const LigandRecord top = (*from)[from->size() - 1];
  LigandRecord replaced;
  bool saved = false;
  if (S_OB* copy = top.ligandObject.object()) {
    if (S_OB* current = fnob(name)) {
      VekMolob was = getLigand(current, 1);
      if (was.object()) {
        replaced = LigandRecord(was, currentScore());
        saved = true;
      }
    }
    if (!cpObject(copy, nullptr, ~0u, name, 0, KF_delete | KF_table | KF_selection | KF_graphic)) {
      // The namesake is deleted before the copy is made: when it is gone,
      // its state is kept on the other stack rather than lost.
      if (saved && !fnob(name)) push(!undo, replaced);
      return 0;
    }
    setSettingText("LIGAND.selection", moleculeText(copy).c_str());
    restoreScore(top.score);
  }
  if (!top.receptorValues.isNull()) {
    GVector<S_OB*> receptors = receptorObjList();
    if (receptors.isEmpty()) {
      finishPop(undo, saved ? &replaced : nullptr);
      return 1;
    }
    if (saved) {
      replaced.setReceptor(receptors);
    } else {
      replaced = LigandRecord(receptors);
      saved = true;
    }
    if (!sameText(LigandRecord::getObjNames(receptors).join(','), top.receptorNames)) setReceptorObj(receptors);
    if (!LigandRecord::setObjVars(receptors, top.receptorValues) && settingOn("l_warn"))
      wrwarn(" Warning> cannot restore receptor variable. Operation ignored\n");
  }
  if (top.gridLayer != -1) {
    setSettingInteger("grid4Dlayer", top.gridLayer);
    loadReceptorConf(top.gridLayer - 1, 0x200);
  }
  if (sh->graphicsActive) {
    compileLists(kAllLists, 0);
    vkRedraw(1);
  }
  finishPop(undo, saved ? &replaced : nullptr);
  return 1;
}

}  // namespace ligandundo

using namespace ligandundo;

bool hasLigandUndo() {
  const GVector<LigandRecord>* s = stack(true, false);
  return s && !s->isEmpty();
}

bool hasLigandRedo() {
  const GVector<LigandRecord>* s = stack(false, false);
  return s && !s->isEmpty();
}

int clearLigandUndoRedo() {
  if (sh) {
    delete sh->ligandUndo;
    sh->ligandUndo = nullptr;
  }
  return 1;
}

int undoLigandPush() {
  S_OB* ob = fnLigandObj();
  if (!ob) return 0;
  VekMolob copy;
  if (isLigandSelObj()) {
    copy = getLigand(ob, 1);
  } else {
    selectLigands(ob);
    copy = getLigand(ob, LIGAND_MARK);
  }
  if (!copy.object() || !copy.object()->firstMol) return 0;
  if (!push(true, LigandRecord(copy, currentScore()))) return 0;
  // Restraints are re-attached by atom name once the ligand object is
  // replaced.
  saveCnAtomNames();
  return 1;
}

int undoReceptorPush() {
  GVector<S_OB*> receptors = receptorObjList();
  if (receptors.isEmpty()) return 0;
  return push(true, LigandRecord(receptors)) ? 1 : 0;
}

int undoLigandReceptorPush() {
  if (!undoLigandPush()) return undoReceptorPush();
  GVector<S_OB*> receptors = receptorObjList();
  if (!receptors.isEmpty()) stack(true, false)->refLast().setReceptor(receptors);
  return 1;
}

int undoLigandPop(const char* name) { return pop(true, name); }

int redoLigandPop(const char* name) { return pop(false, name); }
