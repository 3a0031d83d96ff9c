// Map and structure-factor files. wrMap collects the maps to write (the
// given one, the command's map words, or every map), names a file for each
// and writes the binary image of recmap.cpp or the X-PLOR map text;
// wrFactor collects a table's arrays and writes one reflection line per
// row. Files open through efopen, which asks before overwriting and keeps
// page input to its own places.
#include "engine/projectfile/mapfiles.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/projectfile/outfile.h"  // wrmowd
#include "engine/projectfile/recmap.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"       // ic2name
#include "engine/shell/interp/nametable.h"   // settingOn
#include "engine/shell/interp/scratch.h"     // isbfcm
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"     // efopen

namespace mapfiles {

using recmap::word;

// The labels: ten of 80 characters from header byte 224, blank-padded,
// so they need not end with a NUL.
const int kLabelsAt = 224, kLabelBytes = 800;
// X-PLOR writes an axis number a (1 = X) as the character 87 + a.
const int kAxisLetterBase = 87;
const int kValuesPerLine = 6;
// The missing values of structure-factor columns.
const int kMissingInteger = -999;
const double kMissingReal = -999.0;
// Reflection names are cut to this many characters.
const int kFactorNameMax = 9;

int hword(const unsigned char* h, int w) { return static_cast<int32_t>(word(h, w)); }

float hfloat(const unsigned char* h, int w) {
  float f;
  std::memcpy(&f, h + 4 * (w - 1), 4);
  return f;
}

// name completed with ext unless it has an extension of its own; empty
// when it cannot be split.
std::string completed(const char* name, const char* ext) {
  if (!finadiv(name, &sh->fina)) return std::string();
  return finacat(&sh->fina, nullptr, ext);
}

// A map's default file name: its name without "m_", or "map" for a
// nameless temporary of the scratch buffer.
std::string defaultMapName(const S_VAMP* m) {
  if (isbfcm(m) || !m->name[0]) return "map";
  return std::strncmp(m->name, "m_", 2) ? m->name : m->name + 2;
}

// Writes one map to its file; an unopened file is only reported by efopen.
void writeOne(S_VAMP* m, int text) {
  std::string name = defaultMapName(m);
  std::string path = completed(gecmst(name.c_str()), ".map");
  if (path.empty()) return;
  FILE* f = efopen(path.c_str(), "wb");
  if (!f) return;
  if (text) {
    wrXplorMap(f, m);
  } else {
    std::fflush(f);
    wrBinaryMap(fileno(f), m);
  }
  std::fclose(f);
  if (settingOn("l_info")) wrou(" Info> 1 map %s %s\n", wrmowd("wb"), path.c_str());
}

// The next map word of the command, taken; null when none is left.
S_VAMP* nextMapWord() {
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  return w ? static_cast<S_VAMP*>(w->value) : nullptr;
}

bool hasMapWord() { return fncmar(WD_MAPCONST, 0) || fncmar(WD_MAP, 0); }

}  // namespace mapfiles

void wrXplorMap(FILE* f, const S_VAMP* m) {
  using namespace mapfiles;
  unsigned char blank[MAP_HEADER] = {};
  const unsigned char* h = m->fi && m->bytes >= MAP_HEADER ? static_cast<const unsigned char*>(m->fi) : blank;
  // The title: the label bytes up to a NUL, never past the last label.
  const char* labels = reinterpret_cast<const char*>(h + kLabelsAt);
  const void* nul = std::memchr(labels, 0, kLabelBytes);
  int n = nul ? static_cast<int>(static_cast<const char*>(nul) - labels) : kLabelBytes;
  int lines = 1;
  for (int i = 0; i < n; i++) lines += labels[i] == '\n';
  std::fprintf(f, "\n%8d\n%.*s\n", lines, n, labels);
  int nc = hword(h, 1), nr = hword(h, 2), ns = hword(h, 3);
  int c0 = hword(h, 5), r0 = hword(h, 6), s0 = hword(h, 7);
  // The section axis comes first: the engine's own map reader relies on it.
  std::fprintf(f, "%8d%8d%8d%8d%8d%8d%8d%8d%8d\n", hword(h, 10), s0, s0 + ns - 1, hword(h, 9), r0, r0 + nr - 1,
               hword(h, 8), c0, c0 + nc - 1);
  double cell[6];
  for (int w = 11; w <= 16; w++) cell[w - 11] = hfloat(h, w) * (w >= 14 ? recmap::kToDegrees : 1.0);
  std::fprintf(f, "%12.5E%12.5E%12.5E%12.5E%12.5E%12.5E\n", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]);
  std::fprintf(f, "%c%c%c", kAxisLetterBase + hword(h, 19), kAxisLetterBase + hword(h, 18),
               kAxisLetterBase + hword(h, 17));
  // Only the first layer; values the block lacks are written as 0.
  long long have = recmap::gridValues(m);
  long long section = nc > 0 && nr > 0 ? static_cast<long long>(nc) * nr : 0;
  for (int k = 0; k < ns; k++) {
    std::fprintf(f, "\n%8d", k);
    for (long long j = 0; j < section; j++) {
      if (j % kValuesPerLine == 0) std::fputc('\n', f);
      long long at = k * section + j;
      std::fprintf(f, "%12.5E", at < have ? m->grid[at] : 0.0);
    }
  }
  std::fputc('\n', f);
}

