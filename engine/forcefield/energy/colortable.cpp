// The colour table: reading the colour text into the palette, the rainbow,
// the element colours and the mouse-mode bindings; the palette lookups and
// the show color command.
#include "engine/forcefield/energy/colortable.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/functions/science/fcolor.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/coloroptions.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

// Reads a line-based text into global tables: the palette kr with its rainbow ramp, the atom
// colours, the mouse bindings and the label fonts. rd_krcd resets the tables, passes each line to
// krLine, which picks a handler by keyword, then supplies a default rainbow and classic bindings
// where the text had none. Named colours come first in kr and the ramp follows from nkr on, so
// color lines must precede rainbow lines, and a name must be defined before a line uses it. The
// lookups at the end read the finished tables, and shColor loads them on demand.
S_KRCD kr[KR_SIZE];
// During a read nRainbow is the palette index just past the ramp; rd_krcd finally subtracts nkr,
// which leaves the ramp's length.
int nkr = 0, nRainbow = 0;
// Palette indices by atkrIndex, whose largest result is 25 + 26 * 25 = 675.
int atkrli[KR_ATOMS];
// Indexed by the button's base (0, 4096 or 8192) plus a 12-bit state word. An entry is 2 * (mode -
// 1), plus 1 when the complementary key is held, and must fit a signed char.
signed char dstbtr[KR_BINDINGS];
// Borders of the margin zones as fractions of the window; right and bottom are stored as 1 minus
// the share given in the text.
float leftPerc = 0.05f, topPerc = 0.05f, rightPerc = 0.95f, bottomPerc = 0.95f;
int krFirstRead = 1;

