// wrPostscript: the display lists are rebuilt with the PostScript markers
// and the scene is captured in feedback mode while vxPostScript is set;
// the page itself is written by psWritePage (engine/io/write/vectorps.cpp). The
// label texts are those the display drew, noted while the lists were
// compiled, so the n-th marker of a kind gets the n-th text of that kind.
#include "graphics/render/vectorps.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/vectorps.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/fontreg.h"
#include "graphics/display/labels.h"
#include "graphics/display/strings.h"  // mkStringList
#include "graphics/render/glsetup.h"
#include "graphics/render/redraw.h"

extern int vxPostScript;

namespace vectorps_gl {

struct Noted {
  int kind;
  std::string text;
};
// The labels drawn while the lists were compiled for the page.
std::vector<Noted> noted;

// Site label copies handed out during one page.
struct Sites {
  S_SWFT* site = nullptr;
  S_ML* mol = nullptr;
  std::vector<char*> copies;
  ~Sites() {
    for (char* c : copies) std::free(c);
  }
};

unsigned long long nextLabel(void* state, int kind, unsigned long long prev) {
  if (kind == PS_MARK_SITE) {
    Sites* s = static_cast<Sites*>(state);
    char* text = fnNextSite(&s->site, &s->mol);
    if (!text) return 0;
    s->copies.push_back(text);
    return reinterpret_cast<unsigned long long>(text);
  }
  for (size_t i = prev; i < noted.size(); i++)
    if (noted[i].kind == kind) return i + 1;
  return 0;
}

const char* labelText(void*, int kind, unsigned long long object) {
  if (kind == PS_MARK_SITE) return reinterpret_cast<const char*>(object);
  if (object == 0 || object > noted.size() || noted[object - 1].kind != kind) return nullptr;
  return noted[object - 1].text.c_str();
}

const S_FONT* stringFont(void*, int number) { return stla_get_font(number); }

// A site's residue by its 1-based position in the table.
S_RE* residueAt(const std::vector<S_RE*>& table, int position) {
  return position >= 0 && static_cast<size_t>(position) < table.size() ? table[position] : nullptr;
}

}  // namespace vectorps_gl

using namespace vectorps_gl;

void psNoteLabel(int kind, const char* text) {
  if (vxPostScript && kind) noted.push_back({kind, text ? text : ""});
}

char* fnNextSite(S_SWFT** site, S_ML_** mol) {
  // Residues of the molecule last answered, 1-based over the chain
  // residues (class 0); element 0 repeats element 1.
  static std::vector<S_RE*> table;
  static const S_ML* tableOf = nullptr;
  S_ML* m = *mol;
  S_OB* ob;
  S_SWFT* s;
  if (m) {
    ob = m->ob;
    s = *site ? (*site)->next : m->sites;
  } else {
    ob = sh ? sh->firstObject : nullptr;
    m = ob ? ob->firstMol : nullptr;
    s = m ? m->sites : nullptr;
  }
  while (ob) {
    while (m) {
      for (; s; s = s->next) {
        if (!(s->dsw[0] & DS_SITE)) continue;
        if (tableOf != m) {
          table.clear();
          table.push_back(nullptr);
          for (S_RE* r = m->firstRes; r; r = r->next)
            if (r->rety && r->rety->classIndex == 0) table.push_back(r);
          table[0] = table.size() > 1 ? table[1] : nullptr;
          tableOf = m;
        }
        *site = s;
        *mol = m;
        S_RE* residues[4] = {residueAt(table, s->from), residueAt(table, s->to), residueAt(table, s->pos3),
                             residueAt(table, s->pos4)};
        const char* text = siteLabel(s, residues);
        return strdup(text ? text : "");
      }
      m = m->next;
      s = m ? m->sites : nullptr;
    }
    ob = ob->next;
    m = ob ? ob->firstMol : nullptr;
    s = m ? m->sites : nullptr;
  }
  *site = nullptr;
  *mol = nullptr;
  return nullptr;
}

int wrPostscript(const char* file) {
  // The lists and the capture carry the markers; the flag is clear again
  // whatever happens after.
  noted.clear();
  vxPostScript = 1;
  compileLists(0xF7FFF, 0);
  if (sh && sh->ext)
    for (int i = 0; i < sh->ext->nGraphicStrings && i < 64; i++) mkStringList(i);
  vkRedraw(1);
  int count = 0;
  double m[16] = {0};
  float* b = gfRedraw(1, &count, m, 0);
  vxPostScript = 0;
  if (!b) {
    noted.clear();
    return 0;
  }
  const S_PSVIEW view = {wwWidth(), wwHeight(), LeftWindowWidth, vxHdwStereo};
  Sites sites;
  const S_PSLABELS hooks = {nextLabel, labelText, stringFont, &sites};
  const int ok = psWritePage(b, count, m, &view, file, &hooks);
  noted.clear();
  // A grown heap buffer is the window's; the scratch area goes with the
  // command.
  if (!isbfcm(b) && sh->ext && sh->ext->feedback == b) {
    std::free(b);
    sh->ext->feedback = nullptr;
    sh->ext->feedbackSize = 0;
  }
  return ok;
}
