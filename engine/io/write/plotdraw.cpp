// The drawing actions of an XY plot: the points of every series as a
// polyline clipped at the frame, as markers or bars, or driven point by
// point by their labels (directives that switch action, colour, width and
// size, or text written at the point); the series colours and their
// legend; the regression line. Positions are written in points from the
// frame's lower left corner. User text (point and series labels) goes
// out only as an escaped "%s" argument, and only marker procedures the
// prolog defines are ever called, so no label text runs as PostScript.
#include "engine/io/write/plotdraw.h"

#include <strings.h>  // for strncasecmp

#include <cctype>   // for toupper
#include <cmath>    // for isfinite
#include <cstdarg>  // for va_list
#include <cstdlib>  // for strtod
#include <cstring>

#include "base/values/fixednumber.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/io/write/plotpage.h"
#include "engine/io/write/plotstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace plotdraw {

// End points on an edge are moved inwards by these parts of the range
// before the crossing test, the second point twice as far, so a segment
// that starts or ends on the frame does not cross it there.
const double kNudgeFirst = 1e-4, kNudgeSecond = 2e-4;
// Line widths not above this are too thin to draw.
const double kThinnestLine = 1e-5;
// Least colourfulness of a series colour: greys and near-greys are skipped.
const double kColourful = 0.2;
// Palette entries 0 to 3 are never chosen as a series colour.
const int kFirstSeriesColour = 4;

// ---- output ----

// The points of a plot are many: their lines are formatted here and
// handed to wrou in large pieces. Every other line goes through out(),
// which hands over what is pending first, so the order stays.
char pending[1 << 16];
size_t npending = 0;
// Room for the longest point line: three numbers and a marker name.
const size_t kLineRoom = 3 * FIXED_ROOM + 64;

void flush() {
  if (!npending) return;
  pending[npending] = 0;
  wrou("%s", pending);
  npending = 0;
}

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out(const char* format, ...) {
  flush();
  va_list args;
  va_start(args, format);
  wrouv(format, args);
  va_end(args);
}

char* room() {
  if (npending + kLineRoom >= sizeof pending) flush();
  return pending + npending;
}
void done(char* end) { npending = static_cast<size_t>(end - pending); }

char* put(char* at, const char* text) {
  while (*text) *at++ = *text++;
  return at;
}

// v as "%f" writes it.
char* fixed6(char* at, double v) { return at + formatFixed(at, v, 6); }

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

double px(double x) { return (x - plotState.xmi) * plotState.xsk; }
double py(double y) { return (y - plotState.ymi) * plotState.ysk; }

bool inX(double x) { return plotState.xmi <= x && x <= plotState.xmx; }
bool inside(double x, double y) { return inX(x) && plotState.ymi <= y && y <= plotState.ymx; }

bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }
bool isBar(const std::string& action) { return has(action, "bar") || has(action, "BAR"); }
bool isEmpty(const char* label) { return !label || !*label; }

// A marker procedure of the prolog: a word of the vocabulary but "line".
bool isMarker(const std::string& action) {
  for (int i = 1; namq[i][0]; i++)
    if (action == namq[i]) return true;
  return false;
}

void nudge(double* v, double lo, double hi, double by) {
  if (*v == lo)
    *v = lo + by;
  else if (*v == hi)
    *v = hi - by;
}

bool validColour(int index) { return index >= 0 && index < KR_SIZE; }

void writeColour(const char* format, int index) {
  if (validColour(index)) out(format, kr[index].r, kr[index].g, kr[index].b);
}

bool colourful(int index) {
  const double r = kr[index].r, g = kr[index].g, b = kr[index].b;
  return std::fabs(r - g) * (1 - b) + std::fabs(b - r) * (1 - g) + std::fabs(g - b) * (1 - r) >= kColourful;
}

