// The set symmetry command: a crystal cell and space group for objects,
// the transformations of a biological unit for molecules, the space-group
// number of a map, and the rotational symmetry order of torsion variables.
#include "engine/objects/commands/setsymmetry.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/forcefield_services.h"  // S_TOTY
#include "engine/maps/spacegroups.h"                // fnSymGroup, fnnaSymGroup230
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace objdelete {
void freeSymmetry(S_SY* symmetry);  // engine/objects/model/objdelete.cpp
}

namespace setsymmetry {

const char kSyntax[] =
    " Syntax: \n  set symmetry <os> <R_6_abcAlphaBetaGamma> <s_symGroup>|<i_Group> [Z-value]\n"
    "  set symmetry [append] <ms_biounit> <R_12n_transformations>\n"
    "  set symmetry <map> <i_SpaceGroupNumber>\n"
    "  set symmetry <v_VEKvariables> [heavy|pseudo] <i_rotSymmetryOrder> (1,2,3,6) \n  ";

const double kDegree = 0.017453292519943;
const float kRightAngle = 1.5707963267948966f;
// Capacity of a biological-unit record, shared with the PDB reader.
const int kUnits = 12;
const int kMatrices = 64;
const int kChains = 31;  // distinct chain identifiers of one unit
const int kTorsionTypes = 400;

// The point-group order of space groups first..last (International Tables
// numbering).
struct OrderRange {
  int last, order;
};
const OrderRange kOrders[] = {{1, 1},    {2, 2},    {9, 2},    {15, 4},   {46, 4},   {74, 8},   {82, 4},
                              {88, 8},   {122, 8},  {142, 16}, {146, 3},  {148, 6},  {161, 6},  {167, 12},
                              {174, 6},  {176, 12}, {190, 12}, {194, 24}, {199, 12}, {220, 24}, {230, 48}};

int pointGroupOrder(int group) {
  if (group < 1) return 0;
  for (const OrderRange& r : kOrders)
    if (group <= r.last) return r.order;
  return 0;
}

// Lattice points per conventional cell from the setting's first name.
int centring(const std::string& name) {
  switch (name.empty() ? 'P' : name[0]) {
    case 'A': case 'B': case 'C': case 'I': return 2;
    case 'F': return 4;
    case 'H': return 3;
    case 'R': return name.find(":R") != std::string::npos ? 1 : 3;  // rhombohedral axes: primitive
    default: return 1;
  }
}

// The first name of a settings-table entry (up to the first "," or ";").
std::string firstName(const char* entry) { return std::string(entry, std::strcspn(entry, ",;")); }

S_CMWD* takeSelection() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  return w ? w : gecmar(WD_ASELECTION);
}

bool marked(uint32_t mask, int slot) { return (mask & slotBit(slot)) != 0; }

int syntaxError() { return wrer("%s", kSyntax); }

// The group named or numbered in the command, filled into sy (name,
// number); 0 after a reported error.
int groupOfCommand(S_SY* sy) {
  if (const char* name = gecmst(nullptr)) {
    int number = fnSymGroup(name, 1);
    if (number < 1) return wrer(" group '%s' not found\n%s", name, kSyntax);
    std::snprintf(sy->group, sizeof sy->group, "%.15s", name);
    sy->number = number;
    return 1;
  }
  int number = gecmii(0);
  if (number < 1) {
    if (settingOn("l_info")) wrou(" no space group specified. setting to \"P1\"\n");
    std::snprintf(sy->group, sizeof sy->group, "P1");
    sy->number = 1;
    return 1;
  }
  sy->number = number;
  if (!fnnaSymGroup230(sy)) sy->group[0] = 0;
  // The entry's first setting may carry synonyms ("P121,P2"); the record
  // keeps the first of them so that the settings lookup finds it.
  sy->group[std::strcspn(sy->group, ",")] = 0;
  return 1;
}

