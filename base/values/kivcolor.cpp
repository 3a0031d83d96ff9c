// KivColor and KivPen: channel conversion, the named-colour table and its
// look-ups, "#" hex and name parsing, HSV, light, blend and saturate, and
// the 4-byte, old and pen binary forms.
#include "base/values/kivcolor.h"

#include <cmath>    // for floor
#include <cstring>  // for strcmp

#include "base/io/ubinstream.h"
#include "base/values/gvector.h"
#include "base/values/kivctools.h"  // for iirnnu_
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

namespace kivcolor_cpp {

struct NamedColor {
  const char* name;
  unsigned int rgba;
  NamedColorPriority priority;
};

// The SVG 1.1 colour keywords plus "transparent" and "void", in strictly
// ascending strcmp order of their names, which namedColorIndex bisects.
// Constant-initialised, so it is in place before any other code runs.
const NamedColor NamedColorTable[KivColor::NamedColorCount] = {
    {"aliceblue", 0xFFF0F8FF, 1},
    {"antiquewhite", 0xFFFAEBD7, 1},
    {"aqua", 0xFF00FFFF, 1},
    {"aquamarine", 0xFF7FFFD4, 1},
    {"azure", 0xFFF0FFFF, 1},
    {"beige", 0xFFF5F5DC, 1},
    {"bisque", 0xFFFFE4C4, 1},
    {"black", 0xFF000000, 3},
    {"blanchedalmond", 0xFFFFEBCD, 1},
    {"blue", 0xFF0000FF, 3},
    {"blueviolet", 0xFF8A2BE2, 1},
    {"brown", 0xFFA52A2A, 2},
    {"burlywood", 0xFFDEB887, 1},
    {"cadetblue", 0xFF5F9EA0, 1},
    {"chartreuse", 0xFF7FFF00, 1},
    {"chocolate", 0xFFD2691E, 1},
    {"coral", 0xFFFF7F50, 1},
    {"cornflowerblue", 0xFF6495ED, 1},
    {"cornsilk", 0xFFFFF8DC, 1},
    {"crimson", 0xFFDC143C, 1},
    {"cyan", 0xFF00FFFF, 3},
    {"darkblue", 0xFF00008B, 3},
    {"darkcyan", 0xFF008B8B, 3},
    {"darkgoldenrod", 0xFFB8860B, 1},
    {"darkgray", 0xFFA9A9A9, 3},
    {"darkgreen", 0xFF006400, 3},
    {"darkgrey", 0xFFA9A9A9, 0},
    {"darkkhaki", 0xFFBDB76B, 1},
    {"darkmagenta", 0xFF8B008B, 3},
    {"darkolivegreen", 0xFF556B2F, 1},
    {"darkorange", 0xFFFF8C00, 1},
    {"darkorchid", 0xFF9932CC, 1},
    {"darkred", 0xFF8B0000, 3},
    {"darksalmon", 0xFFE9967A, 1},
    {"darkseagreen", 0xFF8FBC8F, 1},
    {"darkslateblue", 0xFF483D8B, 1},
    {"darkslategray", 0xFF2F4F4F, 1},
    {"darkslategrey", 0xFF2F4F4F, 0},
    {"darkturquoise", 0xFF00CED1, 1},
    {"darkviolet", 0xFF9400D3, 1},
    {"deeppink", 0xFFFF1493, 1},
    {"deepskyblue", 0xFF00BFFF, 1},
    {"dimgray", 0xFF696969, 1},
    {"dimgrey", 0xFF696969, 0},
    {"dodgerblue", 0xFF1E90FF, 1},
    {"firebrick", 0xFFB22222, 1},
    {"floralwhite", 0xFFFFFAF0, 1},
    {"forestgreen", 0xFF228B22, 1},
    {"fuchsia", 0xFFFF00FF, 1},
    {"gainsboro", 0xFFDCDCDC, 1},
    {"ghostwhite", 0xFFF8F8FF, 1},
    {"gold", 0xFFFFD700, 2},
    {"goldenrod", 0xFFDAA520, 1},
    {"gray", 0xFF808080, 3},
    {"green", 0xFF008000, 1},
    {"greenyellow", 0xFFADFF2F, 1},
    {"grey", 0xFF808080, 0},
    {"honeydew", 0xFFF0FFF0, 1},
    {"hotpink", 0xFFFF69B4, 1},
    {"indianred", 0xFFCD5C5C, 1},
    {"indigo", 0xFF4B0082, 1},
    {"ivory", 0xFFFFFFF0, 1},
    {"khaki", 0xFFF0E68C, 1},
    {"lavender", 0xFFE6E6FA, 1},
    {"lavenderblush", 0xFFFFF0F5, 1},
    {"lawngreen", 0xFF7CFC00, 1},
    {"lemonchiffon", 0xFFFFFACD, 1},
    {"lightblue", 0xFFADD8E6, 1},
    {"lightcoral", 0xFFF08080, 1},
    {"lightcyan", 0xFFE0FFFF, 1},
    {"lightgoldenrodyellow", 0xFFFAFAD2, 1},
    {"lightgray", 0xFFD3D3D3, 3},
    {"lightgreen", 0xFF90EE90, 1},
    {"lightgrey", 0xFFD3D3D3, 0},
    {"lightpink", 0xFFFFB6C1, 1},
    {"lightsalmon", 0xFFFFA07A, 1},
    {"lightseagreen", 0xFF20B2AA, 1},
    {"lightskyblue", 0xFF87CEFA, 1},
    {"lightslategray", 0xFF778899, 1},
    {"lightslategrey", 0xFF778899, 0},
    {"lightsteelblue", 0xFFB0C4DE, 1},
    {"lightyellow", 0xFFFFFFE0, 3},
    {"lime", 0xFF00FF00, 3},
    {"limegreen", 0xFF32CD32, 1},
    {"linen", 0xFFFAF0E6, 1},
    {"magenta", 0xFFFF00FF, 3},
    {"maroon", 0xFF800000, 2},
    {"mediumaquamarine", 0xFF66CDAA, 1},
    {"mediumblue", 0xFF0000CD, 1},
    {"mediumorchid", 0xFFBA55D3, 1},
    {"mediumpurple", 0xFF9370DB, 1},
    {"mediumseagreen", 0xFF3CB371, 1},
    {"mediumslateblue", 0xFF7B68EE, 1},
    {"mediumspringgreen", 0xFF00FA9A, 1},
    {"mediumturquoise", 0xFF48D1CC, 1},
    {"mediumvioletred", 0xFFC71585, 1},
    {"midnightblue", 0xFF191970, 1},
    {"mintcream", 0xFFF5FFFA, 1},
    {"mistyrose", 0xFFFFE4E1, 1},
    {"moccasin", 0xFFFFE4B5, 1},
    {"navajowhite", 0xFFFFDEAD, 1},
    {"navy", 0xFF000080, 1},
    {"oldlace", 0xFFFDF5E6, 1},
    {"olive", 0xFF808000, 2},
    {"olivedrab", 0xFF6B8E23, 1},
    {"orange", 0xFFFFA500, 2},
    {"orangered", 0xFFFF4500, 1},
    {"orchid", 0xFFDA70D6, 1},
    {"palegoldenrod", 0xFFEEE8AA, 1},
    {"palegreen", 0xFF98FB98, 1},
    {"paleturquoise", 0xFFAFEEEE, 1},
    {"palevioletred", 0xFFDB7093, 1},
    {"papayawhip", 0xFFFFEFD5, 1},
    {"peachpuff", 0xFFFFDAB9, 1},
    {"peru", 0xFFCD853F, 1},
    {"pink", 0xFFFFC0CB, 2},
    {"plum", 0xFFDDA0DD, 1},
    {"powderblue", 0xFFB0E0E6, 1},
    {"purple", 0xFF800080, 1},
    {"red", 0xFFFF0000, 3},
    {"rosybrown", 0xFFBC8F8F, 1},
    {"royalblue", 0xFF4169E1, 1},
    {"saddlebrown", 0xFF8B4513, 1},
    {"salmon", 0xFFFA8072, 1},
    {"sandybrown", 0xFFF4A460, 1},
    {"seagreen", 0xFF2E8B57, 1},
    {"seashell", 0xFFFFF5EE, 1},
    {"sienna", 0xFFA0522D, 1},
    {"silver", 0xFFC0C0C0, 1},
    {"skyblue", 0xFF87CEEB, 1},
    {"slateblue", 0xFF6A5ACD, 1},
    {"slategray", 0xFF708090, 1},
    {"slategrey", 0xFF708090, 0},
    {"snow", 0xFFFFFAFA, 1},
    {"springgreen", 0xFF00FF7F, 1},
    {"steelblue", 0xFF4682B4, 1},
    {"tan", 0xFFD2B48C, 1},
    {"teal", 0xFF008080, 1},
    {"thistle", 0xFFD8BFD8, 1},
    {"tomato", 0xFFFF6347, 1},
    {"transparent", 0x00000000, 0},
    {"turquoise", 0xFF40E0D0, 2},
    {"violet", 0xFFEE82EE, 1},
    {"void", 0x00000000, 0},
    {"wheat", 0xFFF5DEB3, 1},
    {"white", 0xFFFFFFFF, 3},
    {"whitesmoke", 0xFFF5F5F5, 1},
    {"yellow", 0xFFFFFF00, 3},
    {"yellowgreen", 0xFF9ACD32, 1},
};

// Old-form alpha codes: 0..250 scaled alpha, then the special codes.
constexpr unsigned int OldAlphaMax = 250;
constexpr unsigned int OldUnknownCode = 251;
constexpr unsigned int OldSkipCode = 252;

unsigned int pack(unsigned int a, unsigned int r, unsigned int g, unsigned int b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// floor(x + 0.5) as a channel; the caller keeps x within range.
unsigned int roundChannel(double x) {
  return static_cast<unsigned int>(static_cast<long long>(std::floor(x + 0.5)));
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#" and 3, 4, 6 or 8 hex digits; the fourth digit or pair is ignored.
KivColor parseHex(const KivString& text) {
  int n = text.length();
  for (int i = 1; i < n; ++i)
    if (hexDigit(text[i]) < 0) return KivColor();
  unsigned int rgb[3];
  if (n == 4 || n == 5) {
    for (int k = 0; k < 3; ++k) rgb[k] = 16u * hexDigit(text[1 + k]);
  } else if (n == 7 || n == 9) {
    for (int k = 0; k < 3; ++k)
      rgb[k] = 16u * hexDigit(text[1 + 2 * k]) + hexDigit(text[2 + 2 * k]);
  } else {
    return KivColor();
  }
  return KivColor(pack(0xFF, rgb[0], rgb[1], rgb[2]));
}

// Skips a u32 byte count and that many bytes; false past the end.
bool skipCountedBytes(IBinStream* is) {
  unsigned int n = 0;
  if (!is->read4(n)) return false;
  return is->skip(static_cast<int64_t>(n));
}

}  // namespace kivcolor_cpp

using namespace kivcolor_cpp;

KivColor::KivColor(double r, double g, double b) { setRgbOpaqueF(r, g, b); }

unsigned int KivColor::colorF(double x) { return roundChannel(255.0 * x); }

void KivColor::setRgbaF(double r, double g, double b, double a) {
  setComputed(pack(colorF(a), colorF(r), colorF(g), colorF(b)));
}

void KivColor::setRgbOpaqueF(double r, double g, double b) {
  rgba_ = pack(0xFF, colorF(r), colorF(g), colorF(b));
}

bool KivColor::checkSetRgbOpaqueF(double r, double g, double b) {
  const double channels[3] = {r, g, b};
  for (double x : channels) {
    double c = std::floor(255.0 * x + 0.5);
    if (!(c >= 0.0 && c <= 255.0)) return false;  // NaN fails too
  }
  setRgbOpaqueF(r, g, b);
  return true;
}

KivColor KivColor::namedColorByIndex(int index) {
  return KivColor(NamedColorTable[index].rgba);
}

int KivColor::namedColorIndex(const char* name) {
  if (!name) return -1;
  int lo = 0, hi = NamedColorCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = std::strcmp(name, NamedColorTable[mid].name);
    if (c == 0) return mid;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

KivColor KivColor::randomNamedColor() {
  return namedColorByIndex(static_cast<int>(iirnnu_(0, NamedColorCount)));
}

KivStringVector KivColor::listNamedColors(GVector<KivColor>* colors,
                                          NamedColorPriority minPriority,
                                          GVector<int>* indices) {
  KivStringVector names;
  names.clear();
  GVector<KivColor> cs;
  GVector<int> is;
  cs.reserve(0);
  is.reserve(0);
  for (int i = 0; i < NamedColorCount; ++i) {
    if (NamedColorTable[i].priority < minPriority) continue;
    names.append(KivString(NamedColorTable[i].name));
    cs.append(KivColor(NamedColorTable[i].rgba));
    is.append(i);
  }
  if (colors) *colors = cs;
  if (indices) *indices = is;
  return names;
}

KivColor KivColor::fromString(const KivString& text) {
  if (text.isEmpty() || text[0] != '#') {
    int i = namedColorIndex(text.c_str());
    return i < 0 ? KivColor() : namedColorByIndex(i);
  }
  return parseHex(text);
}

KivString KivColor::hexName(const char* prefix) const {
  return KivString::printf("%s%06X", prefix ? prefix : "", rgba_ & 0xFFFFFFu);
}

KivString KivColor::niceName() const { return hexName("#"); }

void KivColor::toHsv(double& h, double& s, double& v) const {
  double r = red() / 255.0, g = green() / 255.0, b = blue() / 255.0;
  double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  v = mx;
  h = -1;
  if (mx == 0) {
    s = 0;
    return;
  }
  s = (mx - mn) / mx;
  if (s == 0) return;
  double d = mx - mn;
  if (r == mx)
    h = 60 * ((g - b) / d);
  else if (g == mx)
    h = 60 * ((b - r) / d + 2);
  else
    h = 60 * ((r - g) / d + 4);
  if (h < 0) h += 360;
}

void KivColor::fromHsv(double h, double s, double v) {
  unsigned int a = rgba_ & 0xFF000000u;
  if (s == 0) {
    unsigned int c = roundChannel(255 * v);
    setComputed(a | pack(0, c, c, c));
    return;
  }
  double sector = std::floor(h / 60);
  if (!(sector >= 0 && sector <= 5)) return;
  int i = static_cast<int>(sector);
  double f = h / 60 - i;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  const double* c = rgb[i];
  setComputed(a | pack(0, roundChannel(255 * c[0]), roundChannel(255 * c[1]),
                       roundChannel(255 * c[2])));
}

KivColor KivColor::light() const {
  double h, s, v;
  toHsv(h, s, v);
  v *= 1.5;
  if (v > 1) {
    s -= v - 1;
    if (s < 0) s = 0;
    v = 1;
  }
  KivColor out(*this);
  out.fromHsv(h, s, v);
  return out;
}

KivColor KivColor::blendOpaqueWith(const KivColor& other, double t) const {
  auto mix = [t](int c, int o) { return roundChannel(c * (1 - t) + o * t); };
  KivColor out;
  out.setComputed(pack(alpha(), mix(red(), other.red()), mix(green(), other.green()),
                       mix(blue(), other.blue())));
  return out;
}

KivColor KivColor::saturate() const {
  int r = red(), g = green(), b = blue();
  int m = r < g ? (r < b ? r : b) : (g < b ? g : b);
  r -= m;
  g -= m;
  b -= m;
  int h = r > g ? (r > b ? r : b) : (g > b ? g : b);
  if (h == 0) h = 1;
  double factor = (255.0 + h) / (2.0 * h);
  KivColor out;
  out.setComputed(pack(alpha(), roundChannel(r * factor), roundChannel(g * factor),
                       roundChannel(b * factor)));
  return out;
}

bool KivColor::writeBinary4(OBinStream* os) const { return os->write4(rgba_); }

bool KivColor::readBinary4(IBinStream* is) {
  unsigned int v = 0;
  if (!is->read4(v)) return false;
  rgba_ = v;
  return true;
}

bool KivColor::writeBinary_old(OBinStream* os) const {
  unsigned int code = roundChannel(roundChannel(alpha() / 255.0 * OldAlphaMax));
  if (code > OldAlphaMax) code = OldAlphaMax;
  return os->write4((rgba_ & 0x00FFFFFFu) << 8 | code);
}

bool KivColor::readBinary_old(IBinStream* is) {
  unsigned int word = 0;
  if (!is->read4(word)) return false;
  unsigned int code = word & 0xFF;
  if (code == OldUnknownCode) {
    rgba_ = Unknown;
    return true;
  }
  if (code == OldSkipCode && !skipCountedBytes(is)) return false;
  unsigned int a = code <= OldAlphaMax ? roundChannel(code / 250.0 * 255) : 0xFFu;
  setComputed(a << 24 | word >> 8);
  return true;
}

// A pen with bit 31 set announces a trailer; an empty one keeps it readable.
bool KivPen::writeBinary(OBinStream* os) const {
  if (!os->write4(value_)) return false;
  return (value_ & 0x80000000u) ? os->write4(0u) : true;
}

bool KivPen::readBinary(IBinStream* is) {
  unsigned int v = 0;
  if (!is->read4(v)) return false;
  if ((v & 0x80000000u) && !skipCountedBytes(is)) return false;
  value_ = v;
  return true;
}
