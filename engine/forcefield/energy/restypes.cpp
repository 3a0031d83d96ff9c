// The residue-type reader. The built-in library and the user libraries are
// joined into one text; each "nare " line fills the next record of the
// chain, which grows by blocks when it runs out.
#include "engine/forcefield/energy/restypes.h"

#include <unistd.h>  // for access

#include <algorithm>
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/objects/build/reslib.h"   // appendGeneratedEntries
#include "engine/objects/model/objtree.h"  // reso_
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace restypes {

// The libraries to read: the first stands for the built-in text.
std::vector<std::string> libraryList(unsigned long long flags) {
  std::vector<std::string> list;
  if (!(flags & FF_SIMPLE))
    if (const char* one = geopst(cm_library)) return {one};
  int type = 0;
  const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue("LIBRARY.res", &type));
  if (a && type == WD_SARRAY)
    for (int i = 0; i < a->size; i++) list.push_back(a->pt[i] ? a->pt[i] : "");
  return list;
}

// Appends the user libraries to the buffer; a missing one is skipped
// (with a warning when warn is set).
void appendUserLibraries(const std::vector<std::string>& list, bool warn) {
  for (size_t i = 1; i < list.size(); i++) {
    std::string path = adfiex(s_lib1(list[i].c_str()), ".res");
    if (access(path.c_str(), R_OK) != 0) {
      if (warn && settingOn("l_warn")) wrwarn(" Warning> [260] user-library \"%s\" not found\n", path.c_str());
      continue;
    }
    if (!pageMayRead(path.c_str())) continue;
    bmappend(path.c_str());
  }
}

int classOf(const char* word) {
  for (int k = 0; k < 14; k++)
    if (!std::strcmp(reso_[k], word)) return k;
  return -1;
}

// The record after t, adding a block when the chain ends at t.
S_RETY* nextRecord(S_RETY* t) {
  if (t->next) return t->next;
  int n = sh->MnResidueTypes > 1 ? sh->MnResidueTypes : 2;
  S_RETY** blocks = NREALLOC(sh->retyBlocks, S_RETY*, sh->nretyBlocks + 1);
  if (!blocks) return nullptr;
  S_RETY* block = NNEW0(S_RETY, n);
  if (!block) return nullptr;
  sh->retyBlocks[sh->nretyBlocks++] = block;
  for (int i = 0; i + 1 < n; i++) block[i].next = &block[i + 1];
  if (!mkUNKrety(&block[n - 1])) return nullptr;
  t->next = block;
  wrou(" INFO> Too many residue types. Additonal %d residue types allocated\n", n);
  return block;
}

// One "nare " line into t; 0 when it does not scan, -1 for an unknown class.
// bug: the debug listing is on (looked up once per text, not per line).
int nareRecord(const char* line, S_RETY* t, char* badClass, bool bug) {
  char name[64] = "", code[64] = "", cls[64] = "";
  float v1 = 0, v2 = 0;
  int used = 0;
  if (ffScan(line + 5, "%63s%63s%63s%f%f%n", name, code, cls, &v1, &v2, &used) < 5) return 0;
  int k = classOf(cls);
  if (k < 0) {
    std::snprintf(badClass, 64, "%s", cls);
    return -1;
  }
  const char* rest = line + 5 + used;
  while (*rest == ' ' || *rest == '\t') rest++;
  char* description = msncpy(rest, -1);
  if (!description) return 0;
  free(t->description);
  t->description = description;
  // At most four characters, as "%.4s" writes them (without a formatter
  // call per record).
  size_t n = 0;
  while (n < 4 && n + 1 < sizeof t->name && name[n]) n++;
  std::memcpy(t->name, name, n);
  t->name[n] = 0;
  t->code = code[0];
  t->classIndex = k;
  t->referenceArea = v1;
  t->value2 = v2 / 1000;
  if (bug)
    wrou("rety>  %-4s  %c  %-8s %5.0f %5.1f  %s\n", t->name, t->code, cls, v1, t->value2, description);
  return 1;
}

