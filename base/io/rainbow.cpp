// Colour maps: the text form (colours, range, discrete or curve field,
// "light"), value-to-colour lookups, pinwheels by hue rotation and the
// 44-colour pastel palette.
#include "base/io/rainbow.h"

#include <cmath>
#include <cstdlib>

#include "base/values/kivstring.h"
#include "base/values/kivstringrep.h"

namespace {

const double kTiny = 2.220446049250313e-15;
const double kByteToUnit = 0.00392156862745098;

// The adjacent literals join into one text, so each row but the last must end in "/", or two
// colours would run together into one name.
const char* const kPastel =
    "#ffffa0/#aff0fa/#ffa5ff/#e6f0cd/#fffaa0/#b9fff0/#faffa0/#ffbee1/#fabef0/#faf5aa/"
    "#a0fffa/#e6c8eb/#fffaaf/#b4f0f5/#ffb9e6/#ebfac3/#fab4fa/#b9faeb/#ffd7c3/#b4ffeb/"
    "#ffaff0/#cde1fa/#faa5ff/#ffdcd2/#b4faeb/#c8ebfa/#ebafff/#faffa5/#b4faf0/#f5a5ff/"
    "#aff0ff/#faa5fa/#f0e6c8/#b9fafa/#e6c3f0/#e6ffb9/#facde1/#befae1/#ffaffa/#f0cde1/"
    "#faf0af/#aafff0/#d2d7f5/#ffc8d7";

// floor(v·255 + 0.5), held in 0 to 255 so that stray inputs (negative,
// above 1, NaN) never reach an out-of-range conversion.
unsigned int floatChannel(float v) {
  // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
  double c = std::floor(v * 255.0 + 0.5);
  // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
  if (!(c > 0)) return 0;
  return c >= 255 ? 255u : static_cast<unsigned int>(c);
}

// Reads three floats and forces full alpha, so callers need not supply a fourth.
KivColor opaqueFromFloats(const float* c) {
  return KivColor(0xFF000000u | (floatChannel(c[0]) << 16) | (floatChannel(c[1]) << 8) |
                  floatChannel(c[2]));
}

void channels(const KivColor& c, float* out) {
  out[0] = static_cast<float>(c.red() * kByteToUnit);
  out[1] = static_cast<float>(c.green() * kByteToUnit);
  out[2] = static_cast<float>(c.blue() * kByteToUnit);
  out[3] = static_cast<float>(c.alpha() * kByteToUnit);
}

// NaN fails both tests and passes through unchanged; getColorRgbaf deals with it later.
double clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

}  // namespace

ColorInterpolator::ColorInterpolator()
    : scale(0), discrete(false), pinwheel(false), rangeGiven(false) {
  range = RRange(0, 1);
}

ColorInterpolator::ColorInterpolator(const KivString& text)
    : scale(0), discrete(false), pinwheel(false), rangeGiven(false) {
  range = RRange(0, 1);
  makeRainbow(text, false, RRange(0, 1), 0);
}

ColorInterpolator::ColorInterpolator(const KivString& text, const RRange& r, bool noRange)
    : scale(0), discrete(false), pinwheel(false), rangeGiven(false) {
  range = RRange(0, 1);
  makeRainbow(text, noRange, r, 0);
}

ColorInterpolator::ColorInterpolator(bool isDiscrete, const KivString& text)
    : scale(0), discrete(isDiscrete), pinwheel(false), rangeGiven(false) {
  range = RRange(0, 1);
  makeRainbow(text, false, RRange(0, 1), 0);
}

ColorInterpolator::ColorInterpolator(bool isDiscrete, const KivString& text, int steps)
    : scale(0), discrete(isDiscrete), pinwheel(false), rangeGiven(false) {
  range = RRange(0, 1);
  makeRainbow(text, false, RRange(0, 1), steps);
}

ColorInterpolator::ColorInterpolator(Palette p)
    : scale(0), discrete(true), pinwheel(false), rangeGiven(false) {
  if (p != PastelPalette) return;  // keeps the empty range and no colours
  range = RRange(0, 1);
  makeRainbow(KivString(kPastel), false, RRange(0, 1), 0);
}

ColorInterpolator::~ColorInterpolator() {}