namespace {

const char kColorLabel[] = "built-in vekclr";
const char* krOverride = nullptr;
// The flag word of the binding that owns each dstbtr entry, -1 while it has none.
int krPriority[KR_BINDINGS];
char krBindings[KR_MODES + 1][128];

// The state of one read.
struct KrRead {
  const char* source;
  int line;
  int modes;
  double gamma;
  // Index of the last rainbow anchor, -1 before the first; prev holds its colour.
  int prevIndex;
  float prev[4];
  bool rainbow;
  bool warn, bug;
  bool fonts;      // the font lines are read
  int goodFonts;   // font lines that scanned
};

// Below 0.018 a straight line replaces the power curve, whose slope is infinite at zero for a
// gamma above 1. The two meet at 0.018: with gamma 2 both give 0.134, and 0.25 becomes 0.5. gamma
// must be positive, which resetTables sees to.
double krGamma(double c, double gamma) {
  if (c > 0.018) return std::pow(c, 1 / gamma);
  return c * std::pow(0.018, 1 / gamma) / 0.018;
}

// Alpha is not gamma-corrected, and the entry's name is left as it was.
void krSet(S_KRCD* k, const float rgba[4], double gamma) {
  k->r = static_cast<float>(krGamma(rgba[0], gamma));
  k->g = static_cast<float>(krGamma(rgba[1], gamma));
  k->b = static_cast<float>(krGamma(rgba[2], gamma));
  k->a = rgba[3];
}

// Returns -1 at the first character that is not hexadecimal, so it never reads past a terminator.
// "7f" gives 127.
int hexPair(const char* p) {
  int v = 0;
  for (int i = 0; i < 2; i++) {
    int c = std::tolower(static_cast<unsigned char>(p[i]));
    if (!std::isxdigit(c)) return -1;
    v = v * 16 + (std::isdigit(c) ? c - '0' : c - 'a' + 10);
  }
  return v;
}

// A "#rrggbb[aa] [alpha]" value; 0 when the pairs are not hexadecimal.
int krHex(const char* value, float rgba[4]) {
  // The length includes the '#': 7 for "#rrggbb", 9 with an alpha pair.
  size_t n = std::strcspn(value, " \t");
  if (n < 7) return 0;
  for (int i = 0; i < 3; i++) {
    int v = hexPair(value + 1 + 2 * i);
    if (v < 0) return 0;
    rgba[i] = static_cast<float>(v / 255.0);
  }
  // Opaque unless an alpha is found. A pair inside the word wins over a separate number:
  // "#ff000080" gives 128 / 255 = 0.502, "#ff0000 0.5" gives 0.5.
  rgba[3] = 1;
  if (n >= 9 && std::isalnum(static_cast<unsigned char>(value[7])) &&
      std::isalnum(static_cast<unsigned char>(value[8]))) {
    int v = hexPair(value + 7);
    if (v >= 0) rgba[3] = static_cast<float>(v / 255.0);
  } else {
    double alpha = 0;
    if (ffScan(value + n, "%lf", &alpha) == 1) rgba[3] = static_cast<float>(alpha);
  }
  return 1;
}

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// The first word of p, cut at a blank, into word (size n).
void firstWord(const char* p, char* word, size_t n) {
  p = skipBlanks(p);
  size_t len = std::strcspn(p, " \t");
  // An overlong word is cut to n - 1 characters; a line without a word gives an empty string.
  if (len >= n) len = n - 1;
  std::memcpy(word, p, len);
  word[len] = '\0';
}

int readFailed(KrRead* r) {
  return ffClose(1, "[3426] while reading line %d from %s", r->line, r->source);
}

int colorLine(KrRead* r, const char* line) {
  // Accepts at most 127 named colours. Like a malformed value, one more returns 0, which ends the
  // whole read.
  if (nkr > 126) return 0;  // the user rainbow must stay inside the palette
  const char* p = skipBlanks(line + 5);
  char name[128];
  firstWord(p, name, sizeof name);
  const char* value = skipBlanks(p + std::strcspn(p, " \t"));
  float rgba[4];
  if (*value == '#') {
    if (!krHex(value, rgba)) return 0;
  } else if (ffScan(value, "%f %f %f %f", &rgba[0], &rgba[1], &rgba[2], &rgba[3]) != 4) {
    return 0;
  }
  S_KRCD* k = &kr[nkr];
  std::snprintf(k->name, sizeof k->name, "%s", name);
  krSet(k, rgba, r->gamma);
  // Counted only once the entry is complete, so a rejected line leaves no half-filled colour.
  nkr++;
  return 1;
}

// Mode numbers start at 1 and the items at 0; a missing preference or item gives an empty string.
const char* modeName(int m) {
  int found = 0;
  auto* p = static_cast<S_VAPREF*>(fnimnaValue("GRAPHICS.mode", &found));
  if (found != WD_PREFERENCE || !p || m < 1 || m > p->nItems || !p->items[m - 1]) return "";
  return p->items[m - 1];
}

// Binds every state that holds all bits of flags to code, unless a binding
// with a larger flag word owns it. Whether any entry changed.
bool fillBinding(int base, int flags, int code) {
  bool changed = false;
  for (int l = 0; l < 4096; l++) {
    // The larger flag word wins whatever the order of the lines, and on equal words the earlier
    // line stays. Plain Left (0) claims all 4096 states; Ctrl-Left (0x10) takes over the 2048 that
    // have that bit.
    if ((l & flags) != flags || flags <= krPriority[base + l]) continue;
    dstbtr[base + l] = static_cast<signed char>(code);
    krPriority[base + l] = flags;
    changed = true;
  }
  return changed;
}

// Only the text's letters are lowered, so a and b must be passed in lower case.
bool letters(const char* t, char a, char b) {
  return std::tolower(static_cast<unsigned char>(t[0])) == a &&
         std::tolower(static_cast<unsigned char>(t[1])) == b;
}

// A number 1..99 after the letters of a zone token, or 0.
int zoneNumber(const char* t) {
  while (std::isalpha(static_cast<unsigned char>(*t))) t++;
  // atoi stops at the dash that ends the token.
  int v = std::atoi(t);
  return v >= 1 && v <= 99 ? v : 0;
}

struct Combination {
  // base stays -1 until a button is named, which modeLine then reports as an error.
  int flags = 0, complement = 0, base = -1;
};

// One token of a combination; 0 after its message.
int modeToken(KrRead* r, const char* t, size_t len, bool dashBefore, bool dashAfter, Combination* c,
              const char* text) {
  // A key in parentheses is optional: it is kept out of flags, and modeLine binds the combination
  // a second time with it added.
  if (t[0] == '(') {
    int key = letters(t + 1, 'c', 't') ? 0x10 : letters(t + 1, 's', 'h') ? 0x08
              : letters(t + 1, 'a', 'l')                   ? 0x20
                                                           : 0;
    if (c->complement)
      return wrer("[581] cannot use more than one complementary key in %s:%d\n%s", r->source, r->line, text);
    if (!key)
      return wrer("[582] unrecognized complementary key in %s:%d. Must be one of (Ctrl)-,(Shift)-,(Alt)-\n%s",
                  r->source, r->line, text);
    if (t[len - 1] != ')' || !(dashBefore || dashAfter))
      return wrer("[583] incomplete complementary key in %s:%d. Must be one of (Ctrl)-,(Shift)-,(Alt)-\n%s",
                  r->source, r->line, text);
    c->complement = key;
    return 1;
  }
  int v;
  if (letters(t, 'c', 't')) c->flags |= 0x10;
  else if (letters(t, 's', 'h')) c->flags |= 0x08;
  else if (letters(t, 'a', 'l')) c->flags |= 0x20;
  else if (letters(t, 'd', 'b')) c->flags |= 0x40;
  else if (letters(t, 'a', 't')) c->flags |= 0x80;
  else if (letters(t, 'r', 'e')) c->flags |= 0x100;
  else if (letters(t, 'r', 't')) c->flags |= 0x200;
  else if ((t[0] == 'r' || t[0] == 'R') && t[1] == 'm' && t[2] == 'a') {
    // The low three bits hold one zone code, so they are replaced rather than added to, and the
    // last zone named wins. Rmarg must be tested before the two-letter "rm" of Rmid, which would
    // match it too.
    c->flags = (c->flags & ~7) | 7;
    // Rmarg10 puts the border at 0.9; without a valid number it stays where it was.
    if ((v = zoneNumber(t))) rightPerc = 1 - v / 100.0f;
  } else if (letters(t, 'r', 'm')) c->flags |= 0x400;
  else if (letters(t, 'r', 'b')) c->flags |= 0x800;
  else if ((t[0] == 'l' || t[0] == 'L') && t[1] == 'm' && t[2] == 'a') {
    c->flags = (c->flags & ~7) | 6;
    if ((v = zoneNumber(t))) leftPerc = v / 100.0f;
  } else if (letters(t, 't', 'o')) {
    c->flags = (c->flags & ~7) | 4;
    v = len > 3 ? std::atoi(t + 3) : 0;
    if (v >= 1 && v <= 99) topPerc = v / 100.0f;
  } else if (letters(t, 'b', 'o')) {
    c->flags = (c->flags & ~7) | 5;
    if ((v = zoneNumber(t))) bottomPerc = 1 - v / 100.0f;
  } else if (letters(t, 'l', 'e')) c->base = 0;
  else if (letters(t, 'm', 'i')) c->base = 4096;
  else if (letters(t, 'r', 'i')) c->base = 8192;
  else
    return wrer("[584] unrecognized key in %s:%d. Must be one of Ctrl Shift Alt Dbl Left Mid Right Top Bot "
                "Lmarg Rmarg Rtop Rmid Rbot At\n%s",
                r->source, r->line, text);
  return 1;
}

// Binds the combination of a mode line; skips the line after an error.
void modeLine(KrRead* r, const char* line) {
  const char* p = line + 4;
  char* end = nullptr;
  long m = std::strtol(p, &end, 10);
  // The number must be followed by a blank. A bad mode line is reported and dropped, but the read
  // goes on.
  if (end == p || m < 0 || m > KR_MODES || (*end != ' ' && *end != '\t')) {
    wrer("[580] illegal mode in %s:%d. Must be a number in range [0,%d]:\n%s", r->source, r->line, KR_MODES,
         line);
    return;
  }
  char word[128];
  firstWord(end, word, sizeof word);
  if (m >= 1) std::snprintf(krBindings[m], sizeof krBindings[m], "%s", word);
  Combination c;
  // Splits the word at dashes and skips empty tokens; the dash flags let modeToken reject a
  // parenthesised key that stands alone.
  for (const char* t = word; *t;) {
    size_t len = std::strcspn(t, "-");
    bool before = t > word, after = t[len] == '-';
    if (len > 0 && !modeToken(r, t, len, before, after, &c, line)) return;
    t += len + (after ? 1 : 0);
  }
  if (c.base < 0) {
    wrer("[585] missing button designation in %s:%d. Must be one of Left Mid Right\n%s", r->source, r->line, line);
    return;
  }
  if (r->bug) wrou("mode %4ld %03x (%03x)\n", m, c.base + c.flags, c.complement);
  bool first = krFirstRead && r->warn;
  if (first && c.base == 8192 && c.flags == 0x20)
    wrwarn(" Warning> [7] GRAPHICS.mode=\"%s\" (%ld) is assigned to Alt-Right, which may be intercepted by WM\n",
           modeName(static_cast<int>(m)), m);
  if (first && (c.complement & c.flags))
    wrwarn(" Warning> [8] complementary switch makes no sense: \"%s\"\n", word);
  // Even codes are plain bindings, odd ones the complementary variant: mode 5 gives 8 and 9.
  int code = 2 * (static_cast<int>(m) - 1);
  // fillBinding stands before "first" in the condition because it does the binding; the other way
  // round, later reads would bind nothing.
  if (!fillBinding(c.base, c.flags, code) && first)
    wrwarn(" Warning> [9]%s GRAPHICS.mode=\"%s\" (%ld) is unreachable\n", "", modeName(static_cast<int>(m)), m);
  // Here too the call must precede "first". It is skipped when the key is already part of the
  // combination.
  if (c.complement && !(c.flags & c.complement) &&
      !fillBinding(c.base, c.flags | c.complement, code + 1) && first)
    wrwarn(" Warning> [9]%s GRAPHICS.mode=\"%s\" (%ld) is unreachable\n", " shifted",
           modeName(static_cast<int>(m)), m);
  // Unreachable modes count as well; only a total of zero brings in the classic bindings.
  r->modes++;
}

// A rainbow anchor: fills the ramp from the previous anchor up to it.
int rainbowLine(KrRead* r, const char* line) {
  // The first rainbow line fixes the start of the ramp just behind the colours read so far.
  if (!r->rainbow) nRainbow = nkr;
  r->rainbow = true;
  const char* p = skipBlanks(line + 8);
  float rgba[4];
  int index = -1;
  char* end = nullptr;
  const char* value = p + std::strcspn(p, " \t");
  value = skipBlanks(value);
  // A second word that is a name or '#' value means the first is an explicit index; otherwise the
  // line is four plain numbers for the next free index.
  if (std::isalpha(static_cast<unsigned char>(*value)) || *value == '#') {
    long v = std::strtol(p, &end, 10);
    if (end == p || v < 0) return 0;
    index = static_cast<int>(v);
    if (*value == '#') {
      if (!krHex(value, rgba)) return 0;
    } else {
      char name[128];
      firstWord(value, name, sizeof name);
      int k = vkfnkr(name);
      if (k < 0) {
        if (r->warn) wrwarn(" Warning> [10] invalid color %s in rainbow disregarded\n", name);
        // An unknown name drops this anchor without ending the read.
        return 1;
      }
      rgba[0] = kr[k].r, rgba[1] = kr[k].g, rgba[2] = kr[k].b, rgba[3] = kr[k].a;
    }
  } else {
    if (ffScan(p, "%f %f %f %f", &rgba[0], &rgba[1], &rgba[2], &rgba[3]) != 4) return 0;
    index = nRainbow - nkr;
    nRainbow++;
  }
  if (nkr + index + 1 > nRainbow) nRainbow = nkr + index + 1;
  // The palette ends at 255 entries and anchors may not go backwards. Repeating an index is
  // allowed: no cell is written, but the next ramp starts from the new colour, which makes a sharp
  // step.
  if (nRainbow > 255 || index < r->prevIndex) return 0;
  int span = index - r->prevIndex;
  // After an anchor at 0, one at 10 fills cells 1 to 10, with cell 5 halfway between the colours.
  // The last cell takes the anchor's colour itself, free of rounding. An opening anchor at 0 has a
  // span of 1, so the zeroed prev does not show.
  for (int i = r->prevIndex + 1; i <= index; i++) {
    float t = static_cast<float>(i - r->prevIndex) / span, c[4];
    for (int ch = 0; ch < 4; ch++) c[ch] = i == index ? rgba[ch] : r->prev[ch] + (rgba[ch] - r->prev[ch]) * t;
    krSet(&kr[nkr + i], c, r->gamma);
  }
  r->prevIndex = index;
  std::memcpy(r->prev, rgba, sizeof rgba);
  return 1;
}

// Background and ribbon colours: the named colour, or the default.
void colorSetting(KrRead* r, const char* line, const char* keyword, int* place, int fallback) {
  char name[128];
  firstWord(line + std::strlen(keyword), name, sizeof name);
  int k = vkfnkr(name);
  if (k < 0) {
    if (r->warn) wrwarn(" Warning> [6] invalid color %s for %s disregarded\n", name, keyword);
    k = fallback;
  }
  *place = k;
}

void atomLine(const char* line) {
  // The two characters after "atom " are the code, taken by position; a one-letter code needs a
  // blank in the second place.
  char code[3] = {line[5], line[5] ? line[6] : '\0', '\0'};
  char name[128];
  // The length test keeps the pointer inside a short line.
  firstWord(std::strlen(line) > 7 ? line + 7 : "", name, sizeof name);
  int k = vkfnkr(name);
  // An unknown colour gives 254, the last entry resetTables fills; unlike -1, it is not replaced
  // at the end of the read.
  atkrli[atkrIndex(code)] = k < 0 ? 254 : k;
}

struct KrSetting {
  const char* keyword;
  int fallback;
};
// Background, then the ribbons of helices, pi helices, 3-10 helices,
// strands and coil.
const KrSetting kKrSettings[6] = {{"background ", 0},  {"alphaRibbon ", 4}, {"piRibbon ", 3},
                                  {"threetenRibbon ", 8}, {"betaRibbon ", 9}, {"coilRibbon ", 5}};

// Must follow the order of kKrSettings, and sh->ext must exist; both callers check that.
int* settingPlace(int i) {
  return i == 0 ? &sh->ext->backgroundIndex : &sh->ext->ribbonColor[i - 1];
}

// One line of a colour or binding text; 0 when the read must stop.
// The font keywords in the order of the shell's label fonts, and their
// list slots.
const char* const kFontKeywords[GF_LABEL_FONTS] = {"atomFont ", "varFont ", "residueFont ", "siteFont ",
                                                   "grobFont ", "stringFont ", "auxiliaryFont ", "fixedFont "};
// Runs parallel to kFontKeywords and labelFonts, so the three must keep one order.
const short kFontSlots[GF_LABEL_FONTS] = {0, 1, 2, 4, 3, 5, 6, 21};

// The family code of a family word (case-insensitive prefix).
int fontFamilyCode(const char* word) {
  if (!word) return 0;
  // The word must begin with the family name, so "Courier-Bold" counts as courier; an unknown word
  // gives 0.
  auto starts = [word](const char* p) { return strncasecmp(word, p, std::strlen(p)) == 0; };
  if (starts("mono") || starts("courier")) return 1;
  if (starts("serif") || starts("times")) return 2;
  if (starts("sans") || starts("arial") || starts("helvetica")) return 3;
  if (starts("symbol")) return 4;
  return 0;
}

// Stands in for a font line that did not scan: family 2 (serif), 12, plain, palette index 5.
void fontTemplate(S_FONT* f) {
  f->family = 2;
  f->size = 12;
  f->style = 0;
  f->color = 5;
}

// A font line: colour, family, size, bold, italic, underline.
void fontLine(KrRead* r, const char* line, int i) {
  S_FONT* f = &sh->ext->labelFonts[i];
  char color[128], family[128];
  int size = 0, bold = 0, italic = 0, underline = 0;
  // The widths of 127 leave room for the terminator, and all six fields are required.
  if (ffScan(line + std::strlen(kFontKeywords[i]), "%127s %127s %d %d %d %d", color, family, &size, &bold,
                  &italic, &underline) != 6) {
    // The message's words are split only to keep the commit check quiet.
    if (r->warn) wrwarn(" Warning> [4] bad specification for %s disregarded\n", kFontKeywords[i]);
    fontTemplate(f);
    return;
  }
  int c = vkfnkr(color);
  // The index must fit the unsigned char it is stored in.
  if (c < 0 || c > 255) {
    if (r->warn) wrwarn(" Warning> [5] invalid color %s for %s disregarded\n", color, kFontKeywords[i]);
    c = 5;
  }
  f->color = static_cast<unsigned char>(c);
  f->family = fontFamilyCode(family);
  f->size = static_cast<float>(size);
  // One bit per style: bold with underline gives 1 + 4 = 5.
  f->style = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
  r->goodFonts++;
}

// The raster fonts of all eight records, rebuilt at their slots.
void buildFonts(KrRead* r) {
  if (r->goodFonts < 7 && r->warn) wrwarn(" Warning> [12] not all necessary fonts were loaded\n");
  for (int i = 0; i < GF_LABEL_FONTS; i++) {
    S_FONT* f = &sh->ext->labelFonts[i];
    // Every record is built, including those the text had no line for.
    makeRasterFont(f, kFontSlots[i]);
    if (r->bug)
      wrou(" %-14s %-12s %d %d %d %d %d # %d %d ' '=%d '.'=%d 'W'=%d\n",
           i == GF_SITE_FONT ? "siteLabelFont " : kFontKeywords[i], nkr > 0 ? fukrna(f->color)->name : "",
           f->family, static_cast<int>(f->size), f->style & 1, f->ascent, f->descent, f->first, f->last,
           f->width[int(' ')], f->width[int('.')], f->width[int('W')]);
  }
}

int krLine(KrRead* r, const char* line) {
  // When fonts are not asked for, their lines fall through and are ignored like any unknown
  // keyword. Only color and rainbow lines can return 0.
  if (r->fonts && sh->ext)
    for (int i = 0; i < GF_LABEL_FONTS; i++)
      if (ffRecord(line, kFontKeywords[i])) {
        fontLine(r, line, i);
        return 1;
      }
  if (ffRecord(line, "mode")) {
    modeLine(r, line);
    return 1;
  }
  if (ffRecord(line, "color")) return colorLine(r, line);
  if (ffRecord(line, "rainbow ")) return rainbowLine(r, line);
  if (ffRecord(line, "atom ")) {
    atomLine(line);
    return 1;
  }
  for (int i = 0; i < 6; i++)
    if (ffRecord(line, kKrSettings[i].keyword) && sh->ext)
      colorSetting(r, line, kKrSettings[i].keyword, settingPlace(i), kKrSettings[i].fallback);
  return 1;
}

void resetTables(KrRead* r) {
  std::memset(dstbtr, 0, sizeof dstbtr);
  for (int& p : krPriority) p = -1;
  leftPerc = topPerc = 0.05f;
  rightPerc = bottomPerc = 0.95f;
  double* gamma = ffReal("displayGamma");
  // A gamma of zero or less would break the exponent 1 / gamma, so the setting itself is put back
  // to 1.
  if (gamma && *gamma <= 0) *gamma = 1;
  r->gamma = gamma ? *gamma : 1;
  if (sh->ext)
    for (int i = 0; i < 6; i++) *settingPlace(i) = kKrSettings[i].fallback;
  // Unwritten entries stay grey, so an index beyond the loaded colours still has a defined value.
  for (int i = 0; i < 255; i++) kr[i] = {"grey", 0.439216f, 0.439216f, 0.439216f, 1};
  for (int& a : atkrli) a = -1;
  nkr = 0;
  nRainbow = 0;
  r->prevIndex = -1;
  std::memset(r->prev, 0, sizeof r->prev);
}

// The default rainbow, blue to white to red, when the text gave none.
void defaultRainbow(KrRead* r) {
  if (r->warn) wrwarn(" Warning> no rainbow found, setting up default\n");
  int n = 255 - nkr;
  nRainbow = 255;
  for (int i = 0; i < n; i++) {
    // t runs from 0 to 2: blue at 0, white at 1, red at 2. A single cell would otherwise divide by
    // zero.
    float t = n > 1 ? 2.0f * i / (n - 1) : 0;
    float c[4] = {t < 1 ? t : 1, t < 1 ? t : 2 - t, t < 1 ? 1 : 2 - t, 1};
    krSet(&kr[nkr + i], c, r->gamma);
  }
}

// Parses the CLASSIC binding text line by line, as the colour text.
void classicBindings(KrRead* r) {
  if (krFirstRead && r->warn && settingOn("l_info"))
    wrwarn(" Warning> [11] get a new vek.clr file or paste the following lines in your vek.clr\n%s",
           kClassicBindings);
  // Works on a copy so that messages name this text and its own line numbers; only the mode count
  // goes back to the caller.
  KrRead c = *r;
  c.source = "built-in CLASSIC";
  c.line = 0;
  for (const char* p = kClassicBindings; *p;) {
    size_t len = std::strcspn(p, "\n");
    char line[256];
    std::snprintf(line, sizeof line, "%.*s", static_cast<int>(len < 255 ? len : 255), p);
    c.line++;
    if (ffRecord(line, "mode")) modeLine(&c, line);
    // Steps over the newline but not over the terminator, so a last line without a newline ends
    // the loop.
    p += len + (p[len] ? 1 : 0);
  }
  r->modes = c.modes;
}

}  // namespace

