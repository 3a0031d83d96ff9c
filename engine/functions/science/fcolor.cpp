// Colours: the function Color (nearest palette names, colour scales,
// hexadecimal names of images, per-point colours, palette names, the
// background and colour maps) and the user colour ramps of the palette,
// a colour-map text spread over the 128 entries of a user rainbow.
#include "engine/functions/science/fcolor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/io/kivimage.h"
#include "base/io/rainbow.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/functions/objects/fnresult.h"  // fnStringResult
#include "engine/functions/science/fnpeek.h"
#include "engine/io/write/colorlookup.h"  // vkfnkr3
#include "engine/io/write/imagevalues.h"  // imageGetRgb
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // paletteColor
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // bstrdup

// Fills palette ramps from colour-map texts and answers Color by trying argument patterns in turn.
// Both sides share the global palette kr, where the entries below nkr are the named colours and
// the user ramps of 128 entries follow. Helpers that return names gather text pointers and hand
// them to one routine that copies them, so the pointers must live until then. Helpers that return
// colours fill a scratch vector or matrix, and a colour map is given its range before its first
// lookup.
void setUserRainbow(const char* text, int u) {
  ColorInterpolator map(KivString(text), RRange(0, 127), false);
  for (int i = 0; i < 128; i++) {
    int at = nkr + 128 * u + i;
    if (at < 0 || at >= KR_SIZE) return;
    float rgba[4] = {0, 0, 0, 1};
    map.getColorRgbaf(i, rgba);
    kr[at].r = rgba[0], kr[at].g = rgba[1], kr[at].b = rgba[2], kr[at].a = rgba[3];
  }
}

