// Symgroup and the group forms of Transform: the name, number and operator
// count of a space group given by name, setting number, object or map, and
// its symmetry operators in fractional coordinates; Transform's assembly
// operators, Cartesian operators of a group or of a fractional operator in
// a cell, operators of matrices and of six numbers, and inverses.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/maps/spacegroups.h"
#include "engine/objects/commands/geomcmds.h"  // SymmTransformXyz
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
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

int twelvesResult(S_CMWD* w, const double* v, int n) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrer("%s", kTransformHelp);
  // The cosines of right angles leave traces of 1e-16 that would print as
  // "-0."; adding zero turns negative zeros into plain ones.
  for (int i = 0; i < n; i++) r->pt[i] = std::fabs(v[i]) < 1e-12 ? 0.0 : v[i] + 0.0;
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

int realCount(const S_VADBAY* d) { return d && d->pt ? d->size : 0; }

// The operators of biological assembly k of the first selected object.
int assembly(S_CMWD* w, const S_VASLAT* sel, int k) {
  const S_OB* ob = fsslob(fnSlotOf(sel));
  if (!ob) return wrer("[3846] object not found");
  const S_BIOSY* b = ob->symmetry ? ob->symmetry->bio : nullptr;
  if (!b || b->nMatrices <= 0 || b->nUnits <= 0 || !b->matrices)
    return wrer("[3847] BIOMT symmetry for object a_'%s'. not defined", ob->name);
  if (k < 1 || k > b->nUnits) return wrer("[3848] the BIOMOLECULE number [%d] is out of range [1:%d]", k, b->nUnits);
  int from = b->values ? b->values[k - 1] : 0;
  int to = k < b->nUnits && b->values ? b->values[k] : b->nMatrices;
  from = from < 0 ? 0 : from > b->nMatrices ? b->nMatrices : from;
  to = to < from ? from : to > b->nMatrices ? b->nMatrices : to;
  setSettingInteger("i_out", to - from);
  return twelvesResult(w, b->matrices + 12 * from, 12 * (to - from));
}

// a, b, c and the angles in radians (right angles for three numbers).
void cellOf(const S_VADBAY* c, double* cell) {
  for (int i = 0; i < 3; i++) cell[i] = c->pt[i];
  for (int i = 3; i < 6; i++) cell[i] = c->size == 6 ? c->pt[i] * M_PI / 180 : M_PI / 2;
}

// Operator i of the group (from 0, on into the neighbour cells) in
// Cartesian coordinates of the cell.
int cartesianOfGroup(S_CMWD* w, const char* name, const S_VADBAY* c, int i) {
  const int setting = fnSymGroup(name ? name : "", 0);
  const int n = setting > 0 ? Nsym(setting, nullptr) : 0;
  // An unknown group or a negative number cannot give an operator.
  if (n < 1 || i < 0) return wrer("%s", kTransformHelp);
  setSettingInteger("i_out", n);
  double cell[9] = {0};
  cellOf(c, cell);
  if (!SymmTransformXyz(nullptr, 0, i, setting, cell, nullptr, 0)) return 0;
  int type = 0;
  const S_VADBAY* out = static_cast<const S_VADBAY*>(fnimnaValue("R_out", &type));
  if (type != WD_RARRAY || realCount(out) < 12) return wrer("%s", kTransformHelp);
  return twelvesResult(w, out->pt, 12);
}

int ofMatrix(S_CMWD* w, const S_VAMT* m) {
  double r[12] = {0};
  if (m->mt && m->rows == 4 && m->cols == 4) {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) r[4 * i + j] = m->mt[i][j];
      r[4 * i + 3] = m->mt[i][3] - (m->mt[i][0] * m->mt[3][0] + m->mt[i][1] * m->mt[3][1] + m->mt[i][2] * m->mt[3][2]);
    }
  } else if (m->mt && m->rows == 3 && m->cols == 3) {
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) r[4 * i + j] = m->mt[i][j];
  } else {
    return wrer(" wrong matrix dimensions [%d,%d]\n%s", m->rows, m->cols, kTransformHelp);
  }
  return twelvesResult(w, r, 12);
}

int ofSix(S_CMWD* w, const S_VADBAY* d) {
  if (realCount(d) != 6) return wrer("%s", kTransformHelp);
  double r[12] = {0};
  for (int i = 0; i < 3; i++) r[5 * i] = d->pt[i], r[4 * i + 3] = d->pt[3 + i];
  return twelvesResult(w, r, 12);
}

