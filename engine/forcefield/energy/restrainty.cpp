// The reader of the distance-restraint types and the lookup of a numbered
// type by its values.
#include "engine/forcefield/energy/restrainty.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>
#include <string>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/forcefield_services.h"  // sscntyna_
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/restraints.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace restrainty {

const double kSame = 2.220446049250313e-15;
const char kBadLine[] = "[3602] while reading dist.restraint types: line %d, file  %s";

// Index of the special type named at the start of line (its whole name
// followed by a blank), or -1.
int specialIndex(const char* line) {
  for (int k = 0; k < FF_BRIDGE_TYPES; k++) {
    size_t n = std::strlen(sscntyna_[k]);
    if (std::strncmp(line, sscntyna_[k], n) == 0 && line[n] == ' ') return k;
  }
  return -1;
}

int isSpecialLine(const char* line) {
  return line[0] == 's' && (line[1] == 'c' || line[1] == 'h' || line[1] == 's');
}

// Bounds below 0.01 are raised to it; a global upper bound of 0 stays 0.
void raiseBounds(S_CNTY* t) {
  if (t->lo < 0.01) t->lo = 0.01;
  if (t->up < 0.01 && !(t->kind == CN_GLOBAL && t->up == 0)) t->up = 0.01;
}

// A "global " or "local " record into its numbered type; 0 when it does not
// scan.
int numberedRecord(const char* line, int global) {
  int t = -1;
  double v[5];
  int n = global ? ffScan(line + 7, "%d%lf%lf%lf%lf", &t, &v[0], &v[1], &v[2], &v[3])
                 : ffScan(line + 6, "%d%lf%lf%lf%lf%lf", &t, &v[0], &v[1], &v[2], &v[3],
                               &v[4]);
  if (t < 0 || t >= sh->ncnty) return 0;
  double target = (v[1] + v[2]) / 2;
  double sharp = 0;
  if (global) {
    if (n < 4) return 0;
    if (n == 5) target = v[3];
  } else {
    if (n < 5) return 0;
    if (n == 6) {
      target = v[3];
      sharp = v[4];
    } else {
      sharp = v[3];
    }
  }
  S_CNTY* r = &sh->cnty[t];
  r->name = nullptr;
  r->w = v[0];
  r->lo = v[1];
  r->up = v[2];
  r->sharp = sharp;
  r->target2 = target * target;
  r->kind = global ? CN_GLOBAL : CN_LOCAL;
  r->defined = 1;
  raiseBounds(r);
  return 1;
}

// A special record; its numbers follow the name. 0 when they do not scan;
// an unknown name is skipped with a warning (*known 0).
int specialRecord(const char* line, int lineNo, int* known) {
  int k = specialIndex(line);
  *known = k >= 0;
  if (k < 0) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [265] skipped unrecognized ss/peptide drestraint type: line %d, file  %s:\n\t%s\n",
             lineNo, ffLabel(), line);
    return 1;
  }
  double v[4];
  int n = ffScan(line + std::strlen(sscntyna_[k]), "%lf%lf%lf%lf", &v[0], &v[1], &v[2], &v[3]);
  if (n < 3 || (k < 4 && n < 4)) return 0;
  S_CNTY* r = &sh->sscnty[k];
  r->w = v[0];
  r->lo = v[1];
  r->up = v[2];
  r->sharp = n == 4 ? v[3] : 0;
  r->target2 = (v[1] + v[2]) * (v[1] + v[2]) / 4;
  r->kind = n == 4 ? CN_SPECIAL_SHARP : CN_SPECIAL;
  r->defined = 1;
  return 1;
}

int makeSpecialTable() {
  if (sh->sscnty) return 1;
  if (!(sh->sscnty = NNEW0(S_CNTY, FF_BRIDGE_TYPES))) return 0;
  for (int k = 0; k < FF_BRIDGE_TYPES; k++) sh->sscnty[k].name = sscntyna_[k];
  return 1;
}

