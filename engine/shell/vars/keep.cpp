// The keep command: a macro hands its variables to its caller (or, with
// global, to the top level) by lowering their scope levels, and stops named
// system values from being restored when it ends. keep1var keeps one name,
// keepClass a whole class.
#include "engine/shell/vars/keep.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/shell/vars/delete.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace keepcmd {

const int kGlobal = 4;  // option word: keep at the top level

// Macros carry their level where variables do.
int keptLevel(const S_VKSHOB& e) { return static_cast<signed char>(e.name[VA_NAME_SIZE]); }

void setKeptLevel(const S_VKSHOB& e, int level) { e.name[VA_NAME_SIZE] = static_cast<char>(level); }

// Position of the name-table entry of the record, or -1.
int entryOfRecord(const void* record) {
  const char* name = static_cast<const char*>(record);
  int p = fnimshob(name);
  if (p >= 0) return -1;
  for (p = ~p; p < sh->nNames && std::strcmp(sh->vkshob[p].name, name) == 0; p++)
    if (sh->vkshob[p].name == name) return p;
  return -1;
}

// Frames whose system values a keep marks: the running call, or with
// global every call down to the top level.
std::vector<S_FLOWLEVEL*> framesToMark(int options) {
  std::vector<S_FLOWLEVEL*> v;
  for (int i = sh->innermostMacro; i > 0;) {
    v.push_back(&sh->levels[i]);
    if (!(options & kGlobal)) break;
    int below = 0;
    for (int k = i - 1; k > 0 && !below; k--)
      if (sh->levels[k].kind == FLOW_MACRO_BODY) below = k;
    i = below;
  }
  return v;
}

bool markSystemValue(const void* record, int type, int options) {
  bool kept = false;
  for (S_FLOWLEVEL* L : framesToMark(options)) kept = keepSystemValue(*L, record, type) || kept;
  return kept;
}

const char* macroName() {
  const S_MACRO* m = sh->levels[sh->innermostMacro].macro;
  return m ? m->name : "";
}

// One of this call's actual variables under its caller's name.
bool isActualParameter(const char* name) {
  const S_FLOWLEVEL& L = sh->levels[sh->innermostMacro];
  for (int i = 0; L.bindings && i < L.nBindings; i++)
    if ((L.bindings[i].bindFlags & 1) && L.bindings[i].savedName[0] && std::strcmp(L.bindings[i].savedName, name) == 0)
      return true;
  return false;
}

bool isCommandLike(int type) { return type < WD_INTCONST; }

int setRecordLevel(const void* record, int level) {
  int e = entryOfRecord(record);
  if (e < 0) return 0;
  setKeptLevel(sh->vkshob[e], level);
  return 1;
}

// The columns of a kept table go with it.
int keepColumns(const S_VATB* t, int oldLevel, int level) {
  for (int i = 0; t->tb && t->tbty && i < t->nCol + t->nHeader; i++) {
    const S_VAANY* c = static_cast<const S_VAANY*>(t->tb[i]);
    if (!c) continue;
    int e = entryOfRecord(c);
    if (e < 0) return wrer("[1862] vek-absurd in keep: variable %s not found in SHOB", c->name);
    if ((t->tbty[i] | 1) == WD_TABLE) return wrer("[1863] table within table?! I wish I could do that!");
    if (c->level != oldLevel)
      return wrer("[1864] vek-absurd in keep: table element level differs from that of the table\nHint: make "
                  "'keep table' before 'keep sarray rarray iarray'");
    setKeptLevel(sh->vkshob[e], level);
  }
  return 1;
}

// The member sequences of a kept alignment made at its level or deeper.
int keepMembers(const S_VAAL* a, int oldLevel, int level) {
  for (int i = 0; a->se && i < a->nseq; i++) {
    const S_VASE* s = a->se[i];
    if (!s || s->level < oldLevel) continue;
    if (entryOfRecord(s) < 0) return wrer("[1865] vek-absurd in keep: sequence %s not found in SHOB", s->name);
    setRecordLevel(s, level);
  }
  return 1;
}

// Deletes the records of the other entries named like the entry at e.
int deleteNamesakes(int e) {
  const void* kept = sh->vkshob[e].name;
  std::vector<std::pair<void*, int>> others;
  const char* name = sh->vkshob[e].name;
  int p = fnimshob(name);
  for (p = ~p; p >= 0 && p < sh->nNames && std::strcmp(sh->vkshob[p].name, name) == 0; p++)
    if (sh->vkshob[p].name != kept) others.push_back({sh->vkshob[p].name, sh->vkshob[p].type});
  int ok = 1;
  // Later records of a store move down as earlier ones go: delete from the
  // last record back.
  for (size_t k = others.size(); k-- > 0;) ok &= dtAll(others[k].first, others[k].second);
  return ok;
}

}  // namespace keepcmd

using namespace keepcmd;

