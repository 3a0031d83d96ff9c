// The XPLOR map text reader. The sectioning record holds three triples
// (intervals, first and last index). Standard files list them along a, b,
// c and name the section, row and column axes on the axis-order line; the
// engine's own writer puts the section triple first and the column triple
// last. A file is read in the standard layout when its section lines fit
// that layout, else in the engine's; when both fit, the standard marks
// (" !NTITLE" on the count line, the "-9999" line after the sections)
// decide, since the engine's writer writes neither. The counts are
// checked against the lines present before anything is allocated.
#include "engine/maps/xplormap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/cellgrid.h"  // mkSKWMAT
#include "engine/functions/text/fileopen.h"   // vkuopen
#include "engine/maps/rdmap.h"
#include "engine/projectfile/recmap.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace xplormap {

const int kLabelsAt = 224, kLabelBytes = 800;
const int kAxisLetterBase = 87;  // 'X' - 87 = 1
const int kPerLine = 6, kWidth = 12;
const double kToRadians = 0.017453292519943;
// Larger counts are no grid a file can hold; the limit keeps products in
// 64 bits.
const long long kMaxCount = 1LL << 20;

// One axis triple of the sectioning record.
struct Triple {
  int n, lo, hi;
  long long count() const { return static_cast<long long>(hi) - lo + 1; }
  bool sane() const { return count() >= 1 && count() <= kMaxCount; }
};

// The grid a layout makes of the record: counts, starts and intervals in
// the CCP4 header's order (columns, rows, sections; x, y, z).
struct Grid {
  long long nc, nr, ns;
  int c0, r0, s0;
  int ix, iy, iz;
  bool standard;  // section numbers may be the section's index too
};

// The file's lines and the reader's place in them. Line numbers in
// messages count the title-count line as 1.
struct Reader {
  std::vector<char*> lines;
  size_t first = 0;  // index of the title-count line
  const char* path = "";
  int number(size_t index) const { return static_cast<int>(index - first + 1); }
  const char* at(size_t index) const { return index < lines.size() ? lines[index] : nullptr; }
};

int fail(const Reader& r, size_t index) {
  return bclose(KF_error, "[3619] while reading xplor map from file %s, line %d", r.path, r.number(index));
}

Grid standardGrid(const Triple t[3], const int axis[3]) {
  // axis: codes of the section, row and column axes (1 = a).
  const Triple &s = t[axis[0] - 1], &r = t[axis[1] - 1], &c = t[axis[2] - 1];
  return Grid{c.count(), r.count(), s.count(), c.lo, r.lo, s.lo, t[0].n, t[1].n, t[2].n, true};
}

Grid engineGrid(const Triple t[3]) {
  return Grid{t[2].count(), t[1].count(), t[0].count(), t[2].lo, t[1].lo, t[0].lo, t[2].n, t[1].n, t[0].n, false};
}

long long valueLines(const Grid& g) { return (g.nc * g.nr + kPerLine - 1) / kPerLine; }

bool sectionLine(const char* line, const Grid& g, long long s) {
  int k = 0;
  if (!line || std::sscanf(line, "%8d", &k) != 1) return false;
  return k == s || (g.standard && k == g.s0 + s);
}

// -1 when every section line of g lies where g puts it; else the index of
// the first line that does not fit.
long long fit(const Reader& r, const Grid& g, size_t data) {
  long long per = valueLines(g) + 1;
  long long have = static_cast<long long>(r.lines.size()) - static_cast<long long>(data);
  if (per > have) return static_cast<long long>(r.lines.size());
  for (long long s = 0; s < g.ns; s++) {
    long long at = static_cast<long long>(data) + s * per;
    if (s * per >= have) return static_cast<long long>(r.lines.size());
    if (!sectionLine(r.at(static_cast<size_t>(at)), g, s)) return at;
  }
  if (g.ns * per > have) return static_cast<long long>(r.lines.size());
  return -1;
}

// Whether the file carries a mark of the standard writers: the title
// count's "!NTITLE" or the "-9999" line behind the sections of g.
bool standardMarks(const Reader& r, const Grid& g, size_t data) {
  if (std::strstr(r.at(r.first), "!NTITLE")) return true;
  const char* after = r.at(data + static_cast<size_t>(g.ns * (valueLines(g) + 1)));
  int k = 0;
  return after && std::sscanf(after, "%8d", &k) == 1 && k == -9999;
}

