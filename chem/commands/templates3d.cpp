// set cartesian: the template list is the chemicals of the command's
// array (shared, as they are) or the process-wide cache read from
// template_3D.sdf of s_vekhome. Cached templates get ring-membership
// constraints, so that a template's ring atoms land only on ring atoms of
// the object and its chain atoms only on chain atoms.
#include "chem/commands/templates3d.h"

#include <string>

#include "base/io/kivfd.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/depict2d.h"  // applyTemplates
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // fnFirstOb
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, settingText
#include "engine/shell/interp/pagegate.h"   // PageOwnDataRead
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL

namespace templates3d {

const char kSyntax[] = "\n  set cartesian os_object [X_chemtemplate]";
const char kFile[] = "template_3D.sdf";
// Ring-membership query values: in no ring, in at least one ring.
const int8_t kNoRing = 1;
const int8_t kAnyRing = -1;

// The templates of the installation, read on first use; released at exit.
GVector<Chemical>& cache() {
  static GVector<Chemical> templates;
  return templates;
}

void constrainRings(GVector<Chemical>& list) {
  for (int t = 0; t < list.size(); t++) {
    ChemicalData* c = list[t].data();
    if (!c) continue;
    for (int i = 0; i < c->nAtoms(); i++) {
      S_KIV_AT& a = c->atom(i);
      a.common.ringCount = a.ringSizes != 0 ? kAnyRing : kNoRing;
    }
    c->flags |= CH_SEARCH_ATTRS;
  }
}

// Fills the cache from the file; 0 after the error message. A refresh
// starts from an empty cache rather than holding every template twice; a
// file that cannot be opened leaves the cache as it was.
int readCache() {
  GVector<Chemical>& list = cache();
  const char* home = settingText("s_vekhome");
  const std::string path = std::string(home ? home : "") + "/" + kFile;
  // The installation's own data under a name fixed here, never a page's path.
  PageOwnDataRead own;
  if (!home || !pageMayReadQuietly(path.c_str())) return wrer("cannot find %s", kFile);
  KivIn in(path.c_str(), 0, true);
  if (!in.isOpen()) return wrer("cannot find %s", kFile);
  list.clear();
  if (!Chemical::readSDF(in, list, nullptr, nullptr)) return wrer("cannot read %s", kFile);
  constrainRings(list);
  return 1;
}

// The command's own templates: every element of the array, shared.
GVector<Chemical> commandTemplates(const S_VAPTAY* p) {
  GVector<Chemical> list;
  for (int i = 0; i < p->size; i++) {
    ChemicalData* d = p->pt ? static_cast<ChemicalData*>(p->pt[i]) : nullptr;
    if (d) d->refCount++;  // the list's reference; the array keeps its own
    list.append(Chemical(d));
  }
  return list;
}

}  // namespace templates3d

int vkSetTemplateCartesian() {
  using namespace templates3d;
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  S_OB* ob = sel ? fnFirstOb(static_cast<int>(sel->code) & 31) : nullptr;
  if (!ob) return wrer("%s", kSyntax);
  const S_VAPTAY* given = static_cast<const S_VAPTAY*>(gecmptayColumn(PT_MOL));
  GVector<Chemical> list;
  if (given) {
    list = commandTemplates(given);
  } else {
    const bool refresh = gecmop(cm_refresh) != 0;
    if ((cache().size() == 0 || refresh) && !readCache()) return 0;
    list = cache();
  }
  KivString applied("");
  const int n = applyTemplates(ob, list, 0, &applied);
  if (settingOn("l_info"))
    wrou(" Info> %d template%s [%s] applied.\n", n, n == 1 ? "" : "s", applied.isNull() ? "" : applied.c_str());
  return 1;
}