int wrMap(S_VAMP* map, int text) {
  using namespace mapfiles;
  std::vector<S_VAMP*> maps;
  if (map) {
    maps.push_back(map);
  } else if (!hasMapWord()) {
    for (int i = sh->nSysMaps; i < sh->nMaps; i++)
      if (sh->vamp[i].name[0]) maps.push_back(&sh->vamp[i]);
  }
  while (S_VAMP* m = nextMapWord()) maps.push_back(m);
  if (maps.empty()) return wrer("[2847] maps not loaded/created");
  for (S_VAMP* m : maps) writeOne(m, text);
  return 1;
}

namespace mapfiles {

// An array taken for the reflection lines: its name (the column part, cut)
// and its values, integer or real.
struct FactorArray {
  std::string name;
  const S_VAIIAY* ints = nullptr;
  const S_VADBAY* reals = nullptr;
};

FactorArray factorArray(const void* record, int type) {
  FactorArray a;
  const char* name = static_cast<const S_VAANY*>(record)->name;
  const char* dot = std::strchr(name, '.');
  a.name = std::string(dot ? dot + 1 : name).substr(0, kFactorNameMax);
  if ((type | 1) == WD_IARRAY) a.ints = static_cast<const S_VAIIAY*>(record);
  else a.reals = static_cast<const S_VADBAY*>(record);
  return a;
}

int arraySize(const void* record) { return static_cast<const S_VAAY*>(record)->size; }

bool isNumericArray(int type) { return (type | 1) == WD_IARRAY || (type | 1) == WD_RARRAY; }

// Every column of the table that fits.
void columnArrays(const S_VATB* t, std::vector<FactorArray>* out) {
  for (int c = 0; c < t->nCol; c++) {
    int type = t->tbty[c];
    const void* col = t->tb[c];
    if (!isNumericArray(type)) {
      wrer("[2842] ignored element of type  %s", ic2name(type));
    } else if (arraySize(col) != t->nRow) {
      const char* name = static_cast<const S_VAANY*>(col)->name;
      if ((type | 1) == WD_IARRAY) wrer("[2841] array %s has incompatible length", name);
      else wrer("[2840] array %s has incompatible length", name);
    } else {
      out->push_back(factorArray(col, type));
    }
  }
}

// The command's arrays in their order. Its strings are put back, in their
// order, for the file name.
void argumentArrays(int rows, std::vector<FactorArray>* out) {
  std::vector<S_CMWD*> strings;
  for (S_CMWD* w = gecmar(-1); w; w = gecmar(-1)) {
    if (w->type == WD_OPTION) {
      gecmar(-1);  // its value goes with it
    } else if (w->type == WD_STRCONST) {
      strings.push_back(w);
    } else if (w->type == WD_COMMAND) {
      continue;
    } else if (!isNumericArray(w->type)) {
      wrer("[2845] ignored argument of type  %s", ic2name(w->type));
    } else if (arraySize(w->value) != rows) {
      const char* name = static_cast<const S_VAANY*>(w->value)->name;
      if ((w->type | 1) == WD_IARRAY) wrer("[2844] array %s has incompatible length", name);
      else wrer("[2843] array %s has incompatible length", name);
    } else {
      out->push_back(factorArray(w->value, w->type));
    }
  }
  for (size_t k = strings.size(); k-- > 0;) pucmar(strings[k]);
}

// h, k or l of row i; reals are rounded to the nearest integer.
int indexValue(const FactorArray& a, int i) {
  return a.ints ? a.ints->pt[i] : static_cast<int>(std::lround(a.reals->pt[i]));
}

void reflectionLine(FILE* f, const std::vector<FactorArray>& arrays, int i) {
  std::fprintf(f, "INDE %4d %4d %4d", indexValue(arrays[0], i), indexValue(arrays[1], i), indexValue(arrays[2], i));
  for (size_t k = 3; k < arrays.size(); k++) {
    const FactorArray& a = arrays[k];
    if (a.ints && a.ints->pt[i] != kMissingInteger) std::fprintf(f, " %s %8d", a.name.c_str(), a.ints->pt[i]);
    if (a.reals && a.reals->pt[i] != kMissingReal) std::fprintf(f, " %s %8.3f", a.name.c_str(), a.reals->pt[i]);
  }
  std::fputc('\n', f);
}

}  // namespace mapfiles

int wrFactor() {
  using namespace mapfiles;
  const S_VATB* t = gecmtb(nullptr);
  if (!t) return wrer("[2839] factors not loaded/created");
  int rows = t->nRow;
  std::vector<FactorArray> arrays;
  bool named = n_cmar(WD_IARRAYCONST) + n_cmar(WD_RARRAYCONST) + n_cmar(WD_IARRAY) + n_cmar(WD_RARRAY) > 0;
  if (named) argumentArrays(rows, &arrays);
  else columnArrays(t, &arrays);
  if (arrays.size() < 3 || arrays[0].name != "h" || arrays[1].name != "k" || arrays[2].name != "l")
    return wrer("[2846] h, k or l not found");
  std::string path = completed(gecmst(t->name), ".hkl");
  if (path.empty()) return 0;
  FILE* f = efopen(path.c_str(), "w");
  if (!f) return 0;
  for (int i = 0; i < rows; i++) reflectionLine(f, arrays, i);
  std::fclose(f);
  if (settingOn("l_info"))
    wrou(" Info> %d*%d factor components %s %s\n", rows, static_cast<int>(arrays.size()), wrmowd("w"), path.c_str());
  return 1;
}