// Each [R | t] becomes [R^-1 | -R^-1 t].
int inverses(S_CMWD* w, const S_VADBAY* d) {
  const int n = realCount(d);
  if (n % 12) return wrer("the number of elements is not a multiple of 12\n%s", kTransformHelp);
  S_VADBAY* r = mkbfdbay1(n, 0, d);
  if (!r) return wrer("%s", kTransformHelp);
  for (int k = 0; k < n; k += 12) {
    const double* a = d->pt + k;
    auto R = [a](int i, int j) { return a[4 * i + j]; };
    double c[3][3];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++)
        c[j][i] = R((i + 1) % 3, (j + 1) % 3) * R((i + 2) % 3, (j + 2) % 3) -
                  R((i + 1) % 3, (j + 2) % 3) * R((i + 2) % 3, (j + 1) % 3);
    const double det = R(0, 0) * c[0][0] + R(0, 1) * c[1][0] + R(0, 2) * c[2][0];
    double* o = r->pt + k;
    for (int i = 0; i < 3; i++) {
      double t = 0;
      for (int j = 0; j < 3; j++) {
        o[4 * i + j] = (det != 0 ? c[i][j] / det : 0) + 0.0;
        t += o[4 * i + j] * R(j, 3);
      }
      o[4 * i + 3] = 0.0 - t;
    }
  }
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

// O T F of a fractional operator T in the cell.
int cartesianOfOperator(S_CMWD* w, const S_VADBAY* t, const S_VADBAY* c) {
  const int nc = realCount(c);
  if (nc != 3 && nc != 6) return wrer("3 or 6 cell parameters expected. %s", kTransformHelp);
  const double a = c->pt[0], b = c->pt[1], cc = c->pt[2];
  const double al = nc == 6 ? c->pt[3] * M_PI / 180 : M_PI / 2, be = nc == 6 ? c->pt[4] * M_PI / 180 : M_PI / 2,
               ga = nc == 6 ? c->pt[5] * M_PI / 180 : M_PI / 2;
  const double ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga), sg = std::sin(ga);
  const double v2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  if (v2 <= 0) return wrer("[3881] wrong cell. 3 crystallographic axes co-planar.\n%s", kTransformHelp);
  if (realCount(t) != 12) return wrer("wrong transformation size. need R_12");
  const double V = std::sqrt(v2);
  const double O[3][3] = {{a, b * cg, cc * cb}, {0, b * sg, cc * (ca - cb * cg) / sg}, {0, 0, cc * V / sg}};
  const double F[3][3] = {{1 / a, -cg / (a * sg), (ca * cg - cb) / (a * V * sg)},
                          {0, 1 / (b * sg), (cb * cg - ca) / (b * V * sg)},
                          {0, 0, sg / (cc * V)}};
  double T[3][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) T[i][j] = t->pt[4 * i + j];
  double OT[3][4] = {{0}};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 3; k++) OT[i][j] += O[i][k] * T[k][j];
  double r[12] = {0};
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 3; k++) r[4 * i + j] += OT[i][k] * F[k][j];
    r[4 * i + 3] = OT[i][3];
  }
  return twelvesResult(w, r, 12);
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
  const S_VADBAY* d = nullptr;
  const S_VADBAY* e = nullptr;
  S_VAMT* m = nullptr;
  S_VASLAT* sel = nullptr;
  const char* text = nullptr;
  S_CMWD* c = nullptr;
  int i = 0;
  if (gefuar(0, "D(asi)", &sel, &text, &i)) {
    if (text && !std::strncmp(text, "bio", 3)) return fs::assembly(w, sel, i);
    return wrer("wrong arguments. %s", fs::kTransformHelp);
  }
  if (gefuar(0, "D(sDi)", &text, &d, &i) || gefuar(0, "D(siD)", &text, &i, &d)) {
    if (fs::realCount(d) == 3 || fs::realCount(d) == 6) return fs::cartesianOfGroup(w, text, d, i);
    return wrer("wrong arguments. %s", fs::kTransformHelp);
  }
  if (gefuar(0, "D(M)", &m)) return fs::ofMatrix(w, m);
  if (gefuar(0, "D(D)", &d)) return fs::ofSix(w, d);
  if (gefuar(0, "D(D{inverse})", &d, &c)) return fs::inverses(w, d);
  if (gefuar(0, "D(DD)", &d, &e)) return fs::cartesianOfOperator(w, d, e);
  return wrer("wrong arguments. %s", fs::kTransformHelp);
}
