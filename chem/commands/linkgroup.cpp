// link group: per R number of the scaffold its substituents (a chemical
// array given attachment points), none (delete), or a table of the
// present ones (table); filter= stored as the scaffold's default filter.
#include "chem/commands/linkgroup.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "chem/commands/cmdarrays.h"
#include "chem/commands/resulttables.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemtables.h"
#include "chem/shell/rgroupenum.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace linkgroup {

const char kSyntax[] =
    "Syntax:\n  link group scaffold i_rnum [filter=s_filter] [chemarray|delete|table] i_rnum [chemarray|off] ...";

// Whether an atom of the scaffold is an R-group atom of number n.
bool hasRgroup(const ChemicalData* s, int n) {
  for (int i = 0; i < s->nAtoms(); i++) {
    const S_KIV_AT& a = s->atom(i);
    if (a.element() == n + 120 || a.common.rgroupNum == n) return true;
  }
  return false;
}

// The filter text as the scaffold's property, replacing one of that name
// in any letter case.
void storeFilter(ChemicalData* s, const char* text) {
  for (int i = 0; i < s->props.size(); i++) {
    const char* key = s->props[i].first.c_str();
    if (key && strcasecmp(key, ChemicalData::propEnumerateFilter) == 0) {
      s->props.r(i).second = KivVariant(KivString(text));
      return;
    }
  }
  s->props.append(S_CHEM_PROP(KivString(ChemicalData::propEnumerateFilter), KivVariant(KivString(text))));
}

// The array's name up to its first point.
KivString baseName(const S_VAPTAY* p) {
  const char* dot = std::strchr(p->name, '.');
  return dot ? KivString(p->name, static_cast<int>(dot - p->name)) : KivString(p->name);
}

}  // namespace linkgroup

int vkLinkChemicalGroup() {
  const char* filter = geopst(cm_filter);
  S_CMWD* w = firstParrayWord();
  const S_VAPTAY* p = w ? static_cast<const S_VAPTAY*>(w->value) : nullptr;
  if (!p || p->itemKind != PT_MOL || p->size < 1 || !p->pt[0]) return wrer("%s", linkgroup::kSyntax);
  ChemicalData* scaffold = static_cast<ChemicalData*>(p->pt[0]);
  const KivString base = linkgroup::baseName(p);
  if (filter && *filter) linkgroup::storeFilter(scaffold, filter);
  S_CMWD* v = sh->command ? sh->command->next : nullptr;
  while (v) {
    if ((v->type & ~1) != WD_INTCONST) {
      v = v->next;
      continue;
    }
    const int n = static_cast<int>(v->code);
    v = takeWord(v);
    if (!linkgroup::hasRgroup(scaffold, n)) {
      if (settingOn("l_warn")) wrwarn("  Warning> skipping non-existing 'R%d'\n", n);
      continue;
    }
    if (!v) return wrer("%s", linkgroup::kSyntax);
    if ((v->type & ~1) == WD_PARRAYCONST && v->value) {
      GVector<Chemical> list = parray2chemarray(static_cast<const S_VAPTAY*>(v->value), false, -1);
      populateApos(list);
      scaffold->setRsubstAt(n - 1, list);
    } else if (isKeyword(v, cm_delete)) {
      scaffold->setRsubstAt(n - 1, GVector<Chemical>());
    } else if (isKeyword(v, cm_table)) {
      char name[160];
      std::snprintf(name, sizeof name, "%s_R%d", base.c_str(), n);
      const GVector<Chemical> present = n - 1 < scaffold->rgroups.size() ? scaffold->rgroups[n - 1] : GVector<Chemical>();
      if (vector2table(present, KivString(name)).isNull()) return wrer("Cannot create '%s' for R%d", name, n);
    } else {
      return wrer("%s", linkgroup::kSyntax);
    }
    v = takeWord(v);
  }
  return 1;
}
