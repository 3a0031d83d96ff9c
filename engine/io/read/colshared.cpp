// Shared pieces of the column and database readers: numbers read as the C
// library reads them, the kinds they give, free array names and the
// arrays made from a reader's cells.
#include "engine/io/read/colshared.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// Ends at 1e22, the last power of ten a double holds exactly: 5^22 is below 2^53, 5^23 is not.
const double kColExact10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double colNumberSlow(const char* text, const char** end, char* kind) {
  char* e = nullptr;
  double v = std::strtod(text, &e);
  *end = e;
  if (kind) *kind = colNumberKind(text, e, v);
  return v;
}

char colNumberKind(const char* text, const char* end, double value) {
  // The spelling is tested before the value, so "5.0" and "1e3" are real although both are whole
  // numbers.
  for (const char* p = text; p < end; p++)
    if (*p == '.' || *p == 'e' || *p == 'E') return 'r';
  // inf, nan and numbers beyond the integers would be lost when truncated.
  if (!(value >= INT_MIN && value <= INT_MAX)) return 'r';
  return 'i';
}

int colFreeName(std::string* name, char kind, const char* const tooMany[3]) {
  int type = fnimna(name->c_str(), nullptr);
  // An unknown name returns before the stem is shortened, so a free "rarray" keeps its full name.
  if (type == WD_UNKNOWN) return 1;
  std::string stem = *name;
  if (kind == 'r' && stem == "rarray") stem = "R";
  else if (kind == 's' && stem == "sarray") stem = "S";
  else if (kind == 'i' && stem == "iarray") stem = "I";
  // Each number is appended to the stem, not to the last try: with x and x1 known, x becomes x2.
  for (int n = 1; n <= 1000; n++) {
    std::string tried = stem + std::to_string(n);
    if (fnimna(tried.c_str(), nullptr) == WD_UNKNOWN) {
      *name = tried;
      return 1;
    }
  }
  return wrer("%s", tooMany[kind == 'r' ? 0 : kind == 's' ? 1 : 2]);
}

int colMakeArray(const std::string& name, char kind, const U_COLCELL* cells, int rows,
                 unsigned char* spec, char* (*text)(const char*, const void*), const void* context,
                 const char* noMemory) {
  // Released before anything can fail, so only the real branch has to free spec on its error
  // returns.
  if (kind != 'r') std::free(spec);
  int index = -1;
  // At least one element is allocated, so with zero rows a null pointer still means that memory
  // ran out.
  int n = rows > 0 ? rows : 1;
  if (kind == 'r') {
    if (!mkshva(name.c_str(), WD_RARRAY, &index)) return std::free(spec), 0;
    S_VADBAY* a = &sh->vadbay[index];
    double* pt = NNEW0(double, n);
    if (!pt) return std::free(spec), 0;
    for (int r = 0; r < rows; r++) pt[r] = cells[r].x;
    // The old buffers go only once the new one is filled; a failed allocation above leaves them in
    // place.
    std::free(a->pt);
    std::free(a->spec);
    a->pt = pt;
    a->spec = spec;
    a->size = rows;
    return 1;
  }
  if (kind == 'i') {
    if (!mkshva(name.c_str(), WD_IARRAY, &index)) return 0;
    S_VAIIAY* a = &sh->vaiiay[index];
    int* pt = NNEW0(int, n);
    if (!pt) return 0;
    // The cast is defined only for values in int range, which colNumberKind requires before it
    // answers 'i'.
    for (int r = 0; r < rows; r++) pt[r] = static_cast<int>(cells[r].x);
    std::free(a->pt);
    a->pt = pt;
    a->size = rows;
    return 1;
  }
  if (!mkshva(name.c_str(), WD_SARRAY, &index)) return 0;
  S_VASTAY* a = &sh->vastay[index];
  freeSarray(a);
  a->pt = NNEW0(char*, n);
  if (!a->pt) return 0;
  for (int r = 0; r < rows; r++) {
    if (!(a->pt[r] = text(cells[r].s, context))) return wrer(noMemory, NOMORE_MESSAGE[0]);
    // The size follows each stored string, so when the copy for row 2 fails, it counts just the
    // two filled entries.
    a->size = r + 1;
  }
  return 1;
}