// The next series colour after ikr: palette entries from 4 up, wrapping
// at nkr; ikr stays when the palette has no colourful entry.
void nextColour() {
  if (nkr <= kFirstSeriesColour) return;
  int index = plotState.ikr;
  for (int tries = 0; tries < nkr; tries++) {
    if (++index >= nkr || index < kFirstSeriesColour) index = kFirstSeriesColour;
    if (colourful(index)) {
      plotState.ikr = index;
      writeColour("%.3f %.3f %.3f setrgbcolor\n", index);
      return;
    }
  }
}

// "%f %f " with the position of (x, y).
char* position(char* at, double x, double y) {
  at = fixed6(at, px(x));
  *at++ = ' ';
  at = fixed6(at, py(y));
  *at++ = ' ';
  return at;
}

void beginLine(double x, double y, double width) {
  char* at = position(room(), x, y);
  done(put(fixed6(at, width), " beginline\n"));
}

void lineTo(double x, double y) { done(put(position(room(), x, y), "line\n")); }

void marker(double x, double y, const std::string& action) {
  if (!isMarker(action)) return;
  char* at = put(position(room(), x, y), action.c_str());
  *at++ = '\n';
  done(at);
}

// A bar inside the X range, from the zero line up to Y or to ymx when Y
// is above; none below ymi, and at ymi only when atBottom.
void bar(double x, double y, const std::string& action, bool atBottom) {
  const S_PLOT_STATE& p = plotState;
  if (!inX(x) || !(y > p.ymi || (atBottom && y == p.ymi))) return;
  marker(x, y > p.ymx ? p.ymx : y, action);
}

// The point drawn with an action that is no line, as the marker walk
// draws it.
void point(double x, double y, const std::string& action, bool barAtBottom) {
  if (isBar(action))
    bar(x, y, action, barAtBottom);
  else if (inside(x, y))
    marker(x, y, action);
}

// The results of a polyline segment.
enum { SEG_NOTHING = -1, SEG_OFF = 0, SEG_REACHED = 1 };

// The segment from Q to P of a polyline, clipped at the frame; down tells
// that the line reached Q. SEG_REACHED when the line now stands at P,
// SEG_OFF when it ended at the frame, SEG_NOTHING when nothing was drawn.
int segment(double qx, double qy, double x, double y, bool down) {
  const double* r = plotState.r;
  // A point without a place (infinite or NaN) ends the line; the next
  // one inside begins a new one.
  if (!finite(x, y)) return SEG_OFF;
  if (!finite(qx, qy)) {
    if (!inside(x, y)) return SEG_OFF;
    beginLine(x, y, plotState.wk0);
    return SEG_REACHED;
  }
  const int n = borderCross(qx, qy, x, y);
  if (down) {
    if (n == 0) {
      lineTo(x, y);
      return SEG_REACHED;
    }
    lineTo(r[0], r[1]);
    return SEG_OFF;
  }
  // One crossing of a segment between two outside points is a corner it
  // passes through: nothing of it lies inside.
  if (n == 2 && inside(x, y)) {
    beginLine(r[0], r[1], plotState.wk0);
    lineTo(x, y);
    return SEG_REACHED;
  }
  if (n == 4) {
    beginLine(r[0], r[1], plotState.wk0);
    lineTo(r[2], r[3]);
    return SEG_OFF;
  }
  return SEG_NOTHING;
}

// ---- series legend ----

int seriesCount() { return plotState.npt / plotState.nptx; }

// Legend entries per row of the top and bottom legends; at least one,
// also on a frame narrower than one column.
int perRow() {
  const int column = static_cast<int>(5 * plotState.fnsz + 15);
  const int k = column > 0 ? plotState.ixle / column : 0;
  return k > 0 ? k : 1;
}

