// The reader of the older Wavefront-like text form. The first pass counts
// points, colours, normals, segments and triangles and marks the lines it
// ignores; the second fills arrays sized by those counts.
#include "graphics/grob/grobtext.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/rdtext.h"       // makeVariable
#include "engine/io/write/colorlookup.h"  // vkfnkr3
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"  // dtGrob
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace grobtext {

// Reads a graphics object from the line buffer in two passes: countLines sizes the arrays and
// blanks out unusable lines, then rdWavefront allocates them and reads the buffer again, handing
// "l" and "f" lines to Filler::indices. Both passes must agree on what a line holds, since the
// second has only the room the first counted; checks against those counts turn a mismatch into an
// error. The text must already be in the buffer: path serves only messages and the stored file
// name. The exits go through bclose, and a failure after the variable is made deletes it first.
constexpr unsigned long long kCloseError = 1ULL << 61;

bool indexStart(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Words after the first that begin like an index.
int indexWords(const char* s) {
  int n = 0;
  while (*s && !blank(*s)) s++;
  for (;;) {
    while (blank(*s)) s++;
    if (!*s) return n;
    // Only the first character is tested, so malformed or out-of-range words count too. The result
    // can exceed what Filler::indices accepts, and rdWavefront later lowers the totals to match.
    if (indexStart(*s)) n++;
    while (*s && !blank(*s)) s++;
  }
}

struct Counts {
  int points = 0, colors = 0, normals = 0, segments = 0, triangles = 0;
  bool ordered = false;
};

// First pass: counts, the ordered mark, and lines to skip overwritten
// with "#" (reported under l_bug).
Counts countLines() {
  Counts c;
  const bool bug = settingOn("l_bug");
  int line = 0;
  for (char* s = brewind() ? bgets() : nullptr; s; s = bgets()) {
    line++;
    bool ignored = false;
    switch (*s) {
      case 0: break;
      case '#':
        if (std::strncmp(s, "#triples ordered", 16) == 0) c.ordered = true;
        break;
      case 'f': {
        int n = indexWords(s);
        // A polygon of n corners is cut into a fan of n - 2 triangles; with fewer than three
        // corners the line is ignored.
        if (n > 2) c.triangles += n - 2;
        else ignored = true;
        break;
      }
      case 'l': {
        int n = indexWords(s);
        if (n > 1) c.segments += n - 1;
        else ignored = true;
        break;
      }
      case 'v':
        if (s[1] == 't') c.colors++;
        else if (s[1] == 'n') c.normals++;
        else if (std::isalpha(static_cast<unsigned char>(s[1]))) ignored = true;
        else c.points++;
        break;
      default: ignored = true;
    }
    if (ignored) {
      // The line is reported before its first character is overwritten. It stays in the buffer, so
      // line numbers are the same in both passes.
      if (bug) wrou("ignored line #%-3d: %s\n", line, s);
      *s = '#';
    }
  }
  return c;
}

// Write position of the second pass. The counts are copied in and serve as the limits of the
// arrays in g; the running totals start at 0.
struct Filler {
  S_VAGROB* g;
  Counts c;
  int points = 0, segments = 0, triangles = 0;
  // 0 on success, else the message of a line that cannot be stored.
  const char* indices(const char* s);
};

// The accepted indices of an "l" or "f" line as segments or fan
// triangles; texture and normal parts after "/" are not read.
const char* Filler::indices(const char* s) {
  const bool face = *s == 'f';
  int first = -1, prev = -1, accepted = 0;
  const char* p = s + 1;
  for (;;) {
    while (*p && blank(*p)) p++;
    if (!*p) break;
    if (indexStart(*p)) {
      char* e = nullptr;
      double x = std::strtod(p, &e);
      // A number must be followed by "/", a blank or the end of the line: "7/2/3" gives 7, while
      // "7x" is skipped.
      bool ends = e != p && (*e == '/' || *e == 0 || blank(*e));
      // points is the number stored so far, so an index can only reach points of earlier lines;
      // others are skipped without an error. Testing before the cast also keeps huge values and
      // NaN out of the conversion to int.
      if (ends && std::fabs(x) < points + 1.0) {
        int n = static_cast<int>(x);
        if (n != 0) {
          // Positive indices count from 1, negative ones back from the latest point: with 5 points
          // read, 1 becomes 0 and -1 becomes 4.
          int k = n > 0 ? n - 1 : points + n;
          // From the third corner on, each one closes a triangle with the first and the previous
          // corner: "f 1 2 3 4" gives (0,1,2) and (0,2,3).
          if (face && accepted >= 2) {
            if (triangles >= c.triangles) return "[3592] vek-absurd in rdWavefront: too many triangles!";
            int* t = g->tr + 3 * triangles++;
            t[0] = first, t[1] = prev, t[2] = k;
          } else if (!face && accepted >= 1) {
            // A line joins successive points, so "l 1 2 3" gives (0,1) and (1,2).
            if (segments >= c.segments) return "[3591] vek-absurd in rdWavefront: too many lines!";
            int* l = g->ll + 2 * segments++;
            l[0] = prev, l[1] = k;
          }
          if (accepted == 0) first = k;
          prev = k;
          accepted++;
        }
      }
    }
    while (*p && !blank(*p)) p++;
  }
  return nullptr;
}

}  // namespace grobtext

bool rdWavefront(const char* path, const char* name) {
  namespace gt = grobtext;
  gt::Counts c = gt::countLines();
  if (c.points == 0)
    return bclose(gt::kCloseError, "[3594] Sorry, but the stuff in file  %s  does not look like a grob", path), false;
  const bool warn = settingOn("l_warn");
  // Colours are kept only if there is one for each point. Zeroing the count drops the array and
  // makes the second pass skip the "vt" lines; normals follow the same rule.
  if (c.colors && c.colors != c.points) {
    c.colors = 0;
    if (warn)
      wrwarn(" Warning> [263] can only read textured grobs, where each point is provided with individual color\n");
  }
  if (c.normals && c.normals != c.points) {
    c.normals = 0;
    if (warn)
      wrwarn(" Warning> [264] can only read shaded grobs, where each point is provided with individual normal\n");
  }
  int index = -1;
  if (!rdtext::makeVariable(name, WD_GROB, &index) || index < 0) return bclose(gt::kCloseError, nullptr), false;
  S_VAGROB* g = &sh->vagrob[index];
  // Zero also marks the solid colour as not yet chosen for the loop below.
  g->krsolid = g->krwire = g->krdot = 0;
  if (!g->filename) g->filename = msncpy(path, -1);
  g->npoints = c.points, g->nll = c.segments, g->ntr = c.triangles;
  g->points = NNEW(float, 3LL * c.points);
  if (c.colors) g->kr = NNEW(float, 3LL * c.colors);
  if (c.normals) g->norm = NNEW(float, 3LL * c.normals);
  if (c.segments) g->ll = NNEW(int, 2LL * c.segments);
  if (c.triangles) g->tr = NNEW(int, 3LL * c.triangles);
  int line = 0;
  const char* text = "";
  const char* absurd = nullptr;
  // All allocations are judged together; if one failed, the loop is skipped and the common
  // clean-up below runs.
  bool failed = !g->filename || !g->points || (c.colors && !g->kr) || (c.normals && !g->norm) ||
                (c.segments && !g->ll) || (c.triangles && !g->tr);
  // Built only after the colour and normal counts are settled, because it copies c.
  gt::Filler f{g, c};
  int colors = 0, normals = 0;
  for (char* s = failed ? nullptr : brewind() ? bgets() : nullptr; s; s = bgets()) {
    line++;
    text = s;
    float v[3];
    if (*s == 'v' && !std::isalpha(static_cast<unsigned char>(s[1]))) {
      // Either more points than were counted or fewer than three numbers; both end the reading.
      if (f.points >= c.points || std::sscanf(s + 1, "%f%f%f", &v[0], &v[1], &v[2]) < 3) {
        failed = true;
        break;
      }
      std::memcpy(g->points + 3 * f.points++, v, sizeof v);
    } else if (*s == 'v' && (s[1] == 't' || s[1] == 'n')) {
      const bool color = s[1] == 't';
      if (color ? !c.colors : !c.normals) continue;
      int& k = color ? colors : normals;
      if (k >= (color ? c.colors : c.normals) || std::sscanf(s + 2, "%f%f%f", &v[0], &v[1], &v[2]) < 3) {
        failed = true;
        break;
      }
      std::memcpy((color ? g->kr : g->norm) + 3 * k++, v, sizeof v);
      // The first colour that maps to a nonzero palette index becomes the solid and label colour;
      // while the result is 0, the next "vt" line is tried.
      if (color && g->krsolid == 0) {
        const double rgb[3] = {v[0], v[1], v[2]};
        g->krsolid = g->krlabel = static_cast<unsigned char>(vkfnkr3(rgb));
      }
    } else if (*s == 'l' || *s == 'f') {
      if ((absurd = f.indices(s))) break;
    }
  }
  if (failed || absurd) {
    // The variable already exists, partly filled, so it is deleted before the error is reported.
    dtGrob(index, nullptr);
    if (absurd) return bclose(gt::kCloseError, "%s", absurd), false;
    return bclose(gt::kCloseError, "[3593] while reading line %d from file  %s\n>> %s", line, path, text), false;
  }
  if (c.ordered) g->flags |= GROB_ORDERED_TRIPLES;
  else g->flags &= ~GROB_ORDERED_TRIPLES;
  // Skipped indices can leave the arrays longer than their contents, so the counts are cut to what
  // was really stored.
  g->nll = f.segments, g->ntr = f.triangles;
  g->flags |= VA_MODIFIED;
  if (!c.triangles)
    return bclose(0, " Info> grob %s (%d points, %d lines) loaded from Wavefront \"%s\"", name, f.points, c.segments,
                  path);
  return bclose(0, " Info> grob %s (%d points, %d lines, %d triangles%s) loaded from Wavefront \"%s\"", name,
                f.points, c.segments, c.triangles, c.ordered ? " ordered" : "", path) != 0;
}