int keep1var(int e, int level, int options) {
  if (sh->innermostMacro <= 0 || sh->macroLevel <= 0) return wrer("[1857] %s  can be used only in macros", "keep");
  if (e < 0 || e >= sh->nNames) return 0;
  S_VKSHOB entry = sh->vkshob[e];
  if (isActualParameter(entry.name))
    return wrer("[1858] in %s: %s  cannot be kept since it's one of this macro's actual parameters", macroName(),
                entry.name);
  if (level == 0) {
    if (markSystemValue(entry.name, entry.type, options) && settingOn("l_info"))
      wrou(" Info> value of  %s  kept\n", entry.name);
    return 1;
  }
  int newLevel = level - 1;
  void* older = nullptr;
  int olderType = 0;
  if (options & kGlobal) {
    newLevel = 2;
  } else if (e + 1 < sh->nNames && std::strcmp(sh->vkshob[e + 1].name, entry.name) == 0) {
    const S_VKSHOB& next = sh->vkshob[e + 1];
    int m = isCommandLike(next.type) ? 0 : keptLevel(next);
    if (level >= m + 3) {
      if (isCommandLike(next.type))
        return wrer("[1860] in %s: %s  cannot replace a SYSTEM symbol", macroName(), entry.name);
      if (m == 0) return wrer("[1861] in %s: %s  cannot replace a SYSTEM variable", macroName(), entry.name);
      // The kept variable takes the level of the one it replaces within
      // the frame it lands in.
      newLevel = level - 1 - 3 * ((level - m) / 3 - 1);
      older = next.name;
      olderType = next.type;
    }
  }
  void* record = entry.name;
  if ((entry.type | 1) == WD_TABLE && !keepColumns(static_cast<const S_VATB*>(record), level, newLevel)) return 0;
  if ((entry.type | 1) == WD_ALIGNMENT && !keepMembers(static_cast<const S_VAAL*>(record), level, newLevel))
    return 0;
  setKeptLevel(entry, newLevel);
  if (settingOn("l_info"))
    wrou(" Info>  %s  %s\n", entry.name, older ? "replaced the old variable with the same name" : "kept");
  // Deleting moves later records of the store: the kept record is not
  // touched after this.
  if (options & kGlobal) return deleteNamesakes(e);
  return older ? dtAll(older, olderType) : 1;
}

int keepClass(int type, int options) {
  if (sh->innermostMacro <= 0) return wrer("[1857] %s  can be used only in macros", "keep");
  if (type >= 0 && type < 46) sh->levels[sh->innermostMacro].keepKinds[type] = 1;
  const int d = sh->macroLevel;
  // Keeping deletes the variables it replaces, which moves records in their
  // stores: gather names and levels first and look each up again.
  std::vector<std::pair<std::string, int>> names;
  for (int p = 0; p < sh->nNames; p++) {
    const S_VKSHOB& x = sh->vkshob[p];
    if (x.type != type) continue;
    int level = keptLevel(x);
    if (level == d + 2 || level == 0) names.push_back({x.name, level});
  }
  int ok = 1;
  for (const auto& n : names) {
    int p = fnimshob(n.first.c_str());
    if (p >= 0) continue;  // deleted as another one's namesake
    for (p = ~p; p < sh->nNames && n.first == sh->vkshob[p].name; p++)
      if (sh->vkshob[p].type == type && keptLevel(sh->vkshob[p]) == n.second) break;
    if (p < sh->nNames && n.first == sh->vkshob[p].name) ok &= keep1var(p, n.second, options);
  }
  return ok;
}