// set symmetry <os> <R_3|6> <group> [Z]: every selected object gets a new
// crystal record; the old one, with its biological units, goes.
int setCell(int slot, const S_VADBAY* cell) {
  S_SY proto;
  std::memset(&proto, 0, sizeof proto);
  proto.valid = true;
  for (int i = 0; i < 3; i++) proto.cell[i] = static_cast<float>(cell->pt[i]);
  for (int i = 3; i < 6; i++) proto.cell[i] = cell->size == 6 ? static_cast<float>(cell->pt[i] * kDegree) : kRightAngle;
  if (!groupOfCommand(&proto)) return 0;
  int z = gecmii(INT_MIN);
  int setting = fnSymGroup(proto.group, 0);
  // Checked before any object changes, so a bad group changes nothing;
  // every setting of the table (1 to 534, the last four named only by
  // their settings, e.g. "I21") is valid.
  if (setting < 1 || setting > 534) return wrer(" space group '%s' not found\n", proto.group);
  proto.setting = setting;
  proto.z = z != INT_MIN ? z : symOperatorCount(setting);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!marked(ob->selMask, slot)) continue;
    S_SY* sy = NEW0(S_SY);
    if (!sy) return 0;
    *sy = proto;
    objdelete::freeSymmetry(ob->symmetry);
    ob->symmetry = sy;
    if (settingOn("l_info")) wrou(" Info> assigning %s [%d] symmetry group to %s\n", sy->group, sy->number, ob->name);
  }
  return 1;
}

// The chain identifiers of ob's molecules marked in slot, each once, in
// molecule order; false after a reported error (or too many, unreported).
bool chainsOf(const S_OB* ob, int slot, std::string* chains) {
  chains->clear();
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!marked(ml->selMask, slot)) continue;
    if (ml->chain == ' ' || ml->chain == 0) {
      wrer("illegal or empty chain identifier '%c'. Use: set chain <ms> <chain>", ml->chain);
      return false;
    }
    if (chains->find(ml->chain) == std::string::npos) chains->push_back(ml->chain);
    if (static_cast<int>(chains->size()) > kChains) return false;
  }
  return true;
}

void emptyBio(S_BIOSY* bio) {
  for (int i = 0; bio->units && i < bio->nUnits; i++) {
    free(bio->units[i]);
    bio->units[i] = nullptr;
  }
  bio->nUnits = 0;
  bio->nMatrices = 0;
}

// Arrays of the full capacity holding the record's present units, so that
// a record read from a project or copied (sized to its contents) can grow.
bool growBio(S_BIOSY* bio) {
  char** units = NNEW0(char*, kUnits + 1);
  int32_t* values = NNEW0(int32_t, kUnits + 1);
  double* matrices = NNEW0(double, 12 * kMatrices);
  if (!units || !values || !matrices) {
    free(units);
    free(values);
    free(matrices);
    return false;
  }
  for (int i = 0; i < bio->nUnits; i++) {
    units[i] = bio->units ? bio->units[i] : nullptr;
    values[i] = bio->values ? bio->values[i] : 0;
  }
  if (bio->matrices && bio->nMatrices > 0) std::memcpy(matrices, bio->matrices, sizeof(double) * 12 * bio->nMatrices);
  free(bio->units);
  free(bio->values);
  free(bio->matrices);
  bio->units = units;
  bio->values = values;
  bio->matrices = matrices;
  return true;
}

// The record of ob that takes the new unit (created with a crystal record
// when missing); null after an allocation failure.
S_BIOSY* bioOf(S_OB* ob) {
  if (!ob->symmetry) {
    ob->symmetry = NEW0(S_SY);
    if (!ob->symmetry) return nullptr;
  }
  if (!ob->symmetry->bio) ob->symmetry->bio = NEW0(S_BIOSY);
  return ob->symmetry->bio;
}

// set symmetry [append] <ms> <R_12n>: the transformations become a new
// unit of every selected object, over its selected molecules' chains.
int setBiounit(int slot, const S_VADBAY* rows, bool append) {
  const int n = rows->size / 12;
  // Every object is checked first: a bad chain or a full record changes
  // nothing anywhere.
  std::vector<std::pair<S_OB*, std::string>> targets;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!marked(ob->selMask, slot)) continue;
    std::string chains;
    if (!chainsOf(ob, slot, &chains)) return 0;
    const S_BIOSY* bio = append && ob->symmetry ? ob->symmetry->bio : nullptr;
    int units = bio ? bio->nUnits : 0, matrices = bio ? bio->nMatrices : 0;
    if (units + 1 > kUnits || matrices + n > kMatrices)
      return wrer("a biological unit record holds at most %d groups and %d transformations; %s has %d and %d",
                  kUnits, kMatrices, ob->name, units, matrices);
    targets.emplace_back(ob, chains);
  }
  for (auto& t : targets) {
    S_BIOSY* bio = bioOf(t.first);
    if (!bio) return 0;
    if (!append) emptyBio(bio);
    char* chains = msncpy(t.second.c_str(), -1);
    if (!chains || !growBio(bio)) {
      free(chains);
      return 0;
    }
    bio->units[bio->nUnits] = chains;
    bio->values[bio->nUnits] = bio->nMatrices;
    std::memcpy(bio->matrices + 12 * bio->nMatrices, rows->pt, sizeof(double) * 12 * n);
    bio->nMatrices += n;
    bio->nUnits++;
    if (settingOn("l_info"))
      wrou(" Info> %s %d biological transformation%s to chains '%s'\n", append ? "appending" : "assigning", n,
           n == 1 ? "" : "s", chains);
  }
  return 1;
}