// The axis-order line: three distinct letters of X, Y, Z (section, row,
// column axis) as codes 1 to 3.
bool axisOrder(const char* line, int axis[3]) {
  if (!line) return false;
  while (*line == ' ' || *line == '\t') line++;
  int seen = 0;
  for (int k = 0; k < 3; k++) {
    axis[k] = static_cast<unsigned char>(line[k]) - kAxisLetterBase;
    if (axis[k] < 1 || axis[k] > 3 || (seen & (1 << axis[k]))) return false;
    seen |= 1 << axis[k];
  }
  return true;
}

void putInt(unsigned char* h, int w, int v) { std::memcpy(h + 4 * (w - 1), &v, 4); }
void putFloat(unsigned char* h, int w, float v) { std::memcpy(h + 4 * (w - 1), &v, 4); }

// The header words of the grid, the cell and the axes.
void fillHeader(unsigned char* h, const Grid& g, const float cell[6], const int axis[3], int titles,
                const std::string& label) {
  putInt(h, 1, static_cast<int>(g.nc)), putInt(h, 2, static_cast<int>(g.nr)), putInt(h, 3, static_cast<int>(g.ns));
  putInt(h, 4, 2);
  putInt(h, 5, g.c0), putInt(h, 6, g.r0), putInt(h, 7, g.s0);
  putInt(h, 8, g.ix), putInt(h, 9, g.iy), putInt(h, 10, g.iz);
  for (int k = 0; k < 3; k++) putFloat(h, 11 + k, cell[k]);
  for (int k = 3; k < 6; k++) putFloat(h, 11 + k, static_cast<float>(cell[k] * kToRadians));
  putInt(h, 17, axis[2]), putInt(h, 18, axis[1]), putInt(h, 19, axis[0]);
  std::memcpy(h + 4 * 52, "MAP ", 4);
  putInt(h, 56, titles);
  std::memcpy(h + kLabelsAt, label.data(), label.size());
}

// The values of every section into grid, statistics into the header;
// the index of a failing line, or -1.
long long readValues(const Reader& r, const Grid& g, size_t data, float* grid, unsigned char* h) {
  long long per = g.nc * g.nr;
  float lo = 3.4028235e38f, hi = -3.4028235e38f, sum = 0, squares = 0;
  size_t at = data;
  float* out = grid;
  char field[kWidth + 1];
  field[kWidth] = 0;
  for (long long s = 0; s < g.ns; s++) {
    if (!sectionLine(r.at(at), g, s)) return static_cast<long long>(at);
    const char* line = nullptr;
    size_t length = 0;
    for (long long j = 0; j < per; j++) {
      int column = static_cast<int>(j % kPerLine);
      if (column == 0) {
        line = r.at(++at);
        if (!line) return static_cast<long long>(at);
        length = std::strlen(line);
      }
      if (length < static_cast<size_t>(kWidth) * (column + 1)) return static_cast<long long>(at);
      std::memcpy(field, line + kWidth * column, kWidth);
      char* end = nullptr;
      float v = static_cast<float>(std::strtod(field, &end));
      if (end != field + kWidth) return static_cast<long long>(at);
      *out++ = v;
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
      sum += v;
      squares += v * v;
    }
    at++;
  }
  float n = static_cast<float>(g.nc * g.nr * g.ns);
  float mean = sum / n;
  // Rounding can make the variance of a flat map slightly negative.
  float variance = squares / n - mean * mean;
  putFloat(h, 20, lo), putFloat(h, 21, hi), putFloat(h, 22, mean);
  putFloat(h, 55, std::sqrt(variance > 0 ? variance : 0.0f));
  return -1;
}

// The lines of the open input buffer.
void collectLines(Reader* r) {
  for (char* line = bgets(); line; line = bgets()) r->lines.push_back(line);
}

// The title count at index k: an integer at the start of the line.
bool titleCount(const char* line, long* n) {
  if (!line) return false;
  char* end = nullptr;
  *n = std::strtol(line, &end, 10);
  return end != line && *n >= 0 && *n < (1L << 30);
}

}  // namespace xplormap

