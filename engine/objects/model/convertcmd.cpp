// The convert command, re-rooting of an internal-coordinate tree and the
// linked form of the build command. The conversion itself is
// vkConvertObject_ (engine/objects/model/convert.h); this file chooses source,
// target name and flags, and puts an in-place result where the old object
// stood.
#include "engine/objects/model/convertcmd.h"

#include <cstring>
#include <string>

#include "engine/functions/objects/vekname.h"     // makeVekName
#include "engine/objects/model/convert.h"       // vkConvertObject_
#include "engine/objects/model/objcopy.h"       // overwriteObject, cpObject
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"      // obFirstAtom
#include "chem/shell/smilestree.h"  // setTreeOrderFromSmiles
#include "engine/objects/model/specialsel.h"    // sl_one_atom
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"        // vknoob
#include "engine/shell/interp/varcounts.h"       // append2sout
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace convertcmd {

const char* const kSyntax =
    " Syntax:\n  convert [<os_nonVEK>] [auto|charge|exact|heavy|graphic|selection|simple|tether|tree=<s_smiles>] "
    "[<s_objName>] \n  convert <as_vekRootAtom> [sstructure=<as_scaffold>] [auto] # root the vek-tree at <as>\n  "
    "convert <rs_patches> ..\n";
// The name under which an in-place result is built before it takes the
// old object's place and name.
const char* const kInPlace = "convertinplace";
// Object names are compared and kept on this many characters.
const size_t kNameChars = 63;

bool sameName(const char* a, const char* b) { return std::strncmp(a, b, kNameChars) == 0; }

// l_minRedraw as it was when the guard was made, given back at every way
// out of the command.
class MinRedrawGuard {
public:
  MinRedrawGuard() : saved_(settingOn("l_minRedraw") ? 1 : 0) {}
  ~MinRedrawGuard() { setSettingLogical("l_minRedraw", saved_); }
  MinRedrawGuard(const MinRedrawGuard&) = delete;
  MinRedrawGuard& operator=(const MinRedrawGuard&) = delete;

private:
  int saved_;
};

// The only object marked in slot into *found; the refusal otherwise.
int oneObject(int slot, S_OB** found) {
  const uint32_t bit = 1u << (slot & 31);
  *found = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (*found) return wrer("[3004]  more than one object selected");
    *found = ob;
  }
  return *found ? 1 : wrer("[3005]  no object selected");
}

// The only atom of the object marked in slot, or null for none or several.
S_AT* oneAtom(S_OB* ob, int slot) {
  const uint32_t bit = 1u << (slot & 31);
  S_AT* found = nullptr;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->selMask & bit)) continue;
    if (found) return nullptr;
    found = a;
  }
  return found;
}

// The first object named name (on 63 characters) goes, unless it is the
// object being converted.
void dropNamesake(const char* name, const S_OB* keep) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (sameName(ob->name, name)) {
      if (ob != keep) dtObject(ob, 0);
      return;
    }
}

// The new object's tethers name atoms of the old object, which is about to
// go: each is redirected to the old atom's own tether partner, or dropped
// when the old atom has none (or no internal-coordinate record at all).
void redirectTethers(S_OB* newer, const S_OB* older) {
  if (!obFirstAtom(older)) return;
  for (S_AT* a = obFirstAtom(newer); a; a = a->next) {
    if (!a->vk || !a->vk->tetherTo) continue;
    const S_AT* partner = a->vk->tetherTo;
    if (!partner->re || !partner->re->ml || partner->re->ml->ob != older) continue;
    a->vk->tetherTo = partner->vk ? partner->vk->tetherTo : nullptr;
  }
}

// The in-place result (the chain's last object) takes the old object's
// place and name.
void replaceInPlace(S_OB* older, unsigned long long flags) {
  S_OB* newer = sh->lastObject;
  redirectTethers(newer, older);
  overwriteObject(newer, older, KF_name);
  if (sh->graphicsActive && (flags & KF_graphic)) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
}

// The flags the keywords of the command ask to pass on.
unsigned long long keywordFlags() {
  unsigned long long flags = 0;
  for (int code : {cm_charge, cm_exact, cm_graphic, cm_heavy, cm_none, cm_selection, cm_simple, cm_tether, cm_type,
                   cm_unique})
    flags |= gecmo_(code);
  return flags;
}

}  // namespace convertcmd