// The legend entry of series s: a line sample (glyph null) or the marker
// glyph, then the label in black, placed by PLOT.seriesLabels.
void legend(int s, const char* glyph) {
  const S_PLOT_STATE& p = plotState;
  const char* where = settingWord("PLOT.seriesLabels", "right");
  if (std::strcmp(where, "none") == 0) return;
  const double f = p.fnsz;
  const std::string label = psString(p.serLabels ? p.serLabels[s] : "");
  if (std::strcmp(where, "right") == 0 || std::strcmp(where, "left") == 0) {
    const double y = p.iyle - (s + 1) * f;
    if (y < 0) return;
    if (where[0] == 'r') {
      const std::string longest = psString(p.LserLabels.c_str());
      if (glyph)
        out("%d (%s ) stringwidth pop sub dup 7 sub %.1f %s 0 setgray %.1f moveto (%s) show\n", p.ixle,
            longest.c_str(), y + 0.4 * f, glyph, y, label.c_str());
      else
        out("%d (%s ) stringwidth pop sub dup 2 sub %.1f moveto -10 0 rlineto stroke 0 setgray %.1f moveto "
            "(%s) show\n",
            p.ixle, longest.c_str(), y + 0.4 * f, y, label.c_str());
    } else if (glyph) {
      out("8 %.1f %s 0 setgray (%s) 15 %.1f label\n", y + 0.4 * f, glyph, label.c_str(), y);
    } else {
      out("3 %.1f moveto 10 0 rlineto stroke 0 setgray (%s) 15 %.1f label\n", y + 0.4 * f, label.c_str(), y);
    }
    return;
  }
  const bool top = std::strcmp(where, "top") == 0;
  if (!top && std::strcmp(where, "bottom") != 0) return;
  const int k = perRow(), c = s % k, w = s / k, xl = (p.ixle / k) * c;
  const double base = top ? p.iyle : static_cast<int>(((seriesCount() - 1) / k + 1.5) * f);
  if (glyph)
    out("%d %.1f %s 0 setgray (%s) %d %.1f label\n", xl + 8, base - (w + 0.6) * f, glyph, label.c_str(), xl + 15,
        base - (w + 1) * f);
  else
    out("%d %.1f moveto 10 0 rlineto stroke 0 setgray (%s) %d %.1f label\n", xl + 3, base - (w + 0.6) * f,
        label.c_str(), xl + 15, base - (w + 1) * f);
}

// ---- the walks ----

// Every series as a polyline; each series of several gets its legend and
// the next one the next colour.
void polylineWalk() {
  S_PLOT_STATE& p = plotState;
  const int series = seriesCount();
  for (int s = 0; s < series; s++) {
    const double* y = p.y + static_cast<long>(s) * p.nptx;
    bool down = inside(p.x[0], y[0]);
    if (down) beginLine(p.x[0], y[0], p.wk0);
    for (int j = 1; j < p.nptx; j++) down = segment(p.x[j - 1], y[j - 1], p.x[j], y[j], down) == SEG_REACHED;
    if (series > 1) {
      legend(s, nullptr);
      if (s + 1 < series) nextColour();
    }
  }
}

// Every point as the marker or bar of the action. The legend glyph of a
// marker the prolog does not define drops its position.
void markerWalk() {
  S_PLOT_STATE& p = plotState;
  const std::string action = p.napv;
  std::string glyph = has(action, "BAR") ? "SQUARE" : has(action, "bar") ? "square" : action;
  if (!isMarker(glyph)) glyph = "pop pop";
  const int series = seriesCount();
  for (int i = 0; i < p.npt; i++) {
    point(p.x[i % p.nptx], p.y[i], action, false);
    if (series > 1 && i % p.nptx == p.nptx - 1 && i / p.nptx < series) {
      legend(i / p.nptx, glyph.c_str());
      if (i + 1 < p.npt) nextColour();
    }
  }
}

