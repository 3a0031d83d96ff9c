// The set type form: atom codes given directly, by MMFF94 type or by
// automatic MMFF94 typing (with colour and name updates on request), the
// experimental type of objects, the type letter of molecules and the
// parameter types of internal-coordinate variables.
#include "engine/objects/commands/settypes.h"

#include <cctype>
#include <cstring>

#include "engine/forcefield/energy/atomcodes.h"  // MMFFtoCD
#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/io/read/aromatic.h"
#include "engine/objects/commands/seqtype.h"
#include "engine/objects/commands/settypeprop.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/display_services.h"  // atkr
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/reshelp.h"  // mendName

namespace settypes {

const char kSyntax[] =
    " Syntax:\n set type <sequence>|<alignment> protein|nucleotide|unknown|auto \n set type \"vw radii\" |  "
    "\"vwel radii\"  <I_types> <R_radii> \n set type \"apolar\" | \"atomic\" | \"membrane\" <R_surfaceEnergies> "
    "\n set type os_ \"X-Ray\",\"NMR\",\"Model\",\"Pharmacophore\",\"Electron\",\"Fiber\",\"Neutron\",\"Ca-trace\","
    "\"Simplified\"\n set type ms_ \"A\"|\"N\"|\"H\"|\"M\"|\"W\"|\"S\"|\"L\"|\"R\"|\"U\"|\"0\" # types of molecules \n "
    "set type [mmff] as_ | vs_ [<I_types>]\n set type property [only|show] [<I_types>] <R_upTo7_weights> # for gp "
    "term\n";

const int kMaxCode = 500;  // atom codes 0..499
const int kMaxMmff = 200;  // MMFF94 types 0..199
const unsigned kMolChanged = 0x4000000u;  // molecule flag: names changed

struct Options {
  bool rename, color, mmff;
};

void setOut(long long value) { setSettingInteger("i_out", value); }

// The next integer word, or false when none is left.
bool nextInteger(long long* value) {
  S_CMWD* w = gecmar(WD_INTCONST);
  if (!w) return false;
  *value = w->code;
  return true;
}

// ---- object and molecule types

// The object type of a lowered name by prefix, -1 when none matches.
int objectType(const char* s) {
  static const struct {
    const char* prefix;
    int type;
  } kTypes[] = {{"pharma", 10}, {"ph4", 10}, {"ca", 8},        {"xray", 1},    {"x-ray", 1},
                {"nmr", 2},     {"model", 3}, {"electron", 4}, {"fiber", 5},   {"neutron", 7},
                {"simpl", 9}};
  for (const auto& t : kTypes)
    if (!strncmp(s, t.prefix, strlen(t.prefix))) return t.type;
  return -1;
}

int setObjectType(char* text, int slot) {
  if (slot < 0)
    return wrer("[2627] illegal set atom type command. Legal: \"vw radii\" I_ R_   or  \"vwel radii\" I_ R_");
  // The name is judged before the level, so that a molecule selection
  // with an unknown letter fails rather than passing unnoticed.
  for (char* p = text; *p; p++) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  const int type = objectType(text);
  if (type < 0)
    return wrer(" type %s not recognized, use \"X-Ray\",\"NMR\",\"Model\",\"Pharmacophore\",\"Electron\",\"Fiber\","
                "\"Neutron\",\"Ca-trace\",\"Simplified\"",
                text);
  if (sh->slotLevel[slot] != LEVEL_OBJECT) return 1;
  const uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (ob->type == 0) {
      if (settingOn("l_warn")) wrwarn(" Warning> can not change type of an VEK object %s  use strip\n", ob->name);
      continue;
    }
    ob->type = type;
    n++;
  }
  if (settingOn("l_info")) wrou(" Info> %d object%c assigned to %s type\n", n, n == 1 ? ' ' : 's', stobty_[type]);
  return 1;
}

int setMoleculeType(char letter, int slot) {
  if (slot < 0) return 1;
  if (sh->slotLevel[slot] != LEVEL_MOLECULE) return wrer(" wrong selection level. Use: set type ms_ <type_char>");
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) ml->type = letter == '0' ? 0 : letter;
  }
  return 1;
}