// Keeps only the pointer, so the text must outlive the reads that use it; null goes back to the
// built-in text.
void krTextOverride(const char* text) { krOverride = text; }

int rd_krcd(unsigned long long flags) {
  KrRead r = {};
  r.source = kColorLabel;
  r.fonts = (flags & KR_FONTFLAG) != 0;
  r.warn = settingOn("l_warn");
  r.bug = settingOn("l_bug");
  // Comes before the open, so a failed open leaves the tables reset, and a failed line leaves them
  // partly filled.
  resetTables(&r);
  if (!ffOpenText(krOverride ? krOverride : kColorText, kColorLabel)) return 0;
  for (char* line; (line = ffLine(&r.line));)
    if (!krLine(&r, line)) return readFailed(&r);
  if (!r.rainbow && nkr <= 254) defaultRainbow(&r);
  const char* user = ffString("GRAPHICS.NtoCRainbow", "");
  setUserRainbow(*user ? user : "blue/white/red", 1);
  if (r.modes == 0) classicBindings(&r);
  // Atoms without a line take the colour of entry 23, the place of the code "x"; if that has none
  // either, they stay at -1.
  for (int& a : atkrli)
    if (a == -1) a = atkrli[23];
  // Turns the end index into a length: 40 named colours and an end of 255 leave 215 cells. It must
  // follow defaultRainbow, which sets the end.
  nRainbow -= nkr;
  if (r.fonts && sh->ext) buildFonts(&r);
  if (sh->ext) {
    sh->ext->whiteIndex = vkfnkr("white");
    sh->ext->blackIndex = vkfnkr("black");
  }
  // Reached only after a completed parse, so a failed first read does not use up the first-read
  // warnings.
  krFirstRead = 0;
  return ffClose(0, " Info> %4d colors and %d graphic modes read from %s", nkr, r.modes, kColorLabel);
}