int setForSelection(S_CMWD* sel) {
  const int slot = static_cast<int>(sel->code) & 31;
  const bool append = gecmop(cm_append);
  const int level = sh->slotLevel[slot];
  if (level != LEVEL_OBJECT && level != LEVEL_MOLECULE)
    return wrer("[2578] select objects for cryst symmetry and molecules for biomt.\n%s", kSyntax);
  const S_VADBAY* values = gecmdbay();
  if (!values) return wrer("[2578] real array not specified. %s", kSyntax);
  if (values->size == 3 || values->size == 6) return setCell(slot, values);
  if (values->size == 0 || values->size % 12 != 0)
    return wrer("[2579] R_3_or_6cell expected for crystal symmetry, R_12n for biomt\n%s", kSyntax);
  return setBiounit(slot, values, append);
}

// set symmetry <map> <i_group>: the map header's space-group word.
int setForMap(S_VAMP* map) {
  int group = gecmii(-1);
  if (group < 0 || group > 230) return wrer("[2580] Group number missing or wrong\n%s", kSyntax);
  if (!map->fi || map->bytes < 1024) return wrer("[2580] Group number missing or wrong\n%s", kSyntax);
  static_cast<int32_t*>(map->fi)[22] = group;  // header word 23, ISPG
  return 1;
}

// The symmetry order of one torsion type for the definition asked.
int typeOrder(const S_TOTY& t, int definition) {
  return definition == cm_heavy ? t.heavy : definition == cm_pseudo ? t.pseudo : t.exact;
}

// set symmetry [vs_] [exact|heavy|pseudo] [i_order]: the orders of the
// torsions of the current object in the mask; phases (order 0) stay.
int setForVariables() {
  S_OB* ob = sh->cuob;
  if (!ob) return syntaxError();
  if (ob->type != 0) return wrer("[2581] current object is non-VEK\n%s", kSyntax);
  S_CMWD* v = gecmar(WD_VSELCONST);
  if (!v) v = gecmar(WD_VSELECTION);
  const uint32_t mask = v ? slotBit(static_cast<int>(v->code)) : 1u;
  int definition = gecmop(cm_exact) ? cm_exact : gecmop(cm_heavy) ? cm_heavy : gecmop(cm_pseudo) ? cm_pseudo : 0;
  int order = 1;
  if (!definition) {
    order = gecmii(1);
    if (order < 1) return wrer("[2582] You call  \"%d\"  a symmetry? (use 1 2 3 6 ...)\n%s", order, kSyntax);
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        S_VK* vk = a->vk;
        if (!vk || !(vk->tMask & mask) || vk->tKind == 0) continue;
        if (!definition) {
          vk->tKind = static_cast<signed char>(order > 127 ? 127 : order);
          continue;
        }
        if (!sh->toty || vk->tNum >= kTorsionTypes || vk->tNum >= sh->ntoty) continue;
        int o = typeOrder(sh->toty[vk->tNum], definition);
        if (o > 0) vk->tKind = static_cast<signed char>(o > 127 ? 127 : o);
      }
  return 1;
}

}  // namespace setsymmetry

int symOperatorCount(int setting) {
  if (setting < 1 || setting > 534) return 0;
  std::string name = setsymmetry::firstName(spaceGroupEntry(setting));
  int group = setting <= 230 ? setting : fnSymGroup(name.c_str(), 1);
  return setsymmetry::pointGroupOrder(group) * setsymmetry::centring(name);
}

int vkSetSymmetry() {
  if (S_CMWD* sel = setsymmetry::takeSelection()) return setsymmetry::setForSelection(sel);
  S_CMWD* m = gecmar(WD_MAPCONST);
  if (!m) m = gecmar(WD_MAP);
  if (m && m->value) return setsymmetry::setForMap(static_cast<S_VAMP*>(m->value));
  return setsymmetry::setForVariables();
}
