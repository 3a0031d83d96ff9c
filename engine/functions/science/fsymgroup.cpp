// Symgroup and the group forms of Transform: the name, number and operator
// count of a space group given by name, setting number, object or map, and
// its symmetry operators in fractional coordinates. Transform's matrix,
// cell and assembly forms are not built here.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/maps/spacegroups.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace fsymgroup {

const char* const kSymgroupHelp =
    " Syntax:\n Symgroup( <s_group> | <i_gr> | <os1> | <map>        ) => s_uniqueGroupName\n Symgroup( <s_group> | "
    "<i_gr> | <os1> | <map> number ) => i_canonicalNumber1to230\n # i_out returns the number of transformations, "
    "Transform(<i>) returns the vectors\n";
const char* const kTransformHelp =
    " Syntax:\n Transform( <s_group> | <iGroup> | <os1> | <map> )-> R_12N_all_fract_transformations\n Transform( "
    "<s_group> | <iGroup> | <os1> | <map> <iTrans> )-> R_12_fract_transformation_i\n Transform( <s_group> <iTrans> "
    "<R_6cell> )-> R_12_abs_transformation_i\n Transform( <R_fract_transformation> <R_6cell> )-> "
    "R_12_abs_transformation_i\n Transform( <os1> \"bio\" <i_biomol> )-> R_12N_abs_BIOMT_transformations\n "
    "Transform( <s_symbolic_transformation> )-> R_12 # not ready\n Transform( <R_6> )-> R_12\n Transform( <M_4x4> | "
    "<M_3x3> ) => R_12_transformation\n Transform( <R_12> inverse )-> R_12_inverse_transformation\n";

constexpr int kLastSetting = 534;
// Byte offset of the space-group word in a map header.
constexpr int kGroupWord = 88;

// What the group argument gave: a setting number, or the call is over
// (a reported error, or a warning after which the call ends with 1).
enum Outcome { GROUP, FAILED, WARNED };

struct Group {
  Outcome outcome;
  int setting;
};

int mapGroup(const S_VAMP* m) {
  if (!m || !m->fi) return 0;
  int32_t word = 0;
  std::memcpy(&word, static_cast<const char*>(m->fi) + kGroupWord, sizeof word);
  return word;
}

// The one object of the selection and its setting number.
Group objectGroup(const S_VASLAT* a, const char* help) {
  const int slot = fnSlotOf(a);
  const int n = n_slat(LEVEL_OBJECT, slot);
  if (n < 1) {
    wrer("[1655] no object selected\n%s", help);
    return {FAILED, 0};
  }
  if (n > 1) {
    wrer("[1654] select ONE object\n%s", help);
    return {FAILED, 0};
  }
  const S_OB* ob = fsslob(slot);
  const S_SY* sy = ob ? ob->symmetry : nullptr;
  if (!sy || !sy->valid) {
    if (settingOn("l_warn")) wrwarn(" Warning> [1656] no Cell info for  a_%s.\n", ob ? ob->name : "");
    return {WARNED, 0};
  }
  return {GROUP, sy->setting >= 1 ? sy->setting : fnSymGroup(sy->group, 0)};
}

// Warns of a setting outside 1 to 534; true when it is inside.
bool inRange(int setting) {
  if (setting >= 1 && setting <= kLastSetting) return true;
  if (settingOn("l_warn")) wrwarn(" Warning> [3876] symmetry group not found or out of range [1:%d]\n", kLastSetting);
  return false;
}

// The arguments of the group forms: the first is a name, a map, an
// object selection or a number; a keyword or an operator number may follow.
struct Args {
  const char* text = nullptr;
  S_VAMP* map = nullptr;
  S_VASLAT* sel = nullptr;
  int number = 0;
  S_CMWD* keyword = nullptr;
  int index = 0;
};

// The setting number of the parsed first argument (number taken as given).
Group resolve(char kind, const Args& a, const char* help) {
  switch (kind) {
    case 's': return {GROUP, fnSymGroup(a.text, 0)};
    case 'm': return {GROUP, mapGroup(a.map)};
    case 'a': return objectGroup(a.sel, help);
    default: return {GROUP, a.number};
  }
}

// The kind of first argument ('s', 'm', 'a', 'i', tried in that order)
// with which prototype r(<kind><tail>) matched, or 0.
char matchFirst(char r, const char* tail, Args* a) {
  static const char kKinds[] = "smai";
  for (const char* k = kKinds; *k; k++) {
    std::string proto = std::string(1, r) + "(" + *k + tail + ")";
    void* first = nullptr;
    switch (*k) {
      case 's': first = &a->text; break;
      case 'm': first = &a->map; break;
      case 'a': first = &a->sel; break;
      default: first = &a->number; break;
    }
    bool ok = false;
    if (!*tail) ok = gefuar(0, proto.c_str(), first);
    else if (*tail == 'c') ok = gefuar(0, proto.c_str(), first, &a->keyword);
    else ok = gefuar(0, proto.c_str(), first, &a->index);
    if (ok) return *k;
  }
  return 0;
}

