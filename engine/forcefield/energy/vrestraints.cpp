// The variable-restraint file reader. Pass 1 counts the "va " lines of
// each "rs" line, so that every restraint gets its variable array at once.
#include "engine/forcefield/energy/vrestraints.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/objects/model/objlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace vrestraints {

const double kDegree = M_PI / 180;

// The list has no stored length: it ends at the first entry whose on is null.
int count(S_RS* rs) {
  int n = 0;
  while (rs && rs[n].on) n++;
  return n;
}

int fail(S_OB* ob, int lineNo) {
  freeVariableRestraints(ob);
  return ffClose(1, "[3601] while reading restraint from line %d, file %s", lineNo, ffLabel());
}

int restraintLine(const char* line, S_RS* r) {
  double w;
  // "rs" alone: the kind letter and the fields after it are missing.
  if (!line[2]) return 0;
  // The fields begin after "rs" and the kind letter, which is tested further down.
  if (ffScan(line + 3, "%31s%lf%lf%lf", r->name, &r->e, &w, &r->prob) != 4) return 0;
  if (r->prob < 0) return wrer("[2375]  bad probability in vrestraint :\n%s", line);
  r->kind = line[2] == 'e' ? 0 : line[2] == 'r' ? 2 : 1;
  r->w2 = w * w;
  // A width of 1 would divide by zero below.
  if (r->w2 == 1) return 0;
  // Both factors depend only on the line and are worked out once. A width of 0.5 gives w2 = 0.25,
  // q = -0.125 and r = 2e / 0.421875, about 4.74e.
  r->q = (3 * r->w2 - 1) / 2;
  r->r = 2 * r->e / std::pow(1 - r->w2, 3);
  return 1;
}

int variableLine(const char* line, int lineNo, S_ON* v) {
  char mol[64], name[64];
  int number = 0;
  char ins = ' ';
  double centre, width;
  // The character right after the number is read as the insertion code, so "12A" gives A, and a
  // number followed by a space gives a blank. A tab is turned into that same blank.
  if (ffScan(line + 3, "%63s%d%c%63s%lf%lf", mol, &number, &ins, name, &centre, &width) != 6) return 0;
  if (ins == '\t') ins = ' ';
  int kind = -1;
  S_AT* a = fnVar(mol, number, ins, name, &kind);
  if (!a) return wrer("[2376] nonexistent or ambiguous variable %s in line %d of file %s", name, lineNo, ffLabel());
  // Refused because inv2 divides by the square of the width.
  if (width == 0) return 0;
  v->atom = a;
  v->kind = kind;
  // Kind 2 keeps its units; the others go from degrees to radians. inv2 is taken after this, so 30
  // degrees gives 1 / 0.5236^2, about 3.65.
  v->centre = kind == 2 ? centre : centre * kDegree;
  v->width = kind == 2 ? width : width * kDegree;
  v->inv2 = 1 / (v->width * v->width);
  return 1;
}

}  // namespace vrestraints

void freeVariableRestraints(S_OB* ob) {
  for (S_RS* r = ob->rs; r && r->on; r++) free(r->on);
  free(ob->rs);
  ob->rs = nullptr;
}

int rd_rs(const char* file, int only) {
  using namespace vrestraints;
  S_OB* ob = sh->cuob;
  if (!ob || ob->type != 0) return 0;
  std::string path = adfiex(file && *file ? file : ob->name, ".rs");
  if (!ffOpenFile(path.c_str())) return 0;
  std::vector<int> vars;
  int lineNo = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    // A "va " line ahead of the first "rs" is not counted here, and pass 2 rejects it.
    if (ffRecord(line, "rs")) vars.push_back(0);
    else if (ffRecord(line, "va ") && !vars.empty()) vars.back()++;
  }
  // Done only once the file is open, so a missing file leaves the object's restraints alone.
  if (only) freeVariableRestraints(ob);
  int before = count(ob->rs);
  // One more for the end entry: 2 present and 3 read need 6.
  int total = before + static_cast<int>(vars.size()) + 1;
  S_RS* grown = static_cast<S_RS*>(vkRenew(ob->rs, sizeof(S_RS), total, "sh->cuob->rs", "S_RS", __FILE__, __LINE__));
  if (!grown) return ffClose(1, nullptr);
  ob->rs = grown;
  // The null on of these entries lets count and freeVariableRestraints stop in the right place
  // even when reading breaks off halfway.
  std::memset(grown + before, 0, sizeof(S_RS) * (vars.size() + 1));
  brewind();
  lineNo = 0;
  int k = -1, v = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "rs")) {
      S_RS* r = &ob->rs[before + ++k];
      // The extra zeroed entry follows the last variable.
      S_ON* on = static_cast<S_ON*>(vkNNew0(sizeof(S_ON), vars[k] + 1, "S_ON", __FILE__, __LINE__));
      if (!on) return fail(ob, lineNo);
      // Stored before the line is parsed, so that fail can reach the array and free it.
      r->on = on;
      v = 0;
      if (!restraintLine(line, r)) return fail(ob, lineNo);
    } else if (ffRecord(line, "va ")) {
      if (k < 0 || v >= vars[k] || !variableLine(line, lineNo, &ob->rs[before + k].on[v++])) return fail(ob, lineNo);
    }
  }
  int added = k + 1;
  return ffClose(0, " Info> %4d multidimensional variable restraint%s read from %s", added, added == 1 ? "" : "s",
                 ffLabel());
}