namespace keepcmd {

// The system logicals, integers, reals and preferences, all kept.
int keepAllSystemValues(int options) {
  int n = 0;
  for (int i = 0; i < sh->nSysLogicals; i++) n += markSystemValue(&sh->valo[i], WD_LOGICAL, options);
  for (int i = 0; i < sh->nSysIntegers; i++) n += markSystemValue(&sh->vaii[i], WD_INTEGER, options);
  for (int i = 0; i < sh->nSysReals; i++) n += markSystemValue(&sh->vadb[i], WD_REAL, options);
  for (int i = 0; i < sh->nSysPreferences; i++) n += markSystemValue(&sh->vapref[i], WD_PREFERENCE, options);
  if (settingOn("l_info"))
    wrou(" Info> all %d system variables kept (l_ i_ r_ pref_, but not s_ S_ R_ I_ etc.!)\n", n);
  return 1;
}

// The class keywords keep can take, with the kinds they name.
struct KeepClass {
  int keyword;
  int type;
};
const KeepClass kKeepClasses[] = {
    {cm_integer, WD_INTEGER},       {cm_real, WD_REAL},         {cm_string, WD_STRING},
    {cm_logical, WD_LOGICAL},       {cm_iarray, WD_IARRAY},     {cm_rarray, WD_RARRAY},
    {cm_sarray, WD_SARRAY},         {cm_preference, WD_PREFERENCE}, {cm_matrix, WD_MATRIX},
    {cm_sequence, WD_SEQUENCE},     {cm_alignment, WD_ALIGNMENT}, {cm_profile, WD_PROFILE},
    {cm_table, WD_TABLE},           {cm_map, WD_MAP},           {cm_grob, WD_GROB},
    {cm_aselection, WD_ASELECTION}, {cm_atom, WD_ASELECTION},   {cm_variable, WD_VSELECTION},
    {cm_vselection, WD_VSELECTION}};

// The word as written: a keyword's, function's or unknown name's text, a
// macro's or variable's name, a number literal's text.
const char* argumentText(const S_CMWD* w) {
  if (!w->value) return "";
  switch (w->type) {
    case WD_UNKNOWN: case WD_COMMAND: case WD_FUNCTION: case WD_CONTROL: case WD_ARITH:
      return static_cast<const char*>(w->value);
    case WD_MACRO: return static_cast<const S_MACRO*>(w->value)->name;
    case WD_ALIAS: return "";
    default: break;
  }
  if (!isbfcm(w->value)) return static_cast<const S_VAANY*>(w->value)->name;
  bool literal = w->type == WD_INTCONST || w->type == WD_REALCONST || w->type == WD_LOGCONST;
  return literal ? static_cast<const char*>(w->value) : "";
}

bool isSystemTable(const void* r) {
  const S_VATB* t = static_cast<const S_VATB*>(r);
  return t >= sh->vatb && t < sh->vatb + sh->nSysTables;
}

// One argument word; 0 when the command must end.
int keepArgument(const S_CMWD* w, int options, int* result) {
  const int d = sh->macroLevel;
  if (w->type >= WD_INTCONST && w->type <= WD_PARRAY && (!w->value || isbfcm(w->value))) {
    const char* text = argumentText(w);
    if (sh->interactiveInput) wrer("[1867] wrong argument %s", text);
    else wrer("[1868] wrong argument %s in '%s'", text, sh->rawLine ? sh->rawLine : "");
    *result = 0;
    return 0;
  }
  if (w->type == WD_UNKNOWN) {
    wrer("[1870] wrong argument %s", argumentText(w));
    *result = 0;
    return 0;
  }
  if (isCommandLike(w->type)) {
    *result = wrer("[1872] skipping  %s : not a variable", argumentText(w));
    return 1;
  }
  int type = w->type | 1;
  const S_VAANY* r = static_cast<const S_VAANY*>(w->value);
  if (markSystemValue(r, type, options)) {
    if (settingOn("l_info")) wrou(" Info> value of  %s  kept\n", r->name);
    return 1;
  }
  if (type == WD_TABLE && isSystemTable(r)) {
    const S_VATB* t = static_cast<const S_VATB*>(w->value);
    for (int i = 0; t->tb && t->tbty && i < t->nCol + t->nHeader; i++) {
      if (!t->tb[i]) continue;
      if (entryOfRecord(t->tb[i]) < 0) {
        *result = wrer("[1871] vek-absurd in keep: variable %s not found in SHOB",
                       static_cast<const S_VAANY*>(t->tb[i])->name);
        continue;
      }
      markSystemValue(t->tb[i], t->tbty[i] | 1, options);
    }
    if (settingOn("l_info")) wrou(" Info> values of system table  %s  kept (l_ i_ r_ pref_ only)\n", r->name);
    return 1;
  }
  if (type == WD_TABLE && r->level == d + 1) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [1872a] can not keep the input table %s on macro exit.\n  Hint: pass table names instead. "
             "E.g. macro MyMacro s_tname.. $s_tname.A.. endmacro\n",
             r->name);
    return 1;
  }
  int column = -1;
  if (type != WD_TABLE && vkfntbhdel(r->name, &column) >= 0 && column >= 0) {
    *result = wrer("[1869] skipping  %s : element may not be kept apart from its table", r->name);
    return 1;
  }
  if (r->level == d + 2) {
    *result &= keep1var(entryOfRecord(r), r->level, options);
  } else if (r->level > d + 2) {
    *result = wrer("[1873] skipping  %s : formal constant parameters may not be kept", r->name);
  } else if (r->level == d + 1 && settingOn("l_warn")) {
    wrwarn(" Warning> [195] skipping  %s : already kept\n", r->name);
  }
  return 1;
}

}  // namespace keepcmd

using namespace keepcmd;

int vkKeep() {
  if (sh->innermostMacro <= 0 || sh->macroLevel <= 0) return wrer("[1866] %s  can be used only in macros", "keep");
  int options = gecmop(cm_global) ? kGlobal : 0;
  unsigned char given = 0, all = 0;
  fuClassMask(&given, &all);
  int result = 1;
  if (n_cmar(-1) > 0) {
    while (S_CMWD* w = gecmar(-1))
      if (!keepArgument(w, options, &result)) return 0;
    return result;
  }
  if (all) keepAllSystemValues(options);
  bool done[46] = {};
  for (const KeepClass& c : kKeepClasses)
    if (sh->keywordGiven[c.keyword] && !done[c.type]) {
      done[c.type] = true;
      result &= keepClass(c.type, options);
    }
  return result;
}
