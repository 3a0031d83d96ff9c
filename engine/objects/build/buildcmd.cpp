// The build command's rows that grow existing objects atom by atom (see
// buildcmd.h): one atom added or renamed, acceptor pseudo-atoms and
// hydrogens.
#include "engine/objects/build/buildcmd.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "chem/shell/uniquename.h"  // atomUniqueName
#include "engine/forcefield/energy/atomcodes.h"  // MMFFtoCD
#include "engine/objects/build/acceptors.h"     // vkMkAcceptor
#include "engine/objects/build/insertatoms.h"
#include "engine/objects/build/mkhydrogens.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"        // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"        // dtHydrogenSel
#include "engine/shell/vars/vkvars.h"

namespace buildcmd {

const char kBuildSyntax[] =
    "Syntax:\n"
    "  build ... [ name=<s> ] # common option if a new object (<os>) is built\n"
    "  build <seq> | <s_vek3letterSeqFileName> [only|delete] \n"
    "  build string   <s_1or3_letter_code_seq> [<fs_res_number>(1)]  # <os> from amino/nucl\n"
    "  build smiles   <s_smilesString> [simple]   # <os> from chem_smiles\n"
    "  build chemical <chem> [convert [cartesian]]# <os> from <X>]\n"
    "  build pseudo   # adds lone pair pseudo atoms to N,O,.. in <os>\n"
    "  build hydrogen # adds hydrogen to <os_nonVEK>\n"
    "  build hydrogen chemical <X> \n"
    "  build model <seq> <os_template> [<ali>] \n"
    "  build loop [stack|all|unique] { <rs_frags> | [<rs_from> <rs_to>] }\n"
    "  build column <T.col>|<T>    # update virtual column(s), eg. add column t function=\"MolLogP(mol)\" "
    "name=\"logP\"\n";

const char kAtomSyntax[] =
    "Syntax:\n"
    "  build atom <as_> <s_Element> <i_bondType> [simple] # adds atom\n"
    "  build atom <as_> <s_Element> 0 [simple]            # changes name and type\n";

// The element's letters as atom names spell them: "N" -> "n", "CL" -> "Cl".
// False for anything but one or two letters, which would make names that
// no selection can name (or that carry selection syntax of their own).
bool elementText(const char* element, char out[3]) {
  // A null element counts as length 0, so it is refused here like an empty string.
  const size_t n = element ? std::strlen(element) : 0;
  if (n < 1 || n > 2) return false;
  for (size_t i = 0; i < n; i++)
    if (!std::isalpha(static_cast<unsigned char>(element[i]))) return false;
  out[0] = element[0];
  // All three bytes of out are set whatever the length: a single letter gets its terminator here
  // and a second zero below. renameAtoms relies on this when it copies three bytes.
  out[1] = n == 2 ? static_cast<char>(std::tolower(static_cast<unsigned char>(element[1]))) : 0;
  out[2] = 0;
  // Case carries meaning: a lone letter goes to lower case while a pair keeps its first letter as
  // given. "C" becomes "c", generic type 1, and "CL" becomes "Cl", type 12.
  if (n == 1) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return true;
}

// Null when the atom has no residue or the residue no molecule. bdAtom turns such atoms away, so
// addAtom can use the result unchecked.
S_OB* objectOf(const S_AT* at) { return at->re && at->re->ml ? at->re->ml->ob : nullptr; }

void redraw(unsigned long long flags) {
  if ((flags & KF_graphic) && sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
}

// Bond type 0: the selected atoms become atoms of the element.
int renameAtoms(const std::vector<S_AT*>& atoms, const char* name, unsigned long long flags) {
  // The generic type depends only on the element the names begin with.
  S_AT probe{};
  std::memcpy(probe.name, name, 3);
  const int type = fnMMFFty_generic(&probe);
  S_ATCD* code = nullptr;
  // Type 0 means the element has no generic type, as with "Zn". Such atoms still get the new name
  // and colours but keep the code they had.
  if (type) {
    const int k = MMFFtoCD(type);
    // Failing here, ahead of the loop, leaves every atom as it was.
    if (k < 0 || !sh->atomCodes) return 0;
    code = &sh->atomCodes[k];
  }
  const bool info = settingOn("l_info");
  for (S_AT* at : atoms) {
    char old[5];
    std::memcpy(old, at->name, sizeof old);
    // Names are chosen one at a time, after the previous atom's new name has been written, so two
    // atoms renamed in one call can be told apart.
    const char* unique = atomUniqueName(at, name);
    if (info) wrou(" Info> '%s' atom modified to '%s'\n", old, unique);
    std::memcpy(at->name, unique, sizeof at->name);
    at->name[sizeof at->name - 1] = 0;
    // An atom whose code already has this MMFF type keeps its own entry; only a missing code or
    // one of another type is replaced.
    if (code && (!at->code || at->code->mmffType != type)) at->code = code;
    colourAtom(at);
  }
  redraw(flags);
  return 1;
}

// Bond type n > 0: a new atom bonded to the selected one.
int addAtom(S_AT* at, int slot, const char* name, int bondType, unsigned long long flags) {
  const uint32_t bit = slotBit(slot);
  // A selected hydrogen stands for the atom it is bonded to. The selection bit moves along with
  // the pointer, because the hydrogen steps below work on the slot and must find the atom that
  // receives the new bond.
  if (at->name[0] == 'h' && at->nb && at->nb[0]) {
    at->selMask &= ~bit;
    at = at->nb[0];
    at->selMask |= bit;
  }
  S_OB* ob = objectOf(at);
  int deleted = 0, rebuilt = 0;
  const bool simple = flags & KF_simple;
  // Old hydrogens go before the new bond is made and are rebuilt after it, so that their number
  // can follow the changed bonding.
  if (!simple) dtHydrogenSel(slot, ob, &deleted, 0);
  const int outSlot = sh->vaslat ? sh->vaslat[0].slot : 0;
  const bool select = (flags & KF_select) && outSlot > 0;
  if (select) zcslat(outSlot);
  S_AT* a = mkHeavyAtom(at, name, bondType, flags);
  if (!a) return 0;
  // The new atom joins the working selection, so mkHydrogens covers both ends of the new bond.
  a->selMask |= bit | (select ? slotBit(outSlot) : 0u);
  if (!simple && !mkHydrogens(ob, slot, &rebuilt, -1, 0)) return 0;
  if (select) {
    sh->slotLevel[outSlot] = LEVEL_ATOM;
    a_ascend_lv(LEVEL_ATOM, outSlot);
  }
  redraw(flags);
  if ((flags & KF_print) && settingOn("l_info")) {
    if (simple) wrou(" Info> '%s' atom (%s) added\n", name, atst(a));
    else
      wrou(" Info> '%s' atom (%s) added (%d hydrogen%c deleted, %d rebuilt)\n", name, atst(a), deleted,
           deleted == 1 ? ' ' : 's', rebuilt);
  }
  return 1;
}

}  // namespace buildcmd

const char* buildSyntax() { return buildcmd::kBuildSyntax; }

// Letter case decides: "ca" gives 1 by its first letter alone, while "Ca" gives 0 because a
// capital C counts only when an l follows. A null atom is treated as an empty name and gives 0.
int fnMMFFty_generic(const S_AT* atom) {
  const char* n = atom ? atom->name : "";
  switch (n[0]) {
    case 'B': return n[1] == 'r' ? 13 : 0;
    case 'C': return n[1] == 'l' ? 12 : 0;
    case 'b':
    case 'n': return 8;
    case 'c': return 1;
    case 'f': return 11;
    case 'h': return 5;
    case 'i': return 14;
    case 'o': return 6;
    case 'p': return 25;
    case 's': return 15;
    default: return 0;
  }
}

int bdAtom(int slot, const char* element, int bondType, unsigned long long flags) {
  using namespace buildcmd;
  // The slot range is tested before the slot is used; a slot outside it is reported as an empty
  // selection.
  S_AT* first = slot > 0 && slot < VK_SLOTS ? fnNextAtom(nullptr, slot) : nullptr;
  if (!first) return wrer(" Empty selection. %s", kAtomSyntax);
  // Every atom is checked before the first changes.
  std::vector<S_AT*> atoms;
  for (S_AT* at = first; at; at = fnNextAtom(at, slot)) {
    const S_OB* ob = objectOf(at);
    if (!ob || ob->type == 0) return wrer(" can only add atoms in non-VEK object. %s", kAtomSyntax);
    atoms.push_back(at);
  }
  // A new atom needs one place to go; renaming takes every atom (the
  // rename atom form).
  if (bondType != 0 && atoms.size() > 1) return wrer(" more than one atom selected. %s", kAtomSyntax);
  char name[3];
  if (!elementText(element, name)) return wrer(" illegal element '%s'. %s", element ? element : "", kAtomSyntax);
  if (bondType < 0 || bondType > 15) return wrer(" illegal bond type %d. %s", bondType, kAtomSyntax);
  // On the adding path the count check above has left exactly one atom, so first is the whole
  // selection.
  return bondType == 0 ? renameAtoms(atoms, name, flags) : addAtom(first, slot, name, bondType, flags);
}

int vkBuildAtomRows(bool* handled) {
  *handled = true;
  if (n_cmar(-1) == 0 || (n_cmar(-1) == 1 && fncmop(cm_help))) return wrer("%s", buildSyntax());
  if (gecmop(cm_atom)) {
    const int slot = gecmsl(-1);
    // The words are read in the order of the syntax text, with defaults: given a selection alone,
    // the command adds a carbon with bond type 1.
    const char* element = gecmst("c");
    const int bondType = gecmii(1);
    const unsigned long long flags = gecmo_(cm_simple) | gecmo_(cm_select) | KF_print | KF_graphic;
    return bdAtom(slot, element, bondType, flags);
  }
  if (gecmop(cm_pseudo)) return vkMkAcceptor();
  // Both words are only looked up here, so "build hydrogen chemical" passes on with its words
  // still in place; the hydrogen word is taken once the row is certain.
  if (fncmop(cm_hydrogen) && !fncmop(cm_chemical)) {
    gecmop(cm_hydrogen);
    return vkMkHydrogen();
  }
  *handled = false;
  // With *handled false this 0 means that no row matched, not that one failed, so callers must
  // test *handled first.
  return 0;
}