int xplorRead(const char* path, const char* name) {
  using namespace xplormap;
  std::string mapName;
  if (name) {
    mapName = name;
  } else {
    if (!finadiv(path, &sh->fina)) return 0;
    mapName = defaultMapVarName(sh->fina.base);
  }
  char* text = vkuopen(0, path, nullptr, ".map", nullptr, "map");
  if (!text || text == UOPEN_END) return 0;
  std::string file = sh->gbfina[0] ? sh->gbfina : path;
  Reader r;
  r.path = file.c_str();
  collectLines(&r);
  r.first = !r.lines.empty() && !r.lines[0][0] ? 1 : 0;
  long titles = 0;
  if (!titleCount(r.at(r.first), &titles)) return bclose(KF_error, "[3616] wrong NTITLE record in file %s", r.path);
  // A count of 0 leaves the count line itself as the sectioning record.
  size_t sectioning = r.first + static_cast<size_t>(titles) + (titles ? 1 : 0);
  std::string label;
  for (size_t k = r.first + 1; k < sectioning && k < r.lines.size(); k++) {
    if (k > r.first + 1) label += '\n';
    label += r.lines[k];
  }
  if (label.size() > static_cast<size_t>(kLabelBytes)) label.resize(kLabelBytes);
  const char* record = r.at(sectioning);
  Triple t[3];
  if (!record || std::sscanf(record, "%8d%8d%8d%8d%8d%8d%8d%8d%8d", &t[0].n, &t[0].lo, &t[0].hi, &t[1].n, &t[1].lo,
                             &t[1].hi, &t[2].n, &t[2].lo, &t[2].hi) != 9 ||
      !t[0].sane() || !t[1].sane() || !t[2].sane())
    return bclose(KF_error, "[3617] bad SECTIONING record in file %s\n%s", r.path, record ? record : "");
  if (settingOn("l_bug"))
    wrou(">> %8d%8d%8d%8d%8d%8d%8d%8d%8d\n", t[0].n, t[0].lo, t[0].hi, t[1].n, t[1].lo, t[1].hi, t[2].n, t[2].lo,
         t[2].hi);
  float cell[6];
  const char* cellLine = r.at(sectioning + 1);
  if (!cellLine || std::sscanf(cellLine, "%12e%12e%12e%12e%12e%12e", &cell[0], &cell[1], &cell[2], &cell[3], &cell[4],
                               &cell[5]) != 6)
    return fail(r, sectioning + 1);
  int axis[3];
  if (!axisOrder(r.at(sectioning + 2), axis)) return fail(r, sectioning + 2);
  size_t data = sectioning + 3;
  Grid g = standardGrid(t, axis), e = engineGrid(t);
  long long bad = fit(r, g, data), badEngine = fit(r, e, data);
  if (bad >= 0 && badEngine >= 0) return fail(r, static_cast<size_t>(bad > badEngine ? bad : badEngine));
  if (bad >= 0 || (badEngine < 0 && !standardMarks(r, g, data))) g = e;
  long long n = g.nc * g.nr * g.ns;
  long long bytes = 8 * n + 2 * MAP_HEADER;
  unsigned char* fi = static_cast<unsigned char*>(vkNNew(1, bytes, "float", __FILE__, __LINE__));
  if (!fi) return bclose(KF_error, "[3618] can not allocate memory to load file %s", r.path);
  std::memset(fi, 0, MAP_HEADER);
  fillHeader(fi, g, cell, axis, static_cast<int>(titles), label);
  float* grid = reinterpret_cast<float*>(fi + MAP_HEADER);
  if (!mkSKWMAT(fi)) return std::free(fi), fail(r, sectioning + 2);
  bad = readValues(r, g, data, grid, fi);
  if (bad >= 0) return std::free(fi), fail(r, static_cast<size_t>(bad));
  S_VAMP* m = bindMap(mapName.c_str());
  if (!m) return std::free(fi), bclose(0, nullptr), 0;
  m->fi = fi;
  m->grid = grid;
  m->bytes = bytes;
  m->layers = 1;
  if (!m->sourceFile) m->sourceFile = strdup(r.path);
  return bclose(0, " Info> map  %s (%d * %d * %d, %d Kbytes) loaded from \"%s\"", m->name, static_cast<int>(g.ns),
                static_cast<int>(g.nr), static_cast<int>(g.nc), static_cast<int>(bytes / 1024), r.path);
}

int rdMapXPLOR() { return xplorRead(gecmst("def"), nullptr); }