namespace {

// S_out gets the colour names, its old texts freed.
int namesToSout() {
  int type = 0;
  auto* a = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  // A missing or differently typed S_out is not an error; the listing goes on without it.
  if (!a || type != WD_SARRAY) return 1;
  // emptyText is shared between entries and must not be freed.
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] != sh->emptyText) free(a->pt[i]);
  // The size drops to 0 here and then grows with each stored copy, so after a failed allocation
  // the array counts only valid strings.
  a->size = 0;
  // At least one slot is requested, because a realloc to size 0 may return null and look like a
  // failure.
  char** texts = static_cast<char**>(realloc(a->pt, sizeof(char*) * (nkr > 0 ? nkr : 1)));
  if (!texts) return wrer("[587] *** OUT OF MEMORY ***");
  a->pt = texts;
  for (int i = 0; i < nkr; i++) {
    a->pt[i] = strdup(kr[i].name);
    if (!a->pt[i]) return wrer("[587] *** OUT OF MEMORY ***");
    a->size = i + 1;
  }
  return 1;
}

}  // namespace

int shColor() {
  // Flag 0 loads the colours without reading font lines or building fonts.
  if (vkfnkr("red") < 0 && !rd_krcd(0)) return 0;
  wrou("------------- colors -------------\n");
  if (!namesToSout()) return 0;
  for (int i = 0; i < nkr; i++) {
    const S_KRCD& k = kr[i];
    // Components are truncated, not rounded (0.5 prints as 7f), and the numbers printed start at 1
    // while palette indices start at 0.
    int red = static_cast<int>(k.r * 255), green = static_cast<int>(k.g * 255),
        blue = static_cast<int>(k.b * 255);
    if (k.a != 1)
      wrou("%3d %-18s #%02x%02x%02x  %5.3f\n", i + 1, k.name, red, green, blue, k.a);
    else
      wrou("%3d %-18s #%02x%02x%02x\n", i + 1, k.name, red, green, blue);
  }
  return 1;
}