namespace fcolor {

const char* const kHelp =
    "Rgb matrix or color names. Syntax:\n Color( grob ) => M_Nx3_rgb\n Color( <R> ) => S_colorNames from _red to "
    "_black\n Color( background ) => R_3_bkgrnd_rgb\n Color( <r_value|R_N_values> <s_rainbow> [<r_rangeMin> "
    "<r_rangeMax>] ) => R_3_rgb|M_Nx3_rgb\n Color( <M_Nx3_rgb> ) => <S_colorNames>\n Color( <imgArr_> background ) "
    "=> <S_colorNames>\n";

// The default colour scale, lowest value first.
const char* const kScale[8] = {"_red", "_orange", "_yellow", "_green", "_blue", "_navy", "_darkblue", "_black"};

// An absent range.
const double kNoRange = std::numeric_limits<double>::max();

int wrong() { return wrer("[1141] wrong arguments in function %s. %s", "Color", kHelp); }

// Sets the value alone and leaves the word's type as it is. A null record means a failed
// allocation and becomes a 0 return.
int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

// Texts as a new string array; 0 after a failed copy.
int names(S_CMWD* w, const std::vector<const char*>& texts) {
  // The texts are copied because they may point into the palette or into a caller's temporaries.
  // Null entries, such as an unnamed palette colour, become empty strings.
  S_VASTAY* r = mkbfstay(static_cast<int>(texts.size()));
  if (!r) return 0;
  for (size_t i = 0; i < texts.size(); i++)
    if (!(r->pt[i] = bstrdup(texts[i] ? texts[i] : ""))) return 0;
  return out(w, r);
}

const char* paletteName(int index) {
  // An index that fukrna does not resolve gives an empty name instead of a null access.
  const S_KRCD* k = fukrna(index);
  return k ? k->name : "";
}

// The palette colours nearest to the rows' r, g, b.
int nearestNames(S_CMWD* w, const S_VAMT* m) {
  // Three columns are the least that can be read as r, g, b; further columns are ignored.
  if (m->cols < 3) return wrong();
  std::vector<const char*> t(static_cast<size_t>(m->rows));
  for (int i = 0; i < m->rows; i++) {
    const double rgb[3] = {m->mt[i][0], m->mt[i][1], m->mt[i][2]};
    t[static_cast<size_t>(i)] = paletteName(vkfnkr3(rgb));
  }
  return names(w, t);
}

// Value v takes name floor((v - lo) / step) of the scale spread over the
// values' range widened by 1e-6 on both sides.
int scaleNames(S_CMWD* w, const S_VADBAY* d, const S_VASTAY* given) {
  const int nn = given ? given->size : 8;
  if (nn <= 0) return wrong();
  // Must come before the first value is read below; no values give an empty name array.
  if (d->size == 0) return names(w, {});
  double lo = d->pt[0], hi = d->pt[0];
  for (int i = 1; i < d->size; i++) lo = std::min(lo, d->pt[i]), hi = std::max(hi, d->pt[i]);
  // The widening also keeps the step above 0 when the values are equal: for 5 and 5 it is 2e-6 / 8
  // = 2.5e-7 instead of a division by zero.
  lo -= 1e-6, hi += 1e-6;
  // With values from 0 to 8 and the default scale, step is 8.000002 / 8 = 1.00000025. Value 0
  // gives k = 0, "_red"; value 4 falls exactly on 4, "_blue"; value 8 gives 7.999999, so k = 7,
  // "_black".
  const double step = (hi - lo) / nn;
  std::vector<const char*> t(static_cast<size_t>(d->size));
  for (int i = 0; i < d->size; i++) {
    // The quotient of a value on a boundary may fall a rounding below it.
    int k = static_cast<int>(std::floor((d->pt[i] - lo) / step + 1e-9));
    // Keeps the index inside the scale whatever the rounding did, as nn itself would read past the
    // end.
    k = std::max(0, std::min(nn - 1, k));
    t[static_cast<size_t>(i)] = given ? given->pt[k] : kScale[k];
  }
  return names(w, t);
}

// "#RRGGBB" of each image's first pixel; #010101 when it yields none.
int imageNames(S_CMWD* w, const S_VAPTAY* p) {
  std::vector<KivString> hex(static_cast<size_t>(p->size));
  for (int i = 0; i < p->size; i++) {
    // Stays in place for a null image and for one that gives fewer than three bytes.
    unsigned int c = KivColor::Unknown;
    const KivImage* im = static_cast<const KivImage*>(p->pt ? p->pt[i] : nullptr);
    if (im) {
      NumVector<unsigned char> px = imageGetRgb(*im, 0, false);
      // Packs the bytes as opaque ARGB: 255, 128, 0 becomes 0xFFFF8000.
      if (px.size() >= 3) c = 0xFF000000u | (unsigned(px[0]) << 16) | (unsigned(px[1]) << 8) | unsigned(px[2]);
    }
    hex[static_cast<size_t>(i)] = KivColor(c).hexName("#");
  }
  std::vector<const char*> t;
  // The pointers are borrowed from hex, which must stay unchanged until names has copied them.
  for (const KivString& h : hex) t.push_back(h.c_str());
  return names(w, t);
}

int pointColours(S_CMWD* w, const S_VAGROB* g) {
  S_VAMT* m = mkbfmt(g->npoints, 3);
  if (!m) return 0;
  float own[3];
  // The solid colour is looked up once and fills every row when the grob has no colours per point.
  paletteColor(g->krsolid, own);
  // Point colours lie packed in threes, so the green of point 2 is at 3 * 2 + 1 = 7.
  for (int i = 0; i < g->npoints; i++)
    for (int k = 0; k < 3; k++) m->mt[i][k] = g->kr ? g->kr[3 * i + k] : own[k];
  return out(w, m);
}

int systemNames(S_CMWD* w) {
  std::vector<const char*> t;
  // Entry 0 is left out, which makes the first name of the result that of palette entry 1.
  for (int i = 1; i < nkr; i++) t.push_back(kr[i].name);
  return names(w, t);
}

// An index outside 0 to nkr - 1 answers with an empty string, not an error; unlike the list above,
// 0 is accepted.
int systemName(S_CMWD* w, int i) { return fnStringResult(w, i >= 0 && i < nkr ? kr[i].name : ""); }

int background(S_CMWD* w) {
  S_VADBAY* r = mkbfdbay(3);
  if (!r) return 0;
  const int bg = sh->ext ? sh->ext->backgroundIndex : 0;
  // The limit is the whole table and not nkr, so an entry of a user ramp can be the background
  // too. An index outside the table gives black.
  const bool ok = bg >= 0 && bg < KR_SIZE;
  r->pt[0] = ok ? kr[bg].r : 0., r->pt[1] = ok ? kr[bg].g : 0., r->pt[2] = ok ? kr[bg].b : 0.;
  return out(w, r);
}

// The colour map of text over the range, or null after the message of a
// reversed range.
bool mapOf(ColorInterpolator* map, double lo, double hi) {
  // Testing lo is enough, because the patterns set both bounds or neither. Without a range the map
  // keeps the one it was built with.
  if (lo == kNoRange) return true;
  // Equal bounds are let through; just a reversed pair is refused.
  if (lo > hi) {
    wrer(" invalid range specified: (%lf,%lf)", lo, hi);
    return false;
  }
  map->setRange(RRange(lo, hi));
  return true;
}

void rgbOf(const ColorInterpolator& map, double v, double out3[3]) {
  const KivColor c = map.getColor(v);
  // Scales a component so that 255 becomes 1 and 51 becomes 0.2.
  out3[0] = c.red() * 0.00392156862745098;
  out3[1] = c.green() * 0.00392156862745098;
  out3[2] = c.blue() * 0.00392156862745098;
}

int valueColour(S_CMWD* w, double v, const char* text, double lo, double hi) {
  ColorInterpolator map{KivString(text ? text : "")};
  // The range is checked before the record is made, so a reversed range allocates nothing.
  if (!mapOf(&map, lo, hi)) return 0;
  S_VADBAY* r = mkbfdbay(3);
  if (!r) return 0;
  rgbOf(map, v, r->pt);
  return out(w, r);
}

int valueColours(S_CMWD* w, const S_VADBAY* d, const char* text, double lo, double hi) {
  ColorInterpolator map{KivString(text ? text : "")};
  if (!mapOf(&map, lo, hi)) return 0;
  S_VAMT* m = mkbfmt(d->size, 3);
  if (!m) return 0;
  // One map serves all the values, so its text is parsed once.
  for (int i = 0; i < d->size; i++) {
    double rgb[3];
    rgbOf(map, d->pt[i], rgb);
    for (int k = 0; k < 3; k++) m->mt[i][k] = static_cast<float>(rgb[k]);
  }
  return out(w, m);
}

}  // namespace fcolor