// The number in the directive text t of point i: the first one read, not
// inside an "rgb" colour word. It becomes the line width, and the width
// of the point or else the marker size; it is taken out of the text.
void directiveNumber(int i, std::string* t) {
  S_PLOT_STATE& p = plotState;
  for (size_t k = 0; k < t->size();) {
    const char c = (*t)[k];
    if (std::strchr("-.0123456789", c)) {
      const char* start = t->c_str() + k;
      char* end = nullptr;
      const double v = std::strtod(start, &end);
      // A width or size PostScript cannot take (no number, infinite or
      // beyond a float) leaves the text whole.
      if (end == start || !std::isfinite(static_cast<float>(v))) return;
      if (has(*t, "line")) {
        // A width the ranges reported as too thin ([2285]) stays the
        // default width it was replaced by.
        const float width = static_cast<float>(v > kThinnestLine ? v : p.wili);
        p.wk0 = width;
        if (p.wk) p.wk[i] = width;
      } else {
        p.wk0 = static_cast<float>(v);
        p.sz = v;
        out("/sz %f def ", v);
      }
      size_t stop = k + (end - start);
      if (k == 0 || (*t)[k - 1] == ' ')
        while (stop < t->size() && (*t)[stop] == ' ') stop++;
      t->erase(k, stop - k);
      return;
    }
    if (k + 3 <= t->size() && strncasecmp(t->c_str() + k, "rgb", 3) == 0) {
      while (k < t->size() && (*t)[k] != ' ') k++;
      continue;
    }
    k++;
  }
}

// The action of the point label "_" + text of point i, after its number
// and colour have been taken; napv becomes it.
std::string directive(int i, const char* text) {
  S_PLOT_STATE& p = plotState;
  std::string t = text;
  if (t.empty()) return p.napv;
  directiveNumber(i, &t);
  if (t.empty()) return p.napv;
  if (settingOn("l_bug")) wrwarn("%5d %s\n", i + 1, t.c_str());
  int colour = -1;
  size_t at = 0;
  for (size_t k = 0;;) {
    const int c = vkfnkr(t.c_str() + k);
    if (validColour(c)) {
      colour = c, at = k;
      break;
    }
    const size_t blank = t.find(' ', k);
    if (blank == std::string::npos) break;
    k = blank + 1;
  }
  if (colour >= 0) {
    p.ikr = colour;
    writeColour("%5.3f %5.3f %5.3f setrgbcolor\n", colour);
  }
  std::string action = t;
  if (colour >= 0 && at == 0) {
    const size_t blank = t.find(' ');
    const size_t word = blank == std::string::npos ? std::string::npos : t.find_first_not_of(' ', blank);
    action = word == std::string::npos ? p.napv : t.substr(word);
  }
  const size_t blank = action.find(' ');
  if (blank != std::string::npos) action.erase(blank);
  p.napv = action;
  return action;
}

// One series with a label per point: empty labels go on with the current
// action, "_" labels are directives, any other is written at its point.
void labelWalk() {
  S_PLOT_STATE& p = plotState;
  bool lineOn = false, prevInside = false, prevEmpty = false;
  int first = 0;
  if (p.napv == "line" && isEmpty(p.napt[0])) {
    prevInside = inside(p.x[0], p.y[0]);
    if (prevInside) beginLine(p.x[0], p.y[0], p.wk0);
    lineOn = true;
    first = 1;
  }
  for (int i = first; i < p.npt; i++) {
    const double x = p.x[i % p.nptx], y = p.y[i];
    const double qx = i > 0 ? p.x[(i - 1) % p.nptx] : x, qy = i > 0 ? p.y[i - 1] : y;
    const char* label = p.napt[i] ? p.napt[i] : "";
    const bool in = inside(x, y);
    bool reached = in;  // what prevInside becomes
    if (!*label && !lineOn) {
      point(x, y, p.napv, true);
    } else if (!*label) {
      const int r = segment(qx, qy, x, y, prevInside);
      if (r != SEG_NOTHING) reached = r == SEG_REACHED;
    } else if (label[0] == '_') {
      const std::string action = directive(i, label + 1);
      if (has(action, "line")) {
        if (!finite(x, y)) {
          reached = false;
        } else if (lineOn && i > 0 && prevInside) {
          if (borderCross(qx, qy, x, y) == 0) {
            if (prevEmpty)
              beginLine(x, y, p.wk ? p.wk[i] : p.wk0);
            else
              lineTo(x, y);
            reached = true;
          } else if (!prevEmpty) {
            lineTo(p.r[0], p.r[1]);
            reached = false;
          }
        } else if (lineOn && i > 0) {
          const int r = segment(qx, qy, x, y, false);
          if (r != SEG_NOTHING) reached = r == SEG_REACHED;
        } else if (in) {
          beginLine(x, y, p.wk0);
        }
        p.napv = "line";
        lineOn = true;
      } else {
        point(x, y, action, true);
        lineOn = false;
      }
    } else {
      if (in) out("(%s) %f %f label\n", psString(label).c_str(), px(x), py(y));
      lineOn = false;
    }
    prevInside = reached;
    prevEmpty = !*label;
  }
}