int vkConvert() {
  using namespace convertcmd;
  if (gecmop(cm_help)) return wrou("%s\n", kSyntax), 1;
  if (vknoob()) return 0;
  int scaffold = gecmopsl(cm_sstructure, 0);
  if (scaffold < 0) scaffold = 0;
  const char* treeText = geopst(cm_tree);
  const std::string tree = treeText ? treeText : "";
  const char* nameOption = geopst(cm_name);
  const std::string optionName = nameOption ? nameOption : "";
  const bool autoGiven = gecmop(cm_auto) != 0;
  gecmop(cm_delete);
  const unsigned long long given = keywordFlags();

  int slot = gecmsl(-1);
  S_OB* source = nullptr;
  if (slot < 0) {
    slot = 0;
    source = sh->cuob;
    if (!source) return wrer("[3005]  no object selected");
  } else if (!oneObject(slot, &source)) {
    return 0;
  }
  const bool atomLevel = sh->slotLevel[slot & 31] == LEVEL_ATOM;
  if (atomLevel && settingOn("l_info"))
    wrou(" Info> the ROOT atoms for tree construction will be taken from the provided atom selection\n");
  const bool reroot = source->type == 0 && atomLevel && oneAtom(source, slot);
  if (source->type == 0 && !reroot) return wrer("[3006] this is an VEK object. It does not need conversion");
  if (source->type == 8) return wrer("[3315] this is only a Ca-trace. It can not be converted");

  // The target name.
  const char* plain = nameOption ? nullptr : gecmst(nullptr);
  const bool named = nameOption || plain;
  const std::string name = nameOption ? optionName : plain ? plain : "";
  const bool inPlace = autoGiven || (reroot && (!nameOption || sameName(optionName.c_str(), source->name))) ||
                       (named && sameName(name.c_str(), source->name));
  std::string target;
  if (inPlace) {
    target = kInPlace;
    dropNamesake(kInPlace, source);
  } else if (named) {
    target = name;
    dropNamesake(name.c_str(), source);
  } else {
    target = makeVekName(source->name, -1, KF_molecule | KF_unique);
  }

  // The flags; l_minRedraw is off while an automatic conversion runs.
  unsigned long long flags = given;
  if (reroot) flags |= KF_graphic | KF_tether | KF_refresh;
  MinRedrawGuard minRedraw;
  if (autoGiven) {
    flags |= KF_graphic | KF_heavy | KF_exact;
    setSettingLogical("l_minRedraw", 0);
  }
  S_AT* root = nullptr;
  if (treeText) {
    root = setTreeOrderFromSmiles(source, tree.c_str());
    if (root)
      flags |= KF_tree;
    else if (settingOn("l_warn"))
      wrwarn(" Warning> cannot match tree template '%s' for conversion\n", tree.c_str());
  }

  const std::string oldName = source->name;
  if (!vkConvertObject_(source, target.c_str(), slot, scaffold, root, flags)) return 0;
  if (inPlace) {
    replaceInPlace(source, flags);
    if (settingOn("l_info")) wrou(" Info> object a_%s. converted in place\n ", oldName.c_str());
  } else if (settingOn("l_info")) {
    wrou(" Info> object a_%s. converted to a_%s. (s_out) with rmsd of %.2f (r_out)\n ", oldName.c_str(),
         sh->lastObject->name, settingReal("r_out", 0));
  }
  if (sh->cuob && (!append2sout(nullptr) || !append2sout(sh->cuob->name))) return 0;
  return 1;
}

bool rerootObjectInPlace(S_AT* atom) {
  using namespace convertcmd;
  if (!atom || !atom->re || !atom->re->ml || !atom->re->ml->ob) return true;
  S_OB* ob = atom->re->ml->ob;
  const int slot = sl_one_atom(atom);
  if (!slot) return true;
  const unsigned long long flags = KF_graphic | KF_tether | KF_refresh;
  if (!vkConvertObject_(ob, kInPlace, slot, 0, nullptr, flags)) return true;
  replaceInPlace(ob, flags);
  return true;
}

bool buildLinked(int slot, const char* name) {
  const uint32_t bit = 1u << (slot & 31);
  S_OB* source = sh->firstObject;
  while (source && !(source->selMask & bit)) source = source->next;
  if (!source) return false;
  if (source->type != 0) return vkConvertObject_(source, name, slot, 0, nullptr, KF_tether);
  return cpObject(source, nullptr, 1, name, 0, KF_tether | KF_delete) != nullptr;
}