// The entry text of a setting up to its first ";" or ",".
std::string firstName(int setting) {
  const char* e = spaceGroupEntry(setting);
  return std::string(e, std::strcspn(e, ";,"));
}

int symgroupName(S_CMWD* w, char kind, const Args& a) {
  // The result is "undefined" until a group is found.
  if (!fnStringResult(w, "undefined")) return 0;
  const Group g = resolve(kind, a, kSymgroupHelp);
  if (g.outcome == FAILED) return 0;
  if (g.outcome == WARNED || !inRange(g.setting)) return 1;
  setSettingInteger("i_out", Nsym(g.setting, nullptr));
  return fnStringResult(w, firstName(g.setting).c_str());
}

int intResult(S_CMWD* w, int v) {
  w->code = v;
  w->real = v;
  return 1;
}

int symgroupNumber(S_CMWD* w, char kind, const Args& a) {
  intResult(w, 0);
  if (a.keyword->code != cm_number) return wrer(" wrong arugments\n%s", kSymgroupHelp);
  Group g = resolve(kind, a, kSymgroupHelp);
  if (g.outcome == FAILED) return 0;
  if (g.outcome == WARNED || !inRange(g.setting)) return 1;
  // A further setting's number is replaced by its group's.
  if (kind == 'i' && g.setting > 230) {
    const char* e = spaceGroupEntry(g.setting);
    g.setting = fnSymGroup(std::string(e, std::strcspn(e, ",")).c_str(), 1);
  }
  setSettingInteger("i_out", Nsym(g.setting, nullptr));
  return intResult(w, g.setting);
}

// Symgroup(<os> number): the canonical number of the first marked
// object's cell record, 0 without one.
int objectNumber(S_CMWD* w, const Args& a) {
  if (a.keyword->code != cm_number) return wrer(" wrong arugments\n%s", kSymgroupHelp);
  const S_OB* ob = fsslob(fnSlotOf(a.sel));
  const int number = ob && ob->symmetry ? ob->symmetry->number : 0;
  const int n = Nsym(number, nullptr);
  setSettingInteger("i_out", n > 0 ? n : 1);
  return intResult(w, number);
}

// Operators first to first + count - 1 of the setting as the result.
int operators(S_CMWD* w, int setting, int first, int count) {
  const double* ops = nullptr;
  if (Nsym(setting, &ops) < first + count || !ops) return wrer("%s", kTransformHelp);
  S_VADBAY* r = mkbfdbay(12 * count);
  if (!r) return wrer("%s", kTransformHelp);
  std::memcpy(r->pt, ops + 12 * first, sizeof(double) * 12 * count);
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

// Transform's group forms; index 0 asks for all operators.
int transformGroup(S_CMWD* w, char kind, const Args& a, bool one) {
  // A warning ends the call with an empty array rather than no value.
  S_VADBAY* empty = mkbfdbay(0);
  if (empty) w->type = WD_RARRAYCONST, w->value = empty;
  const Group g = resolve(kind, a, kTransformHelp);
  if (g.outcome == FAILED) return 0;
  if (g.outcome == WARNED || !inRange(g.setting)) return 1;
  const int n = Nsym(g.setting, nullptr);
  setSettingInteger("i_out", n);
  if (!one) return operators(w, g.setting, 0, n);
  if (a.index < 1 || a.index > n) return wrer("%s", kTransformHelp);
  return operators(w, g.setting, a.index - 1, 1);
}

}  // namespace fsymgroup

int f_sYMGROUP(S_CMWD* w) {
  namespace fs = fsymgroup;
  fs::Args a;
  if (char k = fs::matchFirst('s', "", &a)) return fs::symgroupName(w, k, a);
  if (gefuar(0, "i(ac)", &a.sel, &a.keyword)) return fs::objectNumber(w, a);
  // The object form with a keyword is taken above; names, maps and
  // numbers remain.
  if (char k = fs::matchFirst('i', "c", &a)) return fs::symgroupNumber(w, k, a);
  return wrer(" wrong arugments\n%s", fs::kSymgroupHelp);
}

int f_tRANSFORM(S_CMWD* w) {
  namespace fs = fsymgroup;
  fs::Args a;
  if (char k = fs::matchFirst('D', "", &a)) return fs::transformGroup(w, k, a, false);
  if (char k = fs::matchFirst('D', "i", &a)) return fs::transformGroup(w, k, a, true);
  // The assembly, Cartesian, matrix and inverse forms are not built yet.
  const S_VADBAY* d = nullptr;
  const S_VADBAY* e = nullptr;
  S_VAMT* m = nullptr;
  S_VASLAT* sel = nullptr;
  const char* text = nullptr;
  S_CMWD* c = nullptr;
  int i = 0;
  if (gefuar(0, "D(asi)", &sel, &text, &i) || gefuar(0, "D(sDi)", &text, &d, &i) ||
      gefuar(0, "D(siD)", &text, &i, &d) || gefuar(0, "D(M)", &m) || gefuar(0, "D(D)", &d) ||
      gefuar(0, "D(Dc)", &d, &c) || gefuar(0, "D(DD)", &d, &e))
    return notSupported();
  return wrer("wrong arguments. %s", fs::kTransformHelp);
}
