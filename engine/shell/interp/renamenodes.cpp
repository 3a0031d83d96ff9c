// The rename command on the molecular tree: one object (its name or full
// name, kept to the object-name characters), the selected molecules
// (unique within their object, with their chain character), one residue
// (with the library type of its new name), the selected atoms (with the
// internal-coordinate variables they carry), and one selected variable.
#include <cstdio>
#include <cstring>
#include <string>

#include "chem/shell/ligand.h"  // isLigandObj, setLigandObj, selectLigands
#include "chem/shell/uniquename.h"  // atomUniqueName
#include "engine/functions/objects/vekname.h"  // makeVekName, isForbiddenObjectName
#include "engine/objects/commands/movemol.h"  // s_uqmlna
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairread.h"  // rename_in_pairdist
#include "engine/objects/model/restype.h"  // furety
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw, rename_in_slides
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/renamecmd.h"
#include "engine/shell/interp/vkshell.h"

namespace renamenodes {

// Object names made here pass [A-Za-z0-9_.-]+ and hold no "..": a page
// must not slip a path or a selection text in through a name.
bool safeObjectName(const char* name) {
  if (!*name || std::strstr(name, "..")) return false;
  for (const char* p = name; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
      return false;
  }
  return true;
}

// At most four characters into a residue's or atom's five-byte field.
void copyShort(char* field, const char* name) { snprintf(field, 5, "%.4s", name); }

int renameObject(int slot, const char* text, unsigned long long flags) {
  if (isForbiddenObjectName(text)) return wrer("name '%s' is forbidden for molecular objects.", text);
  E_MKNAME options = MKNAME_VALID | MKNAME_OBJECT;
  if (flags & KF_auto) options |= MKNAME_UNIQUE;
  std::string name = makeVekName(text, 33, options);  // 32 characters and the NUL
  if (name.size() > 32) name.resize(32);
  if (!safeObjectName(name.c_str())) return wrer("illegal object name '%s'", name.c_str());
  S_OB* chosen = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    if (chosen) return wrer("[962] more than one object specified");
    chosen = ob;
  }
  if (!chosen) return wrer("[964] vek-absurd");
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob != chosen && name == ob->name) return wrer("[963] cannot rename object: a_%s. already exists", name.c_str());
  if (flags & KF_full) {
    snprintf(chosen->origName, sizeof chosen->origName, "%.47s", name.c_str());
    return 1;
  }
  // The ligand setting names the object: a ligand object stays one.
  const bool ligand = isLigandObj(chosen);
  rename_in_slides(chosen->name, name.c_str());
  rename_in_pairdist(chosen->name, name.c_str());
  snprintf(chosen->name, sizeof chosen->name, "%s", name.c_str());
  if (ligand) setLigandObj(chosen);
  return 1;
}

int renameMolecules(int slot, const char* name) {
  S_ML* first = fnFirstMol(slot);
  S_OB* ob = first ? first->ob : nullptr;
  if (!ob) return wrer("[966] vek-absurd");
  int selected = 0;
  S_ML* only = nullptr;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (ml->selMask & slotBit(slot)) selected++, only = ml;
  if (selected == 1) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (std::strcmp(ml->name, name) != 0) continue;
      if (ml == only) return 1;
      return wrer(" molecule '%s' already exists", name);
    }
  }
  // A setting that lists molecules by name: their flags carry the role
  // across the new names. The whole-object form needs no names.
  selectLigands(ob);
  const bool listed = !isLigandSelObj();
  bool ligand = false;
  for (const S_ML* ml = ob->firstMol; ml && listed; ml = ml->next) ligand = ligand || (ml->flags & NODE_LIGAND);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (ml->selMask & slotBit(slot)) ml->name[0] = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & slotBit(slot))) continue;
    snprintf(ml->name, sizeof ml->name, "%s", s_uqmlna(ob, name));
    ml->chain = (name[0] == 'm' || name[0] == 'M' || !name[0]) ? ' ' : name[0];
  }
  if (ligand) setLigandsFromSelection(ob);
  return 1;
}

int renameResidue(int slot, const char* name) {
  if (n_slat(LEVEL_RESIDUE, slot) > 1) return wrer("[969] more than one residue specified");
  S_RE* re = fnNextRes(nullptr, slot);
  if (!re) return wrer("[961] nothing is selected");
  copyShort(re->name, name);
  S_RETY* type = furety(re->name);
  if (type && re->rety && type->classIndex == re->rety->classIndex) re->rety = type;
  return 1;
}

int renameAtoms(int slot, const char* name, unsigned long long flags) {
  bool warned = false;
  for (S_AT* at = fnNextAtom(nullptr, slot); at; at = fnNextAtom(at, slot)) {
    copyShort(at->name, (flags & KF_unique) ? atomUniqueName(at, name) : name);
    S_OB* ob = at->re && at->re->ml ? at->re->ml->ob : nullptr;
    if ((flags & KF_only) || !ob || ob->type != 0 || !at->vk) continue;
    // The variables keep their kind letter and take the atom's name after it.
    char* names[3] = {at->vk->bName, at->vk->aName, at->vk->tName};
    for (char* n : names) snprintf(n + 1, 4, "%.3s", at->name);
    if (!warned && settingOn("l_warn")) wrwarn(" Warning: also renaming internal variables belonging to the atom\n");
    warned = true;
  }
  return 1;
}

bool residueHasVariable(const S_RE* re, const char* name) {
  for (const S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
    if (!at->vk) continue;
    if (!std::strcmp(at->vk->bName, name) || !std::strcmp(at->vk->aName, name) || !std::strcmp(at->vk->tName, name))
      return true;
  }
  return false;
}

}  // namespace renamenodes

int renameSelectedNodes(int slot, const char* name, unsigned long long flags) {
  using namespace renamenodes;
  if (slot <= 0 || slot >= VK_SLOTS) return wrer("[960] object-selection not found");
  const int level = sh->slotLevel[slot];
  if (level >= LEVEL_OBJECT && level <= LEVEL_ATOM && n_slat(level, slot) == 0)
    return wrer("[961] nothing is selected");
  int done;
  switch (level) {
    case LEVEL_OBJECT: done = renameObject(slot, name, flags); break;
    case LEVEL_MOLECULE: done = renameMolecules(slot, name); break;
    case LEVEL_RESIDUE: done = renameResidue(slot, name); break;
    case LEVEL_ATOM: done = renameAtoms(slot, name, flags); break;
    default: return wrer("[971] absurd in vkRename");
  }
  if (done && sh->graphicsActive) {
    compileLists(64, 0);
    vkRedraw(1);
  }
  return done;
}

int renameSelectedVariable(int vslot, const char* name) {
  using namespace renamenodes;
  if (vslot <= 0 || vslot >= VK_SLOTS) return wrer("[955] variable-selection not found");
  const int n = n_slva(vslot);
  if (n == 0) return wrer("[956] nothing is selected");
  if (n > 1) return wrer("[957] more than one variable selected");
  char cut[5];
  copyShort(cut, name);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      S_VK* vk = at->vk;
      if (!vk) continue;
      char* field = (vk->bMask & slotBit(vslot))   ? vk->bName
                    : (vk->aMask & slotBit(vslot)) ? vk->aName
                    : (vk->tMask & slotBit(vslot)) ? vk->tName
                                                   : nullptr;
      if (!field) continue;
      if (std::strcmp(field, cut) != 0 && at->re && residueHasVariable(at->re, cut))
        return wrer("[959] name is duplicate within residue");
      std::memcpy(field, cut, sizeof cut);
      return 1;
    }
  }
  return wrer("[958] vek-absurd: nothing is selected");
}