// ---- atom codes

// The atom code an MMFF94 type or a plain code names; null when none.
S_ATCD_* codeOf(int t, bool mmff) {
  const int cd = mmff ? MMFFtoCD(t) : t;
  if (cd < 0 || cd >= kMaxCode) return nullptr;
  return &sh->atomCodes[cd];
}

// The atom's colour bytes that follow its atom code's default colour.
unsigned char* colourBytes(S_AT* a, int k) {
  unsigned char* b[] = {&a->wireColor,      &a->stickColor,     &a->cpkColor,      &a->ballColor,
                        &a->surfaceColor,   &a->skinColor,      &a->atomLabelColor, &a->varLabelColor,
                        &a->atomBaseColor,  &a->atomSiteColor,  &a->angleLabelColor};
  return b[k];
}
const int kColourBytes = 11;

// The name of an atom takes the new element's letters (as the code stores
// them) in place of the old element's: one or two letters replaced,
// inserted or removed, the name kept within its four characters.
void renameAtom(S_AT* a, const char* oldElement, const char* element) {
  const size_t oldLen = strlen(oldElement) > 1 ? 2 : 1;
  const size_t newLen = element[0] && element[1] ? 2 : 1;
  char* n = a->name;
  n[0] = element[0];
  if (newLen == 2 && oldLen == 2) {
    n[1] = element[1];
  } else if (newLen == 2) {
    memmove(n + 2, n + 1, 2);
    n[1] = element[1];
    n[4] = 0;
  } else if (oldLen == 2) {
    memmove(n + 1, n + 2, 3);
  }
  if (a->re && a->re->ml) a->re->ml->flags |= kMolChanged;
}

void giveCode(S_AT* a, S_ATCD_* code, const Options& o) {
  int old[kColourBytes] = {0};
  const int oldDefault = o.color ? atkr(a) : 0;
  if (o.color)
    for (int k = 0; k < kColourBytes; k++) old[k] = *colourBytes(a, k);
  char oldElement[8] = {0};
  if (o.rename && a->code) strncpy(oldElement, mendName(a), sizeof oldElement - 1);
  a->code = code;
  if (o.rename && oldElement[0] && strcmp(oldElement, code->element) != 0 && code->element[0])
    renameAtom(a, oldElement, code->element);
  // The default colour follows the name as well as the code: it is taken
  // after the renaming.
  if (o.color) {
    const int now = atkr(a);
    for (int k = 0; k < kColourBytes; k++)
      if (old[k] == oldDefault) *colourBytes(a, k) = static_cast<unsigned char>(now);
  }
}

void afterCodes(int n, const Options& o) {
  if (sh->graphicsActive && o.color) {
    compileLists(0xf7fff, 0);
    vkRedraw(0);
  }
  if (sh->graphicsActive && o.mmff) {
    const int style = settingChoice("atomLabelStyle", 0);
    if (style == 3 || style == 4) {
      compileLists(DS_LABEL, 0);
      vkRedraw(0);
    }
  }
  if (settingOn("l_info")) wrou(" Info> %d atom type%s set\n", n, n == 1 ? "" : "s");
  setOut(n);
}

// Every marked atom gets the code of t.
int codesFromNumber(int t, int slot, const Options& o) {
  if (sh->slotLevel[slot] == LEVEL_RESIDUE) return wrer("[2632] set type rs_  is not active yet");
  const int limit = o.mmff ? kMaxMmff : kMaxCode;
  if (t < 0 || t >= limit) return wrer("[2633] type beyond allowed range [1:%d]", o.mmff ? kMaxMmff - 1 : kMaxCode);
  S_ATCD_* code = codeOf(t, o.mmff);
  if (!code) return 0;
  int n = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot), n++) giveCode(a, code, o);
  afterCodes(n, o);
  return 1;
}

