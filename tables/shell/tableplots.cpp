// Plot descriptions of a table: the string-array header "plot" holds one
// text per plot, "name=<handle>;;<description>" when made with a handle.
// make plot stores, replaces or removes descriptions by handle; delete plot
// removes those of a handle or the whole header. Nothing here draws.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivregex.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/tableplots.h"
#include "tables/shell/vektable.h"

namespace tableplots {

const char kMakeSyntax[] =
    "Syntax: \n make plot <T> \"[x=R|I|S;][y=R|I|S;][color=C;][shape=C;][size=C;][labels=C;][style=s|C;] "
    "[;;<title,axes,tics>][;;..]\" [name=<s> [append]]\n"
    "   shape=Circle|DTriangle|Diamond|Cross|DiagCross|UTriangle|LTriangle|RTriangle|Pentagon|Hexagon\n"
    "   style=dots|connected|splines|bars|triangles\n"
    "   Example: make plot t \"x=A;y=B;color=C;rainbow=red/blue,0:1;style=bars;\"\n";
const char kDeleteSyntax[] = "Syntax: \n delete plot T [name=s_handle]\n";
const char kModule[] = "vknuplot";
const char kPlot[] = "plot";
const unsigned int kTableHasPlot = 0x4000;

// The plot header's descriptor index, -1 when the table has none.
int plotHeader(const S_VATB* t) {
  int h = columnIndexByName(t, kPlot, true, true, false);
  return h >= 0 && t->tbty[h] == WD_SARRAYCONST ? h : -1;
}

// The shell store index of a string array record; -1 outside the store.
int storeIndex(const S_VASTAY* a) {
  int index = -1;
  if (fnimna(a->name, &index) != WD_SARRAY || index < 0 || &sh->vastay[index] != a) return -1;
  return index;
}

// Removes the descriptions whose handle is handle (exact case).
void removePlots(S_VATB* t, const char* handle) {
  int h = plotHeader(t);
  if (h < 0) return;
  S_VASTAY* a = static_cast<S_VASTAY*>(t->tb[h]);
  std::vector<int> drop;
  for (int i = 0; a->pt && i < a->size; i++)
    if (a->pt[i] && VekTable::plotGetName(KivString(a->pt[i])) == KivString(handle)) drop.push_back(i);
  if (drop.empty()) return;
  int index = storeIndex(a);
  if (index >= 0) {
    dtSarrayElements(index, static_cast<int>(drop.size()), drop.data());
    return;
  }
  // A result-buffer table's texts are scratch; a free-standing one owns its.
  bool owned = !VekTable(t).isInBuffer();
  int kept = 0;
  for (int i = 0, k = 0; i < a->size; i++) {
    if (k < static_cast<int>(drop.size()) && drop[static_cast<size_t>(k)] == i) {
      if (owned && a->pt[i] != sh->emptyText) std::free(a->pt[i]);
      k++;
    } else {
      a->pt[kept++] = a->pt[i];
    }
  }
  a->size = kept;
  a->flags |= VA_MODIFIED;
}

// The plot header, made as the table's last descriptor when missing; null
// after the message.
S_VASTAY* demandPlotHeader(S_VATB* t) {
  int h = plotHeader(t);
  if (h >= 0) return static_cast<S_VASTAY*>(t->tb[h]);
  bool kept = false;
  void* made = addNewHeader(t, WD_SARRAY, KivString(kPlot), -1, &kept);
  if (made && !kept) {
    // Another header holds the name: the renamed one goes again.
    VekTable table(t);
    table.deleteDesc(table.descIndex(static_cast<S_VAANY*>(made)), 1);
    made = nullptr;
  }
  if (!made) wrer("[3952] unable to create sarray %s.plot", t->name);
  return static_cast<S_VASTAY*>(made);
}

// Appends the description to the plot header; 0 after the message.
int appendPlot(S_VATB* t, const char* description) {
  S_VASTAY* a = demandPlotHeader(t);
  if (!a) return 0;
  char* text = nullptr;
  if (VekTable(t).isInBuffer()) {
    char** grown = static_cast<char**>(banew(sizeof(char*) * static_cast<size_t>(a->size + 1)));
    text = bstrdup(description);
    if (!grown || !text) return wrer("[3952] unable to create sarray %s.plot", t->name);
    if (a->pt && a->size > 0) std::memcpy(grown, a->pt, sizeof(char*) * static_cast<size_t>(a->size));
    a->pt = grown;
  } else {
    void* grown = vkRenew(a->pt, sizeof(char*), a->size + 1, "plot->pt", "char *", kModule, __LINE__);
    if (!grown) return 0;
    a->pt = static_cast<char**>(grown);
    text = msncpy(description, -1);
    if (!text) return 0;
  }
  a->pt[a->size++] = text;
  a->flags |= VA_MODIFIED;
  t->flags |= kTableHasPlot;
  return 1;
}

}  // namespace tableplots

KivString VekTable::plotGetName(const KivString& description) {
  static KivRegex pattern(KivString("name\\s*=\\s*([\\w_-]+)"), 0);
  if (description.isNull()) return KivString();
  int start = -1, length = -1, wholeStart = -1, wholeLength = -1, error = 0;
  if (!pattern.match(description.c_str(), start, length, wholeStart, wholeLength, error,
                     description.length(), 1) ||
      start < 0)
    return KivString();
  return KivString(description.c_str() + start, length);
}

int vkMakePlot() {
  S_VATB* t = gecmtb(nullptr);
  if (!t) return wrer(" [3911] table required. %s", tableplots::kMakeSyntax);
  bool clear = gecmop(cm_clear) != 0;
  const char* output = geopst(cm_output);
  const char* handle = geopst(cm_name);
  bool append = gecmop(cm_append) != 0;
  const char* description = gecmst(nullptr);
  if (!clear && !description) return wrer(" [3951] plot description required. %s", tableplots::kMakeSyntax);
  if (output) return 1;
  if (!handle) {
    if (clear) return wrer(" handle required for removing plots. %s", tableplots::kMakeSyntax);
    return tableplots::appendPlot(t, description);
  }
  if (!append || clear) tableplots::removePlots(t, handle);
  if (clear) return 1;
  std::string named = std::string("name=") + handle + ";;" + description;
  return tableplots::appendPlot(t, named.c_str());
}

int vkDeletePlot() {
  S_VATB* t = gecmtb(nullptr);
  if (!t) return wrer(" [3911] table required. %s", tableplots::kDeleteSyntax);
  const char* handle = geopst(cm_name);
  int h = tableplots::plotHeader(t);
  if (h < 0) return 1;
  if (handle) tableplots::removePlots(t, handle);
  else VekTable(t).deleteDesc(h, 1);
  return 1;
}