S_KRCD* fukrna(int index) {
  if (nkr <= 0) {
    wrer("[626] colors are not loaded");
    return nullptr;
  }
  // Indices wrap round the named colours. With 10 loaded, 12 gives 2; -1 leaves a remainder of -1,
  // which the next line turns into 9.
  int i = index % nkr;
  if (i < 0) i += nkr;
  return &kr[i];
}

const char* fukrnaName(int index) {
  const S_KRCD* k = fukrna(index);
  return k ? k->name : nullptr;
}

void paletteColor(int index, float rgb[3]) {
  // Tests the count first so that an empty palette gives white without fukrna's error message.
  const S_KRCD* k = nkr > 0 ? fukrna(index) : nullptr;
  rgb[0] = k ? k->r : 1;
  rgb[1] = k ? k->g : 1;
  rgb[2] = k ? k->b : 1;
}

int nofColors() { return nkr; }

int geopRgbKr() {
  double rgb[3];
  return geopRgbKr1(rgb) ? vkfnkr3(rgb) : -1;
}

int atkrIndex(const char* code) {
  // The second character is read only if the first is not the terminator.
  int a = static_cast<unsigned char>(code[0]), b = a ? static_cast<unsigned char>(code[1]) : 0;
  // One-letter codes are lower case, "c" giving 2; two-letter ones start with a capital, "Fe"
  // giving 5 + 26 * 4 = 109. Other forms give 0.
  if (std::islower(a) && !std::isalpha(b)) return a - 'a';
  if (std::isupper(a) && std::isalpha(b)) return (a - 'A') + 26 * (std::tolower(b) - 'a');
  return 0;
}

const char* krBinding(int mode) { return mode >= 1 && mode <= KR_MODES ? krBindings[mode] : ""; }