// The marked atoms take the codes of the array in order.
int codesFromArray(const S_VAIIAY* types, int slot, const Options& o) {
  if (slot < 0) return 1;
  if (sh->slotLevel[slot] == LEVEL_RESIDUE) return wrer("[2628] set type rs_  I_ is not active yet");
  int marked = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) marked++;
  if (marked != types->size) return wrer("[2629] different number of atoms and types");
  const int limit = o.mmff ? kMaxMmff : kMaxCode;
  for (int i = 0; i < types->size; i++)
    if (types->pt[i] < 0 || types->pt[i] >= limit)
      return wrer("[2630] type beyond allowed range [0:%d]", o.mmff ? kMaxMmff - 1 : kMaxCode);
  int n = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot), n++) {
    S_ATCD_* code = codeOf(types->pt[n], o.mmff);
    if (!code) return 0;
    giveCode(a, code, o);
  }
  afterCodes(n, o);
  return 1;
}

// Every torsion, angle and bond variable in the variable selection of the
// atoms of internal-coordinate objects gets the parameter type t.
int variableTypes(int t) {
  S_CMWD* w = gecmar(WD_VSELCONST);
  if (!w) return wrer("[2634] what are you talking about? %s", kSyntax);
  const uint32_t bit = slotBit(static_cast<int>(w->code) & 31);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      S_VK* vk = a->vk;
      if (!vk) continue;
      if (vk->tMask & bit) vk->tNum = static_cast<uint16_t>(t), n++;
      if (vk->aMask & bit) vk->aNum = static_cast<uint16_t>(t), n++;
      if (vk->bMask & bit) vk->bNum = static_cast<uint16_t>(t), n++;
    }
  }
  if (settingOn("l_info")) wrou(" Info> %d variable type%s set\n", n, n == 1 ? "" : "s");
  setOut(n);
  return 1;
}

// Automatic MMFF94 typing of the selected objects (the current one for
// slot 0), aromatic bonds and cation charges first with full, charges
// after with charge.
int autoMmff(int slot) {
  const bool full = gecmop(cm_full);
  const bool charge = gecmop(cm_charge);
  if (slot < 0) slot = 0;
  const uint32_t m = slotBit(slot);
  int heavy = 0, hydrogens = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & m) || (slot == 0 && ob != sh->cuob)) continue;
    if (full) aroma_plus(ob, nullptr, 0x400000040ULL);
    heavy += setMMFFtypes(ob, &hydrogens, slot);
  }
  if (charge) setChargeMMFF(slot);
  if (settingOn("l_info"))
    wrou(" Info> MMFF types for %d atoms (incl. %d hydrogens) %s set\n", heavy + hydrogens, hydrogens,
         charge ? "and charges" : "");
  if (sh->graphicsActive) {
    const int style = settingChoice("atomLabelStyle", 0);
    if (style == 3 || style == 4) compileLists(DS_LABEL, 0);
    compileLists(1, 0);
    vkRedraw(0);
  }
  return 1;
}

bool isSequenceForm() {
  return fncmar(WD_SEQCONST, 0) || fncmar(WD_SEQUENCE, 0) || fncmar(WD_ALIGNCONST, 0) || fncmar(WD_ALIGNMENT, 0) ||
         fncmop(cm_sequence);
}

}  // namespace settypes

int vkSetType() {
  using namespace settypes;
  Options o{};
  o.rename = gecmop(cm_rename);
  o.color = gecmop(cm_color);
  if (n_cmar(-1) == 0) return wrer("%s", kSyntax);
  if (isSequenceForm()) return setSequenceTypes();
  const int slot = gecmsl(-1);
  if (char* text = gecmst(nullptr)) {
    int result = 0;
    if (setTypeTable(text, &result)) return result;
    if (strchr("ANHMWSLRU0", text[0]) && text[0] && !text[1]) return setMoleculeType(text[0], slot);
    return setObjectType(text, slot);
  }
  if (fncmop(cm_property)) return vkSetTypeProperty();
  o.mmff = gecmop(cm_mmff);
  long long t = 0;
  if (nextInteger(&t)) {
    if (slot < 0) return variableTypes(static_cast<int>(t));
    return codesFromNumber(static_cast<int>(t), slot, o);
  }
  if (S_VAIIAY* types = gecmiiay()) return codesFromArray(types, slot, o);
  if (!o.mmff) return wrer("[2631] new type not defined");
  return autoMmff(slot);
}