// Each type whose name comes again later is reported once, with the first
// later record of that name, in the order of the chain. Positions sorted
// by name (ties by position) put a record's first later namesake next to
// it: the built-in library alone has over a thousand types, too many to
// compare pairwise at every start.
void warnDuplicates(int count) {
  if (!settingOn("l_warn")) return;
  std::vector<const char*> names(1, nullptr);  // by position, from 1
  int i = 1;
  for (S_RETY* a = sh->retys; a && i <= count; a = a->next, i++) names.push_back(a->name);
  int n = static_cast<int>(names.size()) - 1;
  std::vector<int> order(static_cast<size_t>(n));
  for (int k = 0; k < n; k++) order[k] = k + 1;
  std::sort(order.begin(), order.end(), [&names](int x, int y) {
    int c = std::strcmp(names[x], names[y]);
    return c ? c < 0 : x < y;
  });
  std::vector<int> later(names.size(), 0);
  for (int k = 0; k + 1 < n; k++)
    if (!std::strcmp(names[order[k]], names[order[k + 1]])) later[order[k]] = order[k + 1];
  for (int k = 1; k <= n; k++)
    if (later[k]) wrwarn(" Warning> [261] residue type %s is defined more than once: #%d, #%d\n", names[k], k, later[k]);
}

// Ends the chain after the last record read (prev, null for none), so that
// a read that stopped early still leaves a chain that walkers can end.
int endChain(S_RETY* prev, int count) {
  S_RETY* end = prev ? nextRecord(prev) : sh->retys;
  sh->nretys = count;
  return end && mkUNKrety(end);
}

}  // namespace restypes

int rd_rety(int report, unsigned long long flags) {
  using namespace restypes;
  std::vector<std::string> list = libraryList(flags);
  if (list.empty()) return wrer("[2332] empty list of libraries");
  if (!sh->retys) return 0;
  if (!ffOpenText(parText(PT_VEKRES), parTextLabel(PT_VEKRES))) return 0;
  appendUserLibraries(list, true);
  int lineNo = 0, count = 0;
  S_RETY* t = sh->retys;
  S_RETY* prev = nullptr;
  const bool bug = settingOn("l_bug");
  for (char* line; (line = ffLine(&lineNo));) {
    if (!ffRecord(line, "nare ")) continue;
    if (count > 0 && !(t = nextRecord(prev))) return endChain(prev, count), ffClose(1, nullptr);
    int offset = static_cast<int>(line - sh->gbfibf);
    if (prev) prev->length = offset - prev->entry;
    t->entry = offset;
    t->length = 0;
    char badClass[64];
    int r = nareRecord(line, t, badClass, bug);
    if (r <= 0) {
      endChain(prev, count);
      if (r < 0) {
        wrer("[2334] unknown residue type %s", badClass);
        return ffClose(1, nullptr);
      }
      return ffClose(1, "[3533] while reading residue type #%d from line %d of file %s", count + 1, lineNo,
                     ffLabel());
    }
    prev = t;
    count++;
  }
  // The record after the last one read ends the chain.
  if (!endChain(prev, count)) return ffClose(1, nullptr);
  warnDuplicates(count);
  if (!report) return ffClose(0, nullptr);
  return ffClose(0, " Info> %4d residue type%s read from %s", count, count == 1 ? "" : "s", ffLabel());
}

int ffOpenResidueLibraries() {
  using namespace restypes;
  std::vector<std::string> list = libraryList(FF_SIMPLE);
  if (!ffOpenText(parText(PT_VEKRES), parTextLabel(PT_VEKRES))) return 0;
  appendUserLibraries(list, false);
  // The entries written from atoms follow, so that their types find them
  // in every text opened again.
  if (!appendGeneratedEntries()) return ffClose(1, nullptr);
  return 1;
}

void freeResidueTypeBlocks() {
  for (int b = 0; b < sh->nretyBlocks; b++) {
    int n = sh->MnResidueTypes > 1 ? sh->MnResidueTypes : 2;
    for (int i = 0; i < n; i++) free(sh->retyBlocks[b][i].description);
    free(sh->retyBlocks[b]);
  }
  free(sh->retyBlocks);
  sh->retyBlocks = nullptr;
  sh->nretyBlocks = 0;
}