// Pass 1: the highest type number, or -2 after a bad line (reported).
int highestType(int oldCount) {
  int lineNo = 0, highest = -1;
  std::string redefined;
  for (char* line; (line = ffLine(&lineNo));) {
    int global = ffRecord(line, "global ");
    if (!global && !ffRecord(line, "local ")) continue;
    int t = -1;
    if (ffScan(line + (global ? 7 : 6), "%d", &t) != 1 || t < 0) {
      ffClose(1, kBadLine, lineNo, ffLabel());
      return -2;
    }
    if (t > highest) highest = t;
    if (t < oldCount && sh->cnty && sh->cnty[t].defined) redefined += " " + std::to_string(t);
  }
  if (!redefined.empty() && sh->firstObject && settingOn("l_warn"))
    wrwarn(" Warning> redefining dist.restraint types:%s\n", redefined.c_str());
  return highest;
}

// Makes room for count numbered types: a fresh table with only, else the
// table grown with the new records undefined.
int sizeTable(int count, int only) {
  if (only) {
    S_CNTY* fresh = NNEW0(S_CNTY, count);
    if (!fresh) return 0;
    deleteRestraints(nullptr);
    free(sh->cnty);
    sh->cnty = fresh;
    sh->ncnty = count;
    return 1;
  }
  if (count <= sh->ncnty && sh->cnty) return 1;
  return realloc_cnli(count - (sh->cnty ? sh->ncnty : 0));
}

}  // namespace restrainty

int rd_cnty(const char* name, unsigned long long flags) {
  using namespace restrainty;
  (void)name;
  ffLibName("LIBRARY.cnt");
  if (!makeSpecialTable()) return 0;
  int only = (flags & FF_ONLY) != 0;
  int oldCount = only ? 1 : sh->ncnty;
  if (!ffOpenText(parText(PT_VEKCNT), parTextLabel(PT_VEKCNT))) return 0;
  int highest = highestType(oldCount);
  if (highest == -2) return 0;
  int count = highest + 1 > oldCount ? highest + 1 : oldCount;
  if (!sizeTable(count, only)) return ffClose(1, nullptr);
  brewind();
  int lineNo = 0, records = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    int global = ffRecord(line, "global ");
    int ok = 1, known = 1;
    if (global || ffRecord(line, "local "))
      ok = numberedRecord(line, global);
    else if (isSpecialLine(line))
      ok = specialRecord(line, lineNo, &known);
    else
      continue;
    if (!ok) return ffClose(1, kBadLine, lineNo, ffLabel());
    records += known;
  }
  // The global forms of the first four special types.
  for (int k = 0; k < 4; k++) {
    S_CNTY* g = &sh->sscnty[k + 4];
    const S_CNTY* s = &sh->sscnty[k];
    g->w = s->w;
    g->lo = s->lo;
    g->up = s->up;
    g->defined = s->defined;
    g->kind = CN_SPECIAL;
  }
  return ffClose(0, " Info> %4d distance restraint types (last #%d) loaded from %s", records, highest,
                 ffLabel());
}

S_CNTY* fncnty(const S_CNTY* t) {
  using restrainty::kSame;
  for (int i = 0; sh->cnty && i < sh->ncnty; i++) {
    S_CNTY* c = &sh->cnty[i];
    if (!c->defined || c->kind != t->kind) continue;
    if (std::fabs(c->w - t->w) <= kSame && std::fabs(c->lo - t->lo) <= kSame &&
        std::fabs(c->up - t->up) <= kSame && std::fabs(c->sharp - t->sharp) <= kSame &&
        std::fabs(c->target2 - t->target2) <= kSame)
      return c;
  }
  return nullptr;
}

void freeRestraintTypes() {
  free(sh->cnty);
  sh->cnty = nullptr;
  sh->ncnty = 0;
  free(sh->sscnty);
  sh->sscnty = nullptr;
}