bool ColorInterpolator::makeRainbow(const KivString& text, bool noRange, const RRange& dflt,
                                    int steps) {
  // Copied before initRainbow, which resets the member range, in case dflt refers to that member.
  // The flags and the curve are not reset there, so they carry over from earlier text unless the
  // new text sets them.
  RRange r = dflt;
  initRainbow();
  GVector<KivString> fields = text.split(',', KeepEmptyParts);
  // The first three fields are colours, range and kind, so "light" counts from the fourth on, as
  // in "red/blue,0:10,discrete,light".
  bool light = false;
  for (int i = 3; i < fields.size(); ++i)
    if (fields[i] == "light") light = true;
  GVector<KivString> names;
  if (fields.size() > 0) names = fields[0].split('/', KeepEmptyParts);
  if (names.isEmpty()) names = GVector<KivString>(1, KivString(""));  // one empty name
  GVector<KivColor> list(names.size());
  for (int i = 0; i < names.size(); ++i) {
    KivColor c = KivColor::fromString(names[i]);
    // An unrecognised name becomes opaque black instead of being dropped, so the other colours
    // keep their positions.
    if (c.isUnknown()) c = KivColor(0xFF000000u);
    else if (light) c = c.light();
    list.setAt(i, c);
  }
  // Here "pinwheel" stands in the range's place, and the later fields are not read as a kind. The
  // number of colours comes from steps alone, so steps = 0 leaves the list empty.
  if (fields.size() > 1 && fields[1] == "pinwheel") {
    pinwheel = true;
    discrete = true;
    makePinwheel(list, steps);
    return true;
  }
  if (!noRange && fields.size() > 1 && !fields[1].isEmpty()) {
    int colon = fields[1].find(KivString(":"));
    if (colon >= 0) {
      KivString lo = fields[1].mid(0, colon);
      KivString hi = fields[1].mid(colon + 1);
      double mn = std::strtod(lo.c_str(), nullptr);
      double mx = std::strtod(hi.c_str(), nullptr);
      // A reversed range such as "9:3" is ignored and the default stays; equal ends are accepted
      // and lead to a scale of 0.
      if (mn <= mx) {
        r = RRange(mn, mx);
        rangeGiven = true;
      }
    }
  }
  // A curve's text uses "/" and ":" but no comma, so it survives the split as one field, for
  // example "linear/0:0/1:1".
  if (fields.size() > 2 && !fields[2].isEmpty()) {
    if (fields[2] == "discrete") discrete = true;
    else curve.fromString(fields[2]);
  }
  allocRainbow(list, r);
  return true;
}

bool ColorInterpolator::update(const KivString& text) {
  // The present range serves as the default, so text without a range field keeps it.
  RRange r = range;
  return makeRainbow(text, false, r, 0);
}

void ColorInterpolator::update() {
  // Local copies are handed over because allocRainbow assigns to these same members. For a
  // continuous map the call recomputes scale after range was changed directly.
  GVector<KivColor> c = colors;
  RRange r = range;
  allocRainbow(c, r);
}

void ColorInterpolator::setRange(const RRange& r) {
  range = r;
  double w = r.max - r.min;
  // scale is the reciprocal of the width: 10 to 30 gives 0.05, so 25 maps to 0.75. A width near 0
  // gives 0 instead of a division, which places every finite value at the start of the range.
  scale = std::fabs(w) > kTiny ? 1.0 / w : 0.0;
}

void ColorInterpolator::allocRainbow(const GVector<KivColor>& c, const RRange& r) {
  colors = c;
  // Discrete maps index colours by the value itself, so the range and scale are left alone.
  if (!discrete) setRange(r);
}

void ColorInterpolator::initRainbow() {
  range = RRange(0, 1);
  colors = GVector<KivColor>();
}

void ColorInterpolator::freeRainbow() { initRainbow(); }

void ColorInterpolator::makeRainbowRgbf(float* c1, float* c2, float* c3, const RRange& r) {
  GVector<KivColor> c;
  c.append(opaqueFromFloats(c1));
  c.append(opaqueFromFloats(c2));
  c.append(opaqueFromFloats(c3));
  allocRainbow(c, r);
}

void ColorInterpolator::makeRainbowRgbf(float* c1, float* c2, const RRange& r) {
  GVector<KivColor> c;
  c.append(opaqueFromFloats(c1));
  c.append(opaqueFromFloats(c2));
  allocRainbow(c, r);
}

void ColorInterpolator::makePinwheel(const GVector<KivColor>& base, int n) {
  if (n < 0) n = 0;
  GVector<KivColor> out(n, KivColor(0xFF000000u));
  int m = base.size();
  // For one base colour and up to three steps, rotating the channels replaces the hue arithmetic:
  // red gives red, green, blue.
  if (n > 0 && m == 1 && n <= 3) {
    out.setAt(0, base[0]);
    for (int i = 1; i < n; ++i) {
      KivColor p = out[i - 1];
      // Rotate the channels: new red = blue, green = red, blue = green.
      out.setAt(i, KivColor(0xFF000000u | (unsigned(p.blue()) << 16) |
                            (unsigned(p.red()) << 8) | unsigned(p.green())));
    }
  } else if (m > 0 && n > 0) {
    // Each pass writes the base colours once more, turned by a further 360 · m / n degrees. With m
    // = 2 and n = 5 the shifts are 0, 144 and 288, and the last pass fills just index 4. When m
    // divides n, the extra pass writes nothing.
    for (int r = 0; r <= n / m; ++r) {
      double shift = static_cast<double>(r) * 360.0 * m / n;
      for (int k = 0; k < m && k + r * m < n; ++k) {
        double h, s, v;
        base[k].toHsv(h, s, v);
        KivColor c(0xFF000000u);
        c.fromHsv(std::fmod(h + shift, 360.0), s, v);
        c.setRgba(c.rgba() | 0xFF000000u);
        out.setAt(k + r * m, c);
      }
    }
  }
  colors = out;
}