int f_cOLOR(S_CMWD* w) {
  using namespace fcolor;
  S_VAMT* m = nullptr;
  S_VASLAT* sel = nullptr;
  S_VADBAY* d = nullptr;
  S_VASTAY* sa = nullptr;
  S_VAPTAY* images = nullptr;
  S_VAGROB* g = nullptr;
  S_CMWD* k = nullptr;
  const char* s = nullptr;
  double v = 0, lo = kNoRange, hi = kNoRange;
  int i = 0;
  if (gefuar(0, "M(a)", &sel)) {
    wrer("[1140] Not active yet");
    return wrong();
  }
  if (gefuar(0, "S(M)", &m)) return nearestNames(w, m);
  if (gefuar(0, "S(DS)", &d, &sa)) return scaleNames(w, d, sa);
  if (gefuar(0, "S(D)", &d)) return scaleNames(w, d, nullptr);
  // The next pattern can match with a command word other than background. The mark lets the
  // arguments be put back, so the patterns after it see them as they were.
  FnArgsMark mark(w);
  if (gefuar(0, "S(wc)", &images, &k)) {
    if (k->code == cm_background) return imageNames(w, images);
    mark.restore();
  }
  if (gefuar(0, "M(g)", &g)) return pointColours(w, g);
  if (gefuar(0, "S({system})", &k)) return systemNames(w);
  if (gefuar(0, "s({system}i)", &k, &i)) return systemName(w, i);
  if (gefuar(0, "D({background})", &k)) return background(w);
  // The form without a range is not handed lo and hi, so they keep kNoRange and mapOf leaves the
  // map's range alone.
  if (gefuar(0, "D(ds)", &v, &s) || gefuar(0, "D(dsdd)", &v, &s, &lo, &hi)) return valueColour(w, v, s, lo, hi);
  if (gefuar(0, "M(Ds)", &d, &s) || gefuar(0, "M(Dsdd)", &d, &s, &lo, &hi)) return valueColours(w, d, s, lo, hi);
  return wrong();
}
