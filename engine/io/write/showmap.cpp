// The map listing of show map: the axis order, the box, cell, grid and
// statistics of the header, then each section drawn with a character ramp
// over levels one standard deviation apart around the mean.
#include "engine/io/write/showmap.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"  // rdedll

namespace showmap {

// 1-based CCP4 header words.
int word(const S_VAMP* m, int w) { return static_cast<const int*>(m->fi)[w - 1]; }
float real(const S_VAMP* m, int w) { return static_cast<const float*>(m->fi)[w - 1]; }

const char kRamp[] = ".:*#";
const double kRadToDeg = 57.29577951308232;

// The header's labels: the count in word 56 (at most ten of 80 bytes) and
// their text without trailing blanks.
std::string labels(const S_VAMP* m, int* count) {
  int n = word(m, 56);
  if (n < 0) n = 0;
  if (n > 10) n = 10;
  *count = n;
  const char* t = static_cast<const char*>(m->fi) + 224;
  std::string s(t, strnlen(t, static_cast<size_t>(n) * 80));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Waits for a key between sections of an interactive paged listing; false
// when it is q.
bool nextSection() {
  if (!sh->interactiveInput || !settingOn("l_bufferedOutput")) return true;
  int key = 0;
  while ((key = rdedll(1)) == 0) {
  }
  if (key == 'q' || key == 'Q') {
    wrou("\n");
    return false;
  }
  return true;
}

// One section: a text line per column when the section has at least as
// many rows as columns, else one per row.
void section(const float* v, int nc, int nr, const char* ramp, int n, float low, float inv) {
  const bool byColumn = nr >= nc;
  const int lines = byColumn ? nc : nr, length = byColumn ? nr : nc;
  std::string text(static_cast<size_t>(length), ' ');
  for (int a = 0; a < lines; a++) {
    for (int b = 0; b < length; b++) {
      const float x = byColumn ? v[static_cast<long long>(b) * nc + a] : v[static_cast<long long>(a) * nc + b];
      int k = 0;
      if (x >= low) {
        const float f = std::floor(inv * (x - low));
        k = f >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(f);
      }
      text[static_cast<size_t>(b)] = ramp[k];
    }
    wrou("%s\n", text.c_str());
  }
}

}  // namespace showmap

int shMap(const S_VAMP* m, const char* ramp) {
  namespace sm = showmap;
  sh->pageRequest = 0;
  if (!ramp || std::strlen(ramp) < 2) ramp = settingWord("s_translateString", sm::kRamp);
  if (!ramp || std::strlen(ramp) < 2) ramp = sm::kRamp;
  if (!m || !m->fi) return 1;
  const int mapc = sm::word(m, 17), mapr = sm::word(m, 18), maps = sm::word(m, 19);
  const char sc = static_cast<char>(maps + 87), rc = static_cast<char>(mapr + 87), cc = static_cast<char>(mapc + 87);
  const bool zyx = mapc == 1 && mapr == 2 && maps == 3;
  if (!zyx && settingOn("l_warn"))
    wrwarn(" Warning> [441] map type: %c%c%c (%c-planes). Reformat to the ZYX type (Z-sections) for grid energy "
           "calculations\n", sc, rc, cc, sc);
  wrou(" %s> written in %c%c%c mode (%c-sections). Symmetry group #%d\n", m->name, sc, rc, cc,
       static_cast<char>(maps + 119), sm::word(m, 23));
  if (sm::word(m, 4) != 2)
    wrou("    UNSUPPORTED DATA STORAGE MODE = %d [MODE=2=float_values is currently supported]\n", sm::word(m, 4));
  int nl = 0;
  const std::string text = sm::labels(m, &nl);
  if (nl > 0) wrou("    %d LABEL%s:\"%s\"\n", nl, nl > 1 ? "S" : "", text.c_str());
  const int nc = sm::word(m, 1), nr = sm::word(m, 2), ns = sm::word(m, 3);
  wrou("    Box  {sect0,row0,col0, sect,row,col} = {%d,%d,%d, %d,%d,%d}\n", sm::word(m, 7), sm::word(m, 6),
       sm::word(m, 5), ns, nr, nc);
  wrou("    Cell {A,B,C, angles(deg)} = {%.3f,%.3f,%.3f, %.2f,%.2f,%.2f}\n", sm::real(m, 11), sm::real(m, 12),
       sm::real(m, 13), sm::real(m, 14) * sm::kRadToDeg, sm::real(m, 15) * sm::kRadToDeg,
       sm::real(m, 16) * sm::kRadToDeg);
  wrou("    Nof intervals (at x,y,z)  = {%d,%d,%d}\n", sm::word(m, 8), sm::word(m, 9), sm::word(m, 10));
  const float mean = sm::real(m, 22), rms = sm::real(m, 55);
  wrou("    Min/max/mean/rms density  = %f, %f, %f, %f\n", sm::real(m, 20), sm::real(m, 21), mean, rms);
  if (rms == 0) {
    wrou("--- * / %d --- \n    All map = %f\n", ns, mean);
    return 1;
  }
  // Only whole sections the block holds are drawn.
  const long long plane = static_cast<long long>(nc) * nr;
  const long long have = m->grid && plane > 0 ? (m->bytes - 1024) / 4 / plane : 0;
  const int n = static_cast<int>(std::strlen(ramp));
  const float low = mean - 0.5f * n * rms, inv = 1.0f / rms;
  for (int i = 0; i < ns && i < have; i++) {
    wrou("--- %d / %d --- ", i + 1, ns);
    if (!sm::nextSection()) return 1;
    wrou("\n");
    sm::section(m->grid + i * plane, nc, nr, ramp, n, low, inv);
  }
  return 1;
}
