// The reader of potential-of-mean-force files. The file sizes the table
// (T types squared, n points each), so the size is computed in 64 bits and
// bounded before anything is allocated.
#include "engine/forcefield/energy/pmf.h"

#include <cstdio>
#include <cstdlib>  // for free, strtod
#include <cstring>
#include <string>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/objects/model/objtree.h"  // S_ATCD_
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace pmf {

// The parse state of one file.
struct S_PMFREAD {
  int highest = -1;  // highest PMF type named
  int sawTypes = 0;  // a "pmft" line came
  int points = 0;    // n of the "pmfh" line
  int types = 0;     // T, once the table exists
};

int typeLine(const char* line, S_PMFREAD* r) {
  int code = -1;
  short type = 0;
  if (ffScan(line + 5, "%d%hd", &code, &type) != 2) return 0;
  if (code < 0 || code >= sh->natcd || code >= VK_ATOM_CODES || type < 0 || !sh->atomCodes) return 0;
  sh->atomCodes[code].pmfType = type;
  if (type > r->highest) r->highest = type;
  r->sawTypes = 1;
  if (settingOn("l_bug")) wrou("pmft> %3d %3d \n", code, type);
  return 1;
}

// Creates the zeroed table of T x T rows of n floats behind their T x T
// pointers; 0 after the error (closing the buffer).
int makeTable(S_PMFREAD* r, int lineNo) {
  if (!r->sawTypes) return ffClose(1, "[3561] missing pmft section in %s", ffLabel());
  if (r->points == 0) return ffClose(1, "[3562] missing pmfh section in %s", ffLabel());
  if (r->points < 0) return ffClose(1, "[3566] in PMF line %d, File %s", lineNo, ffLabel());
  long long t = r->highest + 1;
  long long cells = t * t;
  long long bytes = cells * static_cast<long long>(sizeof(float*)) +
                    cells * r->points * static_cast<long long>(sizeof(float));
  if (bytes > PMF_MAX_BYTES)
    return ffClose(1, "[3564] PMF table of %lld types and %d points needs %lld bytes, more than %lld MB: %s",
                   t, r->points, bytes, PMF_MAX_BYTES >> 20, ffLabel());
  char* block = NNEW0(char, bytes);
  if (!block) return ffClose(1, nullptr);
  float** rows = reinterpret_cast<float**>(block);
  float* values = reinterpret_cast<float*>(block + cells * static_cast<long long>(sizeof(float*)));
  for (long long k = 0; k < cells; k++) rows[k] = values + k * r->points;
  sh->pmf = rows;
  r->types = static_cast<int>(t);
  sh->npmfty = r->types;
  sh->npmfpt = r->points - 1;
  return 1;
}

// The profile of one "pmf" line; 0 after the error.
int profileLine(char* line, int lineNo, S_PMFREAD* r) {
  if (!sh->pmf && !makeTable(r, lineNo)) return 0;
  int i = -1, j = -1;
  if (ffScan(line + 4, "%d%d", &i, &j) != 2 || i < 0 || j < 0 || i >= r->types || j >= r->types)
    return ffClose(1, "[3563] while reading line %d from %s", lineNo, ffLabel());
  // The values start at the third word.
  char* p = line + 4;
  for (int w = 0; w < 2; w++) {
    while (*p == ' ' || *p == '\t') p++;
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  float* row = sh->pmf[i + static_cast<long long>(r->types) * j];
  int got = 0;
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) break;
    char* end = nullptr;
    double v = ffStrtod(p, &end);
    if (end == p) return ffClose(1, "[3565] in PMF line %d, File %s", lineNo, ffLabel());
    if (got >= r->points) return ffClose(1, "[3566] in PMF line %d, File %s", lineNo, ffLabel());
    row[got++] = static_cast<float>(v);
    p = end;
  }
  if (got < r->points) return ffClose(1, "[3567] in PMF line %d, File %s", lineNo, ffLabel());
  return 1;
}

}  // namespace pmf

void freePmf() {
  free(sh->pmf);
  sh->pmf = nullptr;
  sh->npmfty = 0;
  sh->npmfpt = 0;
}

int rd_pmf(const char* name) {
  using namespace pmf;
  std::string path = name && *name ? name : s_lib1(ffString("LIBRARY.pmf", "vek"));
  path = adfiex(path.c_str(), ".pmf");
  freePmf();
  for (int k = 0; sh->atomCodes && k < VK_ATOM_CODES; k++) sh->atomCodes[k].pmfType = 0;
  if (!ffOpenFile(path.c_str())) return 0;
  S_PMFREAD r;
  int lineNo = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "pmft ")) {
      if (!typeLine(line, &r)) return ffClose(1, "[3559] while reading line %d from %s", lineNo, ffLabel());
    } else if (ffRecord(line, "pmfh ")) {
      // The rows are sized by the first header: a later one cannot resize them.
      if (sh->pmf || ffScan(line + 5, "%lf%lf%d", &sh->pmfd0, &sh->pmfdd, &r.points) != 3)
        return ffClose(1, "[3560] while reading line %d from %s", lineNo, ffLabel());
    } else if (ffRecord(line, "pmf ")) {
      if (!profileLine(line, lineNo, &r)) return 0;
    }
  }
  return ffClose(0, " Info> %4d PMF types read from %s", r.types - 1, ffLabel());
}