void regression() {
  const S_PLOT_STATE& p = plotState;
  const double y1 = p.A * p.xmill + p.B, y2 = p.A * p.xmxll + p.B;
  if (!finite(p.xmill, y1) || !finite(p.xmxll, y2) || !std::isfinite(p.S)) return;
  beginLine(p.xmill, y1, 0.5);
  lineTo(p.xmxll, y2);
  out("(Linear regression: Y = %f*X %+f   Stand.dev.=%f) %f %f label\n", p.A, p.B, p.S, -0.1 * p.ixle,
      -0.3 * p.iyle);
}

}  // namespace plotdraw

int borderCross(double x1, double y1, double x2, double y2) {
  S_PLOT_STATE& p = plotState;
  double* r = p.r;
  const double rx = p.xmx - p.xmi, ry = p.ymx - p.ymi;
  plotdraw::nudge(&x1, p.xmi, p.xmx, plotdraw::kNudgeFirst * rx);
  plotdraw::nudge(&y1, p.ymi, p.ymx, plotdraw::kNudgeFirst * ry);
  plotdraw::nudge(&x2, p.xmi, p.xmx, plotdraw::kNudgeSecond * rx);
  plotdraw::nudge(&y2, p.ymi, p.ymx, plotdraw::kNudgeSecond * ry);
  const double dx = x2 - x1, dy = y2 - y1;
  int n = 0;
  // Left and right edges: the crossing counts with its y in [ymi, ymx].
  const double xs[2] = {p.xmi, p.xmx};
  for (double e : xs) {
    if (!((e - x2) * (e - x1) < 0)) continue;
    r[n] = e;
    r[n + 1] = y1 + dy * (e - x1) / dx;
    if (!(p.ymi <= r[n + 1] && r[n + 1] <= p.ymx)) continue;
    if (n == 2) return 4;
    n = 2;
  }
  // Bottom and top edges: the crossing counts with its x strictly inside.
  const double ys[2] = {p.ymi, p.ymx};
  for (double e : ys) {
    if (!((e - y2) * (e - y1) < 0)) continue;
    r[n] = x1 + dx * (e - y1) / dy;
    r[n + 1] = e;
    if (!(p.xmi < r[n] && r[n] < p.xmx)) continue;
    if (n == 2) return 4;
    n = 2;
  }
  return n;
}

int drawAction() {
  S_PLOT_STATE& p = plotState;
  plotdraw::out("gsave\n");
  if (p.ikr < 0)
    p.ikr = 3;
  else
    plotdraw::writeColour("%.3f %.3f %.3f setrgbcolor\n", p.ikr);
  plotdraw::out("%f setlinewidth \n", p.wili);
  plotdraw::out("/sz %f def\n", p.sz);
  plotdraw::out("/%s findfont %.2f scalefont setfont\n", settingWord("PLOT.labelFont", "Times-Roman"), p.fnsz);
  if (p.npt > 0 && p.nptx > 0 && p.x && p.y) {
    if (p.napt)
      plotdraw::labelWalk();
    else if (p.napv == "line")
      plotdraw::polylineWalk();
    else
      plotdraw::markerWalk();
  }
  if (p.vx_ll_regression) plotdraw::regression();
  plotdraw::out("grestore\n");
  return 1;
}

std::string solidAction(const std::string& action) {
  std::string filled = action;
  for (char& c : filled) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; namq[i][0]; i++)
    if (filled == namq[i]) return filled;
  return action;
}