// The result is a position in the colour list, not a colour. Discrete positions are whole and may
// be negative: with 5 colours, 7.9 gives 2 and -1 gives -1, which getColorRgbaf wraps to 4.
double ColorInterpolator::mapValue(double v) const {
  int n = colors.size();
  if (discrete) {
    if (n == 0) return 0;  // no colours: no remainder to take
    // The C remainder of floor(v), taken in double so that values beyond
    // the int range (and NaN, answered 0) need no conversion.
    double r = std::fmod(std::floor(v), static_cast<double>(n));
    return r == r ? r : 0;
  }
  if (v < range.min) v = range.min;
  else if (v > range.max) v = range.max;
  // For range 0 to 10 and three colours, 7.5 gives t = 0.75 and position 1.5 when no curve is set,
  // halfway between the second and third colours. With a curve, t is clamped because a spline can
  // overshoot 0 to 1.
  double t = (v - range.min) * scale;
  if (curve.hasPoints())
    t = clamp01(splint(curve.xs, curve.ys, curve.y2, -1, !curve.isSpline, t));
  return (n - 1) * t;
}

double ColorInterpolator::unmapValue(double p) const {
  int n = colors.size();
  if (n < 2) return 0;
  if (discrete) return p;
  double t = p / (n - 1);
  // The inverse follows straight segments even for a spline, so there it only approximates undoing
  // mapValue. The curve's ys must ascend for the search.
  if (curve.hasPoints()) t = clamp01(splinv(curve.xs, curve.ys, -1, true, t));
  return range.min + (range.max - range.min) * t;
}

bool ColorInterpolator::getColorRgbaf(double v, float* rgba) const {
  int n = colors.size();
  if (n == 0) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    return false;
  }
  double p = mapValue(v);
  // A negative discrete remainder wraps to the end of the list; NaN and any
  // other stray position are held on the list.
  if (discrete && p < 0) p += n;
  // The negated test catches NaN as well as negative positions; without it the conversion to int
  // below would be undefined.
  if (!(p >= 0)) p = 0;
  if (p > n - 1) p = n - 1;
  int i = static_cast<int>(std::floor(p));
  if (i >= n - 1) {
    channels(colors[n - 1], rgba);
    return true;
  }
  // Here i is at most n - 2, so colour i + 1 exists. Discrete positions are whole, making f = 0
  // and leaving colour i unblended.
  double f = p - i;
  float a[4], b[4];
  channels(colors[i], a);
  channels(colors[i + 1], b);
  for (int k = 0; k < 4; ++k) rgba[k] = static_cast<float>((1 - f) * a[k] + f * b[k]);
  return true;
}

KivColor ColorInterpolator::getColor(double v) const {
  float c[4];
  if (!getColorRgbaf(v, c)) return KivColor(KivColor::Unknown);
  unsigned int rgba = (floatChannel(c[3]) << 24) | (floatChannel(c[0]) << 16) |
                      (floatChannel(c[1]) << 8) | floatChannel(c[2]);
  // Unknown is reserved for a map without colours, so a blended result that happens to have that
  // bit pattern is replaced by 0.
  return KivColor(rgba == KivColor::Unknown ? 0u : rgba);
}

GVector<KivColor> ColorInterpolator::getColors(const NumVector<double>& values) {
  if (values.isNull()) return GVector<KivColor>();
  GVector<KivColor> out(values.size());
  for (int i = 0; i < values.size(); ++i) out.setAt(i, getColor(values[i]));
  return out;
}

KivString ColorInterpolator::toString() const {
  KivString s("");
  for (int i = 0; i < colors.size(); ++i) {
    if (i > 0) s += "/";
    s += colors[i].niceName();
  }
  if (rangeGiven) {
    // A discrete map writes 0 to its colour count in place of the stored range, which it does not
    // use.
    double lo = discrete ? 0.0 : range.min;
    double hi = discrete ? static_cast<double>(colors.size()) : range.max;
    s += KivStringRep(",%1:%2").arg(lo, "").arg(hi, "").s();
  }
  // Without a range an empty second field is written, so that "discrete" or the curve still lands
  // in the third, as in "red/blue,,discrete". "light" is not written because the stored colours
  // are already lightened.
  const char* gap = rangeGiven ? "" : ",";
  if (pinwheel) {
    s += gap;
    s += ",pinwheel";
  } else if (discrete) {
    s += gap;
    s += ",discrete";
  } else if (curve.hasPoints()) {
    s += gap;
    s += ",";
    s += curve.toString();
  }
  return s;
}

void ColorInterpolator::initFrom(const ColorInterpolator& other) {
  discrete = other.discrete;
  rangeGiven = other.rangeGiven;
  colors = other.colors;
  curve = other.curve;
  range = other.range;
  scale = other.scale;
}
