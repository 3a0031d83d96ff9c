// The vector EPS page of a captured scene. Pass 1 walks the feedback
// buffer in place and keeps one reference per primitive; the references
// are sorted far to near and pass 2 writes each primitive's PostScript,
// with a colour line only where the colour changes. Labels come from the
// display's pass-through markers, their texts from the objects that the
// display layer's iterators name in drawing order.
#include "engine/io/write/vectorps.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/fixednumber.h"
#include "engine/io/write/colorlookup.h"
#include "engine/io/write/epsshared.h"
#include "engine/io/write/feedbacktokens.h"
#include "engine/io/write/plotstate.h"
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // paletteColor
#include "engine/shell/interp/interrupt.h"       // sfwna
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"

namespace vectorps {

const char* const kFamily[] = {"", "Courier", "Times-Roman", "Arial", "Symbol"};

const char* familyName(int family) { return family >= 0 && family <= 4 ? kFamily[family] : ""; }

// Bit 0 means bold and bit 1 italic, so 3 gives both. The mask drops higher bits, and a style of
// 4, for instance, gets no suffix.
const char* styleSuffix(int style) {
  switch (style & 3) {
    case 3: return "-BoldItalic";
    case 1: return "-Bold";
    case 2: return "-Italic";
    default: return "";
  }
}

// Defines a PostScript procedure that selects the font when its name is executed, so text can
// switch fonts by naming it. The size is rounded to whole points (11.5 becomes 12), and a null
// font gives size 12. It writes straight through wrou, so text still held in a Text buffer has to
// be flushed before calling it.
void fontProcedure(const char* name, const S_FONT* f) {
  const int size = f ? static_cast<int>(f->size + 0.5f) : 12;
  wrou("/%s {/%s%s findfont %d scalefont setfont} bind def\n", name, f ? familyName(f->family) : "",
       f ? styleSuffix(f->style) : "", size);
}

int nStrings() { return sh && sh->ext ? std::min(sh->ext->nGraphicStrings, 64) : 0; }
S_STLA* stringAt(int i) { return i >= 0 && i < nStrings() ? &sh->ext->strings[i] : nullptr; }

// The label iterators of pass 1, each resuming after its last object, and
// the cursor of graphic strings.
struct Cursors {
  const S_PSLABELS* hooks;
  // Indexed by marker value, which is why the array reaches up to PS_MARK_BAR_ZERO. object()
  // rejects kinds outside the label range before it uses the index.
  unsigned long long last[PS_MARK_BAR_ZERO + 1] = {0};
  int string = 0;
  const char* pending = nullptr;  // a later line of string is due

  // The entry's extra for a label of kind; false when it makes no entry.
  bool object(int kind, unsigned long long* extra) {
    *extra = 0;
    if (kind == PS_MARK_STRING) return nextString(extra);
    if (kind < PS_MARK_RESIDUE || kind > PS_MARK_BAR_ZERO) return false;
    // These kinds name no object: the entry is made with extra 0 and no iterator advances.
    if (kind == PS_MARK_RESERVED || kind >= PS_MARK_BAR_START) return true;
    if (kind == PS_MARK_GROB) {
      // The last object returned is the resume point, and zero starts from the first. One call per
      // drawn label therefore keeps the iterator in step with the drawing order; an additional or
      // missing call would shift the texts of the labels that follow.
      S_VAGROB* g = fnNextGrla(reinterpret_cast<S_VAGROB*>(last[kind]));
      *extra = last[kind] = reinterpret_cast<unsigned long long>(g);
      return true;
    }
    if (hooks && hooks->next) *extra = last[kind] = hooks->next(hooks->state, kind, last[kind]);
    return true;
  }
  bool nextString(unsigned long long* extra) {
    // The display writes one marker per line of a string, but the whole string becomes one entry.
    // For "a\nb\nc" the first marker makes the entry and leaves pending at the first newline, the
    // second moves pending to the next newline, and the third finds none and steps to the next
    // string. The last two return false.
    if (pending) {
      pending = std::strchr(pending + 1, '\n');
      if (!pending) string++;
      return false;
    }
    while (string < nStrings() && !(stringAt(string)->dsw[0] & 1)) string++;
    if (string >= nStrings()) return false;
    *extra = static_cast<unsigned long long>(string);
    const char* text = stringAt(string)->text;
    pending = text ? std::strchr(text, '\n') : nullptr;
    if (!pending) string++;
    return true;
  }
};

// The token after the one at b[l], when it is complete: its value, else 0.
int nextToken(const float* b, int l, int count) {
  // The caller passes the index where the next token should start. An unknown or truncated token
  // yields 0, which callers compare with real token codes and so treat as no match.
  int t = 0, size = fbTokenSize(b, l, count, &t);
  return size > 0 ? t : 0;
}

// Pass 2's text, gathered in blocks of 64 KB and written one block at a
// time; numbers of floats are formatted here (the page has millions).
struct Text {
  char buf[1 << 16];
  size_t n = 0;
  void flush() {
    if (!n) return;
    buf[n] = 0;
    wrou("%s", buf);
    n = 0;
  }
  void put(const char* s, size_t k) {
    // The extra 1 keeps a byte free for the terminator that flush() writes at buf[n]. Text larger
    // than the whole buffer also passes this test first, so what was gathered earlier goes out
    // before it and the order holds.
    if (n + k + 1 > sizeof buf) flush();
    if (k + 1 > sizeof buf) {
      wrou("%s", std::string(s, k).c_str());
      return;
    }
    std::memcpy(buf + n, s, k);
    n += k;
  }
  void put(const char* s) { put(s, std::strlen(s)); }
  void put(const std::string& s) { put(s.data(), s.size()); }
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char small[256];
    va_list args;
    va_start(args, format);
    const int k = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (k < 0) return;
    if (static_cast<size_t>(k) < sizeof small) return put(small, static_cast<size_t>(k));
    std::string big(static_cast<size_t>(k) + 1, '\0');
    // The first vsnprintf used up the argument list, so it is started again for the second
    // formatting into a string of the exact size.
    va_start(args, format);
    std::vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    put(big.data(), static_cast<size_t>(k));
  }
  // v with decimals digits as "%.2f" or "%.3f" writes it, then after;
  // formatted in place (most numbers of a page are floats of the buffer).
  void num(double v, int decimals, char after) {
    // FIXED_ROOM covers the digits; the other 2 bytes are the following character and flush()'s
    // terminator. A decimals value other than 2 is written with 3 digits.
    if (n + FIXED_ROOM + 2 > sizeof buf) flush();
    n += static_cast<size_t>(formatFixed(buf + n, v, decimals == 2 ? 2 : 3));
    buf[n++] = after;
  }
  void num(float v, int decimals, char after) {
    if (n + FIXED_ROOM + 2 > sizeof buf) flush();
    n += static_cast<size_t>(formatFixedFloat(buf + n, v, decimals == 2 ? 2 : 3));
    buf[n++] = after;
  }
};

// The display draws a label's text as glyph quads after its marker and
// ends them with a pass-through 0; the page writes the text instead, so
// the quads make no entries. The end of the glyphs after l, or -1 when no
// end marker follows (then nothing is skipped).
int glyphsEnd(const float* b, int l, int count, int kind) {
  // Steps over polygons and bitmaps until the pass-through 0 and returns the index of that marker
  // itself. For a graphic string, further string markers are stepped over too, so the range covers
  // the string's later lines. A different marker or token means the label has no glyph range.
  for (;;) {
    int t;
    const int size = fbTokenSize(b, l, count, &t);
    if (size <= 0) return -1;
    if (t == FB_PASS_THROUGH) {
      const int v = fbInt(b[l + 1]);
      if (v == 0) return l;
      if (kind != PS_MARK_STRING || v != PS_MARK_STRING) return -1;
    } else if (t != FB_POLYGON && t != FB_BITMAP) {
      return -1;
    }
    l += size;
  }
}

// Pass 2's state: the colour last set, the stipple pattern and dash state
// last written.
struct Writer {
  Text out;
  const S_PSPAGE* page;
  const S_PSLABELS* hooks;
  const float* end;
  float T[3];
  unsigned stipple = 0;
  // No real state is -1, so the first line of a dash page writes its dash setting.
  int dashState = -1;
  float dashColours[5][3];

  // The x of a point in the second stereo picture: moved by the fixed offset o plus a parallax
  // proportional to depth. With o = 240 and s = 20, a point at x = 100 and depth 0.5 lands at 350.
  double shifted(const float* v) const { return page->o + v[0] + v[2] * page->s; }

  // With fog the colour moves towards the background by f, so 1.0 over a background of 0 at f =
  // 0.25 gives 0.750. It is written on each call and T is left alone, since the result depends on
  // depth as well as on c. Without fog the colour is written when its bytes differ from T. Dash
  // pages, and pages without colour, get no colour lines here.
  void colourStep(const float* c, float f) {
    if (page->dash) return;
    if (page->fog) {
      for (int i = 0; i < 3; i++) out.num(c[i] - (c[i] - page->bg[i]) * f, 3, ' ');
      out.put("setcolor\n", 9);
    } else if (page->colour && std::memcmp(c, T, sizeof T) != 0) {
      for (int i = 0; i < 3; i++) out.num(c[i], 3, ' ');
      out.put("setcolor\n", 9);
      std::memcpy(T, c, sizeof T);
    }
  }

  void label(const char* proc, const char* text, const float* v) {
    colourStep(v + 3, v[2]);
    const std::string t = psString(text);
    if (page->stereoText)
      out.printf("%s (%s) %.3f %.3f %.3f slabel\n", proc, t.c_str(), v[0], v[1], shifted(v));
    else
      out.printf("%s (%s) %.3f %.3f label\n", proc, t.c_str(), v[0], v[1]);
  }

  const char* hookText(int kind, unsigned long long object) const {
    return hooks && hooks->text ? hooks->text(hooks->state, kind, object) : nullptr;
  }

  void labelEntry(const S_PSPRIM& e) {
    const int kind = fbInt(e.token[1]);
    // The entry starts at the marker, which takes two floats; the bitmap's token code is the
    // third, so its vertex begins at offset 3. The vertex holds x, y, depth and then the colour,
    // which is why label() reads the colour at v + 3.
    const float* v = e.token + 3;  // the bitmap's vertex
    switch (kind) {
      case PS_MARK_RESIDUE:
      case PS_MARK_ATOM:
      case PS_MARK_TORSION:
      case PS_MARK_ANGLE:
      case PS_MARK_BOND:
      case PS_MARK_SITE: {
        // Without label hooks the entry still exists with extra 0; it is dropped here and nothing
        // is drawn for it.
        const char* text = e.extra ? hookText(kind, e.extra) : nullptr;
        if (!text) return;
        const char* proc = kind == PS_MARK_RESIDUE ? "rela" : kind == PS_MARK_ATOM ? "atla"
                           : kind == PS_MARK_SITE ? "sila" : page->varFont;
        label(proc, text, v);
        return;
      }
      case PS_MARK_GROB: {
        const S_VAGROB* g = reinterpret_cast<const S_VAGROB*>(e.extra);
        label("grla", g && g->stla && g->stla->text ? g->stla->text : "", v);
        return;
      }
      case PS_MARK_BAR_START:
      case PS_MARK_BAR_END:
      case PS_MARK_BAR_ZERO: {
        const char* text = hookText(kind, 0);
        label("atla", text ? text : kind == PS_MARK_BAR_ZERO ? "0" : "", v);
        return;
      }
      case PS_MARK_STRING: graphicString(e); return;
      default: return;
    }
  }

  // One line of a graphic string at the bitmap vertex v: pieces between
  // font switches alternate between the main and the alternate font.
  void stringLine(const char* line, size_t length, const float* v, double x) {
    out.printf("%.3f %.3f moveto", x, v[1]);
    bool alt = false, shown = false;
    size_t start = 0;
    for (size_t i = 0;; i++) {
      // A backslash followed by A switches the font. For "ab\Acd" the switch at i = 2 writes "ab"
      // in the main font and sets start to 4; the end at i = 6 writes "cd" in the alternate one.
      // The length test keeps the look-ahead inside this line. Since show advances the current
      // point, one moveto serves all pieces.
      const bool change = i + 1 < length && line[i] == '\\' && line[i + 1] == 'A';
      if (i < length && !change) continue;
      if (i > start) {
        const std::string piece = psString(std::string(line + start, i - start).c_str());
        out.printf(" %s (%s) show\n", alt ? "aula" : "stla", piece.c_str());
        shown = true;
      }
      if (i >= length) break;
      alt = !alt;
      start = i + 2;
      i++;
    }
    // A line without text still ends its moveto.
    if (!shown) out.put("\n");
  }

  void graphicString(const S_PSPRIM& e) {
    const int index = static_cast<int>(e.extra);
    const S_STLA* s = stringAt(index);
    if (!s || !s->text) return;
    const float* v = e.token + 3;
    colourStep(v + 3, v[2]);
    const S_FONT* main = hooks && hooks->font ? hooks->font(hooks->state, s->font) : nullptr;
    const S_FONT* alt = hooks && hooks->font && s->altFont >= 0 ? hooks->font(hooks->state, s->altFont) : nullptr;
    // fontProcedure writes directly to the output, so the gathered text must go out first, or the
    // definitions would land ahead of primitives that precede this string.
    out.flush();
    fontProcedure("stla", main);
    fontProcedure("aula", alt ? alt : main);
    // One leading blank of the text is dropped. This applies to the start of the string, not to
    // its later lines.
    const char* text = s->text[0] == ' ' ? s->text + 1 : s->text;
    const float* at = e.token + 2;  // the bitmap token of the first line
    for (;;) {
      const char* nl = std::strchr(text, '\n');
      const size_t length = nl ? static_cast<size_t>(nl - text) : std::strlen(text);
      stringLine(text, length, at + 1, at[1]);
      if (page->stereoText) stringLine(text, length, at + 1, shifted(at + 1));
      if (!nl) return;
      text = nl + 1;
      // The next line: past the bitmap and the glyph quads of this one, a
      // marker 18 and its bitmap.
      const float* p = at;
      for (;;) {
        int t = 0;
        // The scan works on the remaining floats up to end, so a buffer cut off within the glyphs
        // gives size 0 and stops it.
        const int size = fbTokenSize(p, 0, static_cast<int>(end - p), &t);
        if (size <= 0 || (t != FB_BITMAP && t != FB_POLYGON)) break;
        p += size;
      }
      // Ten floats must remain: two for the marker, one for the bitmap's token code and seven for
      // its vertex. When the buffer and the text disagree on the number of lines, the lines
      // already written stay and the rest of the string is given up with a message that numbers
      // strings from 1.
      if (!(p + 10 <= end && fbInt(p[0]) == FB_PASS_THROUGH && fbInt(p[1]) == PS_MARK_STRING &&
            fbInt(p[2]) == FB_BITMAP)) {
        wrer("[2290] in displayed string #%d%c\n", index + 1, 7);
        return;
      }
      at = p + 2;
    }
  }

  // Patterns are compared, not the dash lines they produce, so going from 0x3333 to 0x5555 writes
  // the same setdash again. Zero means no stipple and matches the initial value, so a page of
  // solid lines writes no setdash.
  void setStipple(unsigned pattern) {
    if (pattern == stipple) return;
    stipple = pattern;
    switch (pattern) {
      case 0x0000:
      case 0xFFFF: out.put("[] 0 setdash\n"); break;
      case 0x3333:
      case 0x5555:
      case 0x6666:
      case 0x9999:
      case 0xCCCC: out.put("[2] 1 setdash\n"); break;
      case 0x38E7: out.put("[3 3] 4 setdash\n"); break;
      case 0x3E3E: out.put("[5 3] 6 setdash\n"); break;
      case 0x7272: out.put("[1 2 3 2] 2 setdash\n"); break;
      case 0xC3C3: out.put("[4] 2 setdash\n"); break;
      default: out.put("[6 2] 7 setdash\n"); break;
    }
  }

  // On dash pages the line's colour selects its look in place of being written. On other pages the
  // stipple comes from the entry's extra and the fog depth from its key, the mean depth of both
  // ends.
  void line(const S_PSPRIM& e) {
    const float* v1 = e.token + 1;
    const float* v2 = v1 + FB_VERTEX;
    double width = page->lineWidth;
    const char* prefix = "";
    if (page->dash) {
      static const double widths[5] = {2, 3, 1, 1, 1};
      static const int states[5] = {0, 0, 1, 2, 3};
      static const char* const prefixes[4] = {"[] 0 setdash ", "[3 3] 0 setdash ", "[6 2] 0 setdash ",
                                              "[1] 0 setdash "};
      int d = 0, k = 0;
      // The summed channel difference must stay below 0.01 to match a named colour. With a line
      // width of 2, gold draws solid at 4 and pink solid at 6, while magenta, orange and brown
      // keep 2 with their own dashes. An unmatched colour leaves k at 5 and draws solid at the
      // plain width.
      for (; k < 5; k++)
        if (std::fabs(v1[3] - dashColours[k][0]) + std::fabs(v1[4] - dashColours[k][1]) +
                std::fabs(v1[5] - dashColours[k][2]) < 0.01)
          break;
      if (k < 5) width *= widths[k], d = states[k];
      if (d != dashState) prefix = prefixes[d], dashState = d;
    } else {
      setStipple(static_cast<unsigned>(e.extra));
      colourStep(v1 + 3, e.key);
    }
    out.put(prefix);
    out.num(v1[0], 3, ' ');
    out.num(v1[1], 3, ' ');
    out.num(width, 3, ' ');
    out.put("beginline\n", 10);
    out.num(v2[0], 3, ' ');
    out.num(v2[1], 3, ' ');
    out.put("line\n", 5);
    if (page->stereo) {
      out.printf("%.3f %.3f %.3f beginline\n", shifted(v1), v1[1], width);
      out.printf("%.3f %.3f line\n", shifted(v2), v2[1]);
    }
  }

  void vertexColour(const float* v, float out[3]) const {
    for (int i = 0; i < 3; i++) out[i] = page->fog ? v[3 + i] - (v[3 + i] - page->bg[i]) * v[2] : v[3 + i];
  }

  // Writes x y r g b for three vertices, 15 numbers, then tri. The macro pops them in reverse, so
  // a change of order here must be matched in kPop.
  void triangle(const float* a, const float* b, const float* c, bool stereoCopy) {
    const float* v[3] = {a, b, c};
    for (int i = 0; i < 3; i++) {
      float rgb[3];
      vertexColour(v[i], rgb);
      if (stereoCopy)
        out.num(shifted(v[i]), 2, ' ');
      else
        out.num(v[i][0], 2, ' ');
      out.num(v[i][1], 2, ' ');
      out.num(rgb[0], 3, ' ');
      out.num(rgb[1], 3, ' ');
      out.num(rgb[2], 3, ' ');
    }
    out.put("tri\n", 4);
  }

  void polygon(const S_PSPRIM& e) {
    const int n = fbInt(e.token[1]);
    const float* v0 = e.token + 2;
    auto vertex = [&](int i) { return v0 + i * FB_VERTEX; };
    // Dash pages paint the face white, which hides the farther lines already on the page, then
    // return to black for the lines that follow. The white set for the first copy still holds for
    // the stereo copy.
    if (page->dash && n > 0) {  // a polygon token may hold no vertex
      for (int copy = 0; copy < (page->stereo ? 2 : 1); copy++) {
        auto x = [&](int i) { return copy ? shifted(vertex(i)) : vertex(i)[0]; };
        out.printf(copy ? "newpath %.2f %.2f moveto" : "1 setgray newpath %.2f %.2f moveto", x(0), vertex(0)[1]);
        for (int i = 1; i < n; i++) out.printf(" %.2f %.2f lineto", x(i), vertex(i)[1]);
        out.put(" closepath fill\n");
      }
      out.put("0 setgray\n");
    } else if (!page->dash) {
      // A fan around vertex 0: five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4. Fewer than
      // three vertices draw nothing.
      for (int k = 1; k + 1 < n; k++) {
        triangle(vertex(0), vertex(k), vertex(k + 1), false);
        if (page->stereo) triangle(vertex(0), vertex(k), vertex(k + 1), true);
      }
    }
    // The tri calls set colours that T does not know about. Resetting T makes the next point, line
    // or label write its colour again when that differs from the background.
    std::memcpy(T, page->bg, sizeof T);
  }

  void point(const S_PSPRIM& e) {
    const float* v = e.token + 1;
    colourStep(v + 3, v[2]);
    out.num(v[0], 3, ' ');
    out.num(v[1], 3, ' ');
    out.put("dot\n", 4);
    if (page->stereo) out.printf("%.3f %.3f dot\n", shifted(v), v[1]);
  }

  void entry(const S_PSPRIM& e) {
    const int t = fbInt(e.token[0]);
    switch (t) {
      case FB_PASS_THROUGH: labelEntry(e); return;
      case FB_POINT: point(e); return;
      case FB_LINE:
      case FB_LINE_RESET: line(e); return;
      case FB_POLYGON: polygon(e); return;
      case FB_BITMAP:
      case FB_DRAW_PIXEL:
      case FB_COPY_PIXEL: return;
      default: wrer("[2291] unknown GL_TOKEN = %d%c\n", t, 7); return;
    }
  }
};

// The stable order: cetq, then the buffer's order. A NaN key (a buffer
// not written by GL) counts as farthest, so the order stays total.
int cetqStable(const void* a, const void* b) {
  // NaN is handled before cetq because its comparisons are all false: cetq would call a NaN equal
  // to every key, and the order would not be transitive. Two NaN keys fall through to the buffer
  // position.
  const bool an = std::isnan(static_cast<const S_PSPRIM*>(a)->key), bn = std::isnan(static_cast<const S_PSPRIM*>(b)->key);
  const int c = an || bn ? (an == bn ? 0 : an ? -1 : 1) : cetq(a, b);
  if (c) return c;
  const float* p = static_cast<const S_PSPRIM*>(a)->token;
  const float* q = static_cast<const S_PSPRIM*>(b)->token;
  return p < q ? -1 : p > q ? 1 : 0;
}

void writeShading(const char* const* lines, size_t n) {
  // The line goes through a "%s" format so that percent signs in PostScript text are not read as
  // conversions.
  for (size_t i = 0; i < n; i++) wrou("%s", lines[i]);
}

}  // namespace vectorps

using namespace vectorps;

// Makes one pass over the buffer and returns the number of entries stored. The entries point into
// b, so the buffer must outlive them. Label markers draw on the cursors in buffer order, which is
// why texts are matched here, before sorting destroys that order.
int psCollect(float* b, int count, S_PSPRIM* prims, int room, const S_PSLABELS* labels, int* flags) {
  int n = 0, f = 0;
  unsigned stipple = 0;
  int glyphs = -1;  // polygons before this are a label's glyphs
  Cursors cursors;
  cursors.hooks = labels;
  auto add = [&](float* token, float key, unsigned long long extra) {
    // Entries beyond room are dropped without a message.
    if (n < room) prims[n++] = {token, key, extra};
  };
  for (int l = 0; b && l < count;) {
    int t;
    const int size = fbTokenSize(b, l, count, &t);
    if (size < 0) {
      wrer("[2288] unknown GL_TOKEN = %d%c\n", t, 7);
      // The length of an unknown token cannot be known, so the walk moves on by one float and
      // tries to pick up the stream again there.
      l++;
      continue;
    }
    if (size == 0) break;  // cut off by the end of the buffer
    float* v = b + l + 1;
    switch (t) {
      case FB_PASS_THROUGH: {
        const int value = fbInt(b[l + 1]);
        const int next = nextToken(b, l + 2, count);
        if (value == PS_MARK_STIPPLE) {
          // The pattern travels in a second pass-through right after the marker, at b[l + 3], and
          // its low 16 bits are kept. It applies to the lines that follow until the end marker.
          if (next == FB_PASS_THROUGH) stipple = static_cast<unsigned>(fbInt(b[l + 3])) & 0xFFFF;
        } else if (value == PS_MARK_STIPPLE_END) {
          stipple = 0;
        } else {
          // A marker inside a range already found, such as that of a string's second line, keeps
          // the known end. A result of -1 makes later polygons count as ordinary ones.
          if (value >= PS_MARK_RESIDUE && value <= PS_MARK_BAR_ZERO && l >= glyphs)
            glyphs = glyphsEnd(b, l + 2, count, value);
          unsigned long long extra;
          // The test for a bitmap comes first, so a marker without one does not use up an object
          // of the iterator. The key is the depth of the bitmap's vertex.
          if (next == FB_BITMAP && cursors.object(value, &extra)) add(b + l, b[l + 2 + 3], extra);
        }
        break;
      }
      case FB_POINT: add(b + l, v[2], 0); break;
      // The buffer itself is changed here, so later steps see a plain line token.
      case FB_LINE_RESET: b[l] = static_cast<float>(FB_LINE);  // fall through
      case FB_LINE:
        add(b + l, (v[2] + v[FB_VERTEX + 2]) / 2, stipple);
        f |= PS_HAS_LINES;
        break;
      case FB_POLYGON: {
        if (l < glyphs) break;
        const int nv = fbInt(b[l + 1]);
        float lo = 0, hi = 0;
        for (int i = 0; i < nv; i++) {
          const float z = b[l + 2 + i * FB_VERTEX + 2];
          if (i == 0 || z < lo) lo = z;
          if (i == 0 || z > hi) hi = z;
        }
        // The key is the middle of the depth range, not the mean of the vertices: depths 0.2, 0.3
        // and 0.8 give 0.5. A polygon without vertices gets 0.
        add(b + l, (lo + hi) / 2, 0);
        f |= PS_HAS_POLYGONS;
        break;
      }
      default: break;
    }
    l += size;
  }
  if (flags) *flags = f;
  return n;
}

int psFixed(char* out, float v, int decimals) { return formatFixedFloat(out, v, decimals); }

// Reports the larger key as coming first, in the form qsort expects. Equal keys give 0; cetqStable
// adds the tie-break.
int cetq(const void* a, const void* b) {
  const float p = static_cast<const S_PSPRIM*>(a)->key, q = static_cast<const S_PSPRIM*>(b)->key;
  return p < q ? 1 : p > q ? -1 : 0;
}

namespace vectorps {

// The far-to-near order of a key as an unsigned value, smallest first:
// NaN (farthest) 0, then keys from the largest down; -0 is 0.
uint32_t farFirst(float key) {
  if (key != key) return 0;
  // Adding +0 turns -0 into +0, so both get the same value and keep their buffer order.
  key += 0.0f;
  uint32_t b;
  std::memcpy(&b, &key, sizeof b);
  // The bits of positive floats rise with the value; those of negative ones fall, hence the
  // inversion, and the sign bit puts positives above negatives. The outer complement turns the
  // order round: 1.0 gives 0x407FFFFF and 0.5 gives 0x40FFFFFF, so 1.0 comes first.
  return ~((b & 0x80000000u) ? ~b : (b | 0x80000000u));
}

// A stable sort of the entries by farFirst in three counting passes of
// 11, 11 and 10 bits (a pass whose digit all entries share is skipped),
// through a second array of n entries. False when that cannot be had.
bool radixSort(S_PSPRIM* prims, int n) {
  // Needs n of at least 1, since the passes read from[0]. If this allocation fails the entries are
  // still untouched and the caller can sort them another way.
  S_PSPRIM* other = static_cast<S_PSPRIM*>(std::malloc(sizeof(S_PSPRIM) * static_cast<size_t>(n)));
  if (!other) return false;
  const int shifts[3] = {0, 11, 22};
  std::vector<uint32_t> counts(3 * 2048, 0);
  // One read counts all three digits. The counts stay valid for the later passes because a pass
  // reorders entries without changing their keys.
  for (int i = 0; i < n; i++) {
    const uint32_t k = farFirst(prims[i].key);
    counts[k & 2047]++;
    counts[2048 + ((k >> 11) & 2047)]++;
    counts[4096 + (k >> 22)]++;
  }
  S_PSPRIM* from = prims;
  S_PSPRIM* to = other;
  for (int pass = 0; pass < 3; pass++) {
    uint32_t* c = &counts[2048 * static_cast<size_t>(pass)];
    const uint32_t first = farFirst(from[0].key) >> shifts[pass] & 2047;
    if (c[first] == static_cast<uint32_t>(n)) continue;
    uint32_t at = 0;
    for (int d = 0; d < 2048; d++) {
      const uint32_t k = c[d];
      // Counts become start positions: 3, 0, 2 turn into 0, 3, 3.
      c[d] = at;
      at += k;
    }
    // Going forward keeps entries with equal digits in their present order. The later passes rely
    // on this, as it preserves the order made by the lower digits.
    for (int i = 0; i < n; i++) to[c[farFirst(from[i].key) >> shifts[pass] & 2047]++] = from[i];
    std::swap(from, to);
  }
  // Skipped passes make the number of swaps vary, so the result may lie in the second array and
  // has to be copied back before that is freed.
  if (from != prims) std::memcpy(prims, from, sizeof(S_PSPRIM) * static_cast<size_t>(n));
  std::free(other);
  return true;
}

}  // namespace vectorps

void psSort(S_PSPRIM* prims, int n) {
  if (!prims || n < 2) return;
  // Entries in the buffer's order (as pass 1 makes them) are sorted by
  // counting, which keeps equal keys in that order; any other order, or
  // no room for the counting's second array, goes through the comparison
  // sort. cetqStable is a total order (equal keys by buffer position), so
  // an unstable sort gives the stable order, in place and with the
  // comparison inlined.
  bool inBufferOrder = n >= 1024;
  for (int i = 1; i < n && inBufferOrder; i++) inBufferOrder = prims[i - 1].token < prims[i].token;
  if (inBufferOrder && radixSort(prims, n)) return;
  std::sort(prims, prims + n, [](const S_PSPRIM& a, const S_PSPRIM& b) {
    // NaN is settled before the keys are compared; std::sort needs a consistent ordering and its
    // behaviour is undefined without one.
    const bool an = a.key != a.key, bn = b.key != b.key;
    if (an != bn) return an;
    if (!an && a.key != b.key) return a.key > b.key;
    return a.token < b.token;
  });
}

// Fills the gap with the last entry and looks at that slot again, as the moved entry may be a line
// too. Line, polygon A, line, polygon B become B, A. The order is lost, so this has to run before
// psSort, which then sees that the tokens no longer ascend.
int psDropLines(S_PSPRIM* prims, int n) {
  for (int i = 0; i < n;) {
    const int t = fbInt(prims[i].token[0]);
    if (t == FB_LINE || t == FB_LINE_RESET)
      prims[i] = prims[--n];
    else
      i++;
  }
  return n;
}

void psWritePrimitives(const S_PSPRIM* prims, int n, const float* b, int count, const S_PSPAGE* page,
                       const S_PSLABELS* labels) {
  Writer w;
  w.page = page;
  w.hooks = labels;
  // Limits the look-ahead of graphicString, which reads past its own entry to find the later
  // lines.
  w.end = b + count;
  std::memcpy(w.T, page->bg, sizeof w.T);
  if (page->dash) {
    static const char* const names[5] = {"gold", "pink", "magenta", "orange", "brown"};
    // The order of the names must match the widths and states tables in Writer::line, which use
    // the same index.
    for (int k = 0; k < 5; k++) paletteColor(vkfnkr(names[k]), w.dashColours[k]);
  }
  for (int i = 0; i < n; i++) w.entry(prims[i]);
  // The last block is still in memory at this point and would be missing from the page without
  // this.
  w.out.flush();
}

namespace vectorps {

// "/xO ... def /yO ... def": point O as the weighted sum of points divided
// by d.
std::string point(int o, std::initializer_list<std::pair<int, int>> terms, int d) {
  // Each term is a weight and a point number, and a weight of 1 writes no mul. For o = 4, terms
  // {1,1} {1,2} and d = 2 the x part is "/x4 x1 x2 add 2 div def".
  std::string out;
  for (const char c : {'x', 'y'}) {
    out += "/" + std::string(1, c) + std::to_string(o);
    bool first = true;
    for (const auto& t : terms) {
      out += " " + std::string(1, c) + std::to_string(t.second);
      if (t.first != 1) out += " " + std::to_string(t.first) + " mul";
      if (!first) out += " add";
      first = false;
    }
    out += " " + std::to_string(d) + " div def ";
  }
  return out + "\n";
}

// The colour operands r g b of a weighted sum of vertex colours times f.
std::string colour(std::initializer_list<std::pair<int, int>> terms, const char* f) {
  std::string out;
  for (const char c : {'r', 'g', 'b'}) {
    bool first = true;
    for (const auto& t : terms) {
      out += " " + std::string(1, c) + std::to_string(t.second);
      if (t.first != 1) out += " " + std::to_string(t.first) + " mul";
      if (!first) out += " add";
      first = false;
    }
    // The factor is PostScript text applied to each channel's sum, such as "3 div" for a mean of
    // three; null leaves the sum as it is.
    if (f) out += std::string(" ") + f;
  }
  return out;
}

// A flat piece through trs.
std::string piece(int a, int b, int c, const std::string& rgb) {
  // The three points go on the stack before the colour, because trs first takes the colour with
  // setcolor and then one point for each path operator.
  auto p = [](int i) { return " x" + std::to_string(i) + " y" + std::to_string(i); };
  return p(a) + p(b) + p(c) + rgb + " trs\n";
}

// Opens the tri procedure and pops its 15 operands, last vertex first. The closing brace and "bind
// def" come from the format string at the end of colorTriangleMacros.
const char kPop[] =
    "/tri {\n/b3 exch def /g3 exch def /r3 exch def /y3 exch def /x3 exch def\n"
    "/b2 exch def /g2 exch def /r2 exch def /y2 exch def /x2 exch def\n"
    "/b1 exch def /g1 exch def /r1 exch def /y1 exch def /x1 exch def\n";

}  // namespace vectorps

void colorTriangleMacros() {
  wrou("/trs {setcolor newpath moveto lineto lineto closepath fill} bind def\n");
  const std::string mean = colour({{1, 1}, {1, 2}, {1, 3}}, "3 div");
  std::string q1 = std::string(kPop) + piece(3, 2, 1, mean);
  // Quality 2 joins the edge midpoints 4, 5 and 6 into four pieces: the corner pieces take their
  // vertex's colour and the middle one the mean.
  std::string q2 = std::string(kPop) + point(4, {{1, 1}, {1, 2}}, 2) + point(5, {{1, 1}, {1, 3}}, 2) +
                   point(6, {{1, 3}, {1, 2}}, 2) + piece(4, 5, 1, colour({{1, 1}}, nullptr)) +
                   piece(6, 4, 2, colour({{1, 2}}, nullptr)) + piece(5, 6, 3, colour({{1, 3}}, nullptr)) +
                   piece(5, 6, 4, mean);
  // Quality 3 makes nine pieces around the centroid 0. Points 4, 6 and 8 lie a third of the way
  // along their edges. Points 5, 7 and 9 halve what remains, so they must be defined after them:
  // point 5 is (p4 + p2) / 2, two thirds of the way from p1 to p2. The factor .167 stands for a
  // sixth, matching weights 4 + 1 + 1.
  std::string q3 = std::string(kPop) + point(0, {{1, 1}, {1, 2}, {1, 3}}, 3) + point(4, {{2, 1}, {1, 2}}, 3) +
                   point(6, {{2, 1}, {1, 3}}, 3) + point(8, {{2, 2}, {1, 3}}, 3) + point(5, {{1, 4}, {1, 2}}, 2) +
                   point(7, {{1, 6}, {1, 3}}, 2) + point(9, {{1, 8}, {1, 3}}, 2) +
                   piece(1, 4, 6, colour({{1, 1}}, nullptr)) +
                   piece(0, 4, 6, colour({{4, 1}, {1, 2}, {1, 3}}, ".167 mul")) +
                   piece(2, 5, 8, colour({{1, 2}}, nullptr)) +
                   piece(0, 5, 8, colour({{1, 1}, {4, 2}, {1, 3}}, ".167 mul")) +
                   piece(3, 7, 9, colour({{1, 3}}, nullptr)) +
                   piece(0, 7, 9, colour({{1, 1}, {1, 2}, {4, 3}}, ".167 mul")) +
                   piece(0, 4, 5, colour({{1, 1}, {1, 2}}, ".5 mul")) + piece(0, 6, 7, colour({{1, 1}, {1, 3}}, ".5 mul")) +
                   piece(0, 8, 9, colour({{1, 3}, {1, 2}}, ".5 mul"));
  // Finer: rows of pieces stepped along p1 -> p2 (d2) and p2 -> p3 (d3),
  // colours stepped by rn = 1 / (quality - 1).
  std::string qn = std::string(kPop) +
                   "/dx3 x3 x2 sub quality div def /dy3 y3 y2 sub quality div def\n"
                   "/dx2 x2 x1 sub quality div def /dy2 y2 y1 sub quality div def\n";
  for (const char* c : {"r", "g", "b"}) {
    const std::string C(c);
    // The order of definitions matters: the start values and the step along p2 to p3 need the
    // vertex colours, and r3 and r2 are then overwritten by their steps. Start value 0 lies one
    // step before vertex 1, so piece i = 1, j = 1 gets exactly vertex 1's colour and the last row
    // ends at those of vertices 2 and 3. The c value gives inverted pieces the mean of their three
    // neighbours.
    qn += "/" + C + "0 " + C + "1 " + C + "1 " + C + "2 sub rn mul add def /" + C + "c " + C + "1 " + C + "1 " +
          C + "3 add " + C + "2 2 mul sub 3 div rn mul add def\n/" + C + "3 " + C + "3 " + C +
          "2 sub rn mul def /" + C + "2 " + C + "2 " + C + "1 sub rn mul def\n";
  }
  // Row i holds i upright pieces and, except in the last row, i inverted ones between them. That
  // makes quality squared in total: 10 + 6 = 16 for quality 4. x0 y0 carries the shared corner
  // from one piece to the next.
  qn +=
      "1 1 quality { /i exch def\n"
      " /x0 x1 i dx2 mul add def /y0 y1 i dy2 mul add def\n"
      " 1 1 i { /j exch def /j1 j 1 sub def\n"
      "  /x4 x1 i dx2 mul add j dx3 mul add def /y4 y1 i dy2 mul add j dy3 mul add def\n"
      "  x0 y0 x4 y4 x1 i 1 sub dx2 mul add j1 dx3 mul add y1 i 1 sub dy2 mul add j1 dy3 mul add\n"
      "  r0 i r2 mul add j1 r3 mul add g0 i g2 mul add j1 g3 mul add b0 i b2 mul add j1 b3 mul add trs\n"
      "  i quality ne { x0 y0 x4 y4 x1 i 1 add dx2 mul add j dx3 mul add y1 i 1 add dy2 mul add j dy3 mul add\n"
      "   rc i r2 mul add j1 r3 mul add gc i g2 mul add j1 g3 mul add bc i b2 mul add j1 b3 mul add trs } if\n"
      "  /x0 x4 def /y0 y4 def\n"
      " } for\n"
      "} for\n";
  // The choice is made by PostScript when the page is interpreted, so editing the quality line of
  // a finished file changes the shading. The division for rn is reached for qualities above 3
  // alone, so its divisor cannot be zero there.
  wrou("quality 1 le {\n%s} bind def } { quality 2 eq {\n%s} bind def } { quality 3 eq {\n%s} bind def } {\n"
       "/rn 1. quality 1. sub div def\n%s} bind def } ifelse } ifelse } ifelse\n",
       q1.c_str(), q2.c_str(), q3.c_str(), qn.c_str());
}

S_VAGROB* fnNextGrla(S_VAGROB* grob) {
  if (!sh || !sh->vagrob) return nullptr;
  S_VAGROB* const first = sh->vagrob;
  const int n = sh->nGrobs;
  // The index comes from pointer arithmetic, so grob must be null or an element of sh->vagrob.
  // Null starts at the first grob; after the last labelled one the result is null, and passing
  // that back starts over.
  int i = grob ? static_cast<int>(grob - first) + 1 : 0;
  if (i < 0) i = n;
  for (; i < n; i++) {
    S_VAGROB* g = first + i;
    if (g->stla && (g->stla->dsw[0] & 1)) return g;
  }
  return nullptr;
}

namespace vectorps {

bool cpkShown() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->dsw[0] & DS_CPK) return true;
  return false;
}

// The question about a scene of lines and solids: 'a' aborts (false), 'd'
// drops the lines.
bool confirmMixed(S_PSPRIM* prims, int* n) {
  wrou(" Confirm> image consists of both solid elements and lines.\n"
       "          Disregard lines, Abort or Proceed? [d/a/p] p");
  bc(1);
  if (settingOn("l_beep")) vkputc(7);  // the bell
  termflush();
  int key = rdedll(1);
  // The mask brings a negative char value into the range tolower accepts; codes outside one byte
  // are left as they are. A key other than a or d counts as proceed.
  if (key >= -128 && key <= 255) key = std::tolower(key & 0xff);
  if (key == 'a') {
    wrou("Abort\n");
    return false;
  }
  if (key == 'd') {
    wrou("Disregard lines\n");
    *n = psDropLines(prims, *n);
  } else {
    wrou("Proceed\n");
  }
  return true;
}

// Page placement: points per pixel, the picture's size in pixels, the
// stereo offset and parallax, landscape.
struct Geometry {
  double scale = 1, Wi = 0, Hi = 0, o = 0, s = 0, Pw = 0, Ph = 0;
  bool landscape = false;
};

Geometry placement(const S_PSVIEW* view, bool stereo, double hx, double hz) {
  Geometry g;
  const double W = view->width, H = view->height;
  // Sets the global paper size afresh, which also undoes the exchange a landscape page made
  // earlier. Pw and Ph keep the unturned size for the centring in psWritePage.
  setPaperSize(settingChoice("IMAGE.paperSize", 0), &paperW, &paperH);
  g.Pw = paperW;
  g.Ph = paperH;
  const double given = settingReal("IMAGE.scale", 0);
  if (stereo) {
    g.Wi = view->leftWidth != 0 ? W : 2 * W;
    g.Hi = view->hdwStereo ? 2 * H : H;
    // Unless a scale is given, the pair fits the smaller of the paper width and 144 times the
    // stereo base. The default base of 2.35 gives 338.4 points, so 1000 pixels scale to about
    // 0.338.
    g.scale = given > 0 ? given : std::min(paperW, 144 * settingReal("IMAGE.stereoBase", 2.35)) / g.Wi;
    g.s = hx != 0 ? std::sin(settingReal("IMAGE.stereoAngle", 6) * 0.017453292519943) * 0.5 * g.Wi / hx * hz : 0;
    // Taking half the parallax off the offset makes a point at depth 0.5 move by exactly Wi / 2;
    // nearer and farther points deviate to either side.
    g.o = (g.Wi - g.s) * 0.5;
  } else if (given > 0) {
    g.scale = given;
    g.Wi = W;
    g.Hi = H;
  } else {
    // a is the largest scale that fits upright and b the largest that fits turned. On 612 x 792
    // paper a picture of 1000 x 500 gives a = 0.612 and b = 0.792, so "auto" turns the page, and
    // the factor 0.9 leaves a margin at about 0.713.
    const double a = std::min(g.Pw / W, g.Ph / H), b = std::min(g.Pw / H, g.Ph / W);
    const std::string orientation = settingWord("IMAGE.orientation", "portrait");
    g.landscape = orientation == "landscape" || (orientation == "auto" && a < b);
    if (g.landscape) {
      // The page turns a quarter; the picture, H x W on the unturned
      // paper, is centred there, and its offsets are exchanged in the
      // turned frame.
      std::swap(paperW, paperH);
      g.Wi = H;
      g.Hi = W;
      g.scale = 0.9 * b;
    } else {
      g.Wi = W;
      g.Hi = H;
      g.scale = 0.9 * a;
    }
  }
  return g;
}

void prolog(const std::string& name, const Geometry& g, int x0, int y0, bool polygons, bool colour, bool reverse,
            bool stereoText, bool hdwStereo, int quality, double gamma, double hx, const float bg[3]) {
  wrou("%%!PS-Adobe-3.0 EPSF-3.0\n");
  wrou("%%%%Title: %s\n", dscText(name.c_str()).c_str());
  wrou("%%%%Creator: %s software\n", sfwna);
  wrou("%%%%BoundingBox: %d %d %.0f %.0f\n", x0, y0, x0 + g.scale * g.Wi, y0 + g.scale * g.Hi);
  wrou("%%%%Pages: 1\n");
  wrou("%%%%DocumentFonts: Helvetica Symbol Times-Roman Times-Bold\n");
  wrou("%%%%EndComments\n");
  wrou("%%%%EndProlog\n\n");
  if (polygons) wrou("/quality %d def %%--- desired QUALITY of print: 1-low, 2-medium, 3-high, ...higher\n\n", quality);
  if (colour)
    gammaMacro(gamma);
  else
    wrou("/setcolor {add add 3 div setgray} bind def\n");
  wrou("%%%%Page: 1 1\n");
  if (g.landscape) wrou("612 0 translate 90 rotate\n");
  if (colour && !reverse) {
    wrou("%.3f %.3f %.3f setcolor %% background\n", bg[0], bg[1], bg[2]);
    // The dup leaves the width on the stack for the neg that draws the side back. In landscape
    // paperW and paperH are already exchanged, so the rectangle fits the turned frame.
    wrou("newpath 0 0 moveto %.1f dup 0 rlineto 0 %.1f rlineto neg 0 rlineto closepath fill\n", paperW, paperH);
  }
  if (g.landscape)
    wrou("%d %d translate\n", y0, x0);
  else
    wrou("%d %d translate\n", x0, y0);
  wrou("%% %f absolute scale (Number of pixels in an Angstrom)\n", hx != 0 ? g.Wi / hx : 0.0);
  // Must follow the translation, whose offsets are in points. Hardware stereo doubles the vertical
  // scale, matching the 2 * H of placement().
  wrou("%f %f scale\n", g.scale, hdwStereo ? g.scale * 2 : g.scale);
  wrou("0.8 setlinewidth\n1 setlinecap\n");
  wrou("/q {quit} def\n");
  static const char* const procs[5] = {"atla", "vala", "rela", "sila", "grla"};
  for (int k = 0; k < 5; k++) fontProcedure(procs[k], sh->ext ? &sh->ext->labelFonts[GF_ATOM_FONT + k] : nullptr);
  wrou("/%s findfont %.2f scalefont setfont \n", settingWord("PLOT.labelFont", "Times-Roman"), 14 * plotState.scCanon);
  wrou("/label  {moveto show} def\n");
  // Takes the text, x, y and the second x. It keeps the second x and y, shows a copy of the text
  // at the first place and the text itself at the second.
  if (stereoText) wrou("/slabel {/x exch def dup /y exch def moveto dup show x y moveto show} def\n");
  wrou("/dot {newpath 0.5 0 360 arc fill closepath} def\n");
  // Sets the width, then rolls x, y and a mark to the bottom of the stack and clears what lies
  // above the mark. This removes leftovers, namely the end point that line keeps on the stack, and
  // leaves x y as the start.
  wrou("/beginline {setlinewidth mark count 3 roll cleartomark} def\n");
  wrou("/line  {newpath 4 2 roll moveto 2 copy lineto stroke closepath} def\n");
  if (polygons) colorTriangleMacros();
}

}  // namespace vectorps

// Collects and sorts before opening the output, so an abort at the question creates no file.
// Returns 1 when the page was written and closed, 0 on an abort or when memory, opening or closing
// fails; prims is released on each path after its allocation.
int psWritePage(float* b, int count, const double m[16], const S_PSVIEW* view, const char* file,
                const S_PSLABELS* labels) {
  const bool reverse = gecmop(cm_reverse), dash = gecmop(cm_dash), bw = gecmop(cm_bw);
  const bool colourWord = gecmop(cm_color), stereoWord = gecmop(cm_stereo);
  const bool preview = gecmop(cm_preview), display = gecmop(cm_display);
  S_PSPAGE page{};
  // The words bw and dash override both the color word and the setting.
  page.colour = !bw && !dash && (colourWord || settingOn("IMAGE.color"));
  page.dash = dash;
  page.stereo = view->leftWidth > 0 || view->hdwStereo || stereoWord;
  page.stereoText = page.stereo && settingOn("IMAGE.stereoText");
  const S_VADBAY* box = static_cast<const S_VADBAY*>(settingRecord("PLOT.box", WD_RARRAY));
  plotState.scCanon = box && box->pt && box->size >= 4 ? (box->pt[2] + box->pt[3]) / 2 : 1;
  const double hx = m[15], hz = m[11];
  paletteColor(sh->ext ? sh->ext->backgroundIndex : 0, page.bg);
  page.fog = page.colour && m[3] < 0;
  page.lineWidth = settingReal("lineWidth", 2);
  page.varFont = std::string(settingWord("varLabelStyle", "value")) == "name" ? "atla" : "vala";
  const int quality = gecmii(static_cast<int>(settingInteger("IMAGE.quality", 3)));
  const double gamma = gecmdb(settingReal("IMAGE.gammaCorrection", 1));

  // The smallest ordinary entry, a point, takes eight floats: its token code and a vertex of
  // seven. Dividing by 8 therefore gives enough room for points, lines and labels.
  const int room = count / 8;
  S_PSPRIM* prims = static_cast<S_PSPRIM*>(banew(static_cast<size_t>(room > 0 ? room : 1) * sizeof(S_PSPRIM)));
  if (!prims) return 0;
  const bool confirm = settingOn("l_confirm") && sh->interactiveInput;
  if (confirm && settingOn("l_warn") && cpkShown())
    wrwarn(" Warning> CPK spheres need to be replaced by skin or undisplayed. E.g. use:\n"
           " Warning> waterRadiues = 0.1; display skin    or just   undisplay cpk\n");
  if (settingOn("l_bug")) wrou(" scales = %f[x] %f[z]\n", hx != 0 ? view->width / hx : 0.0, hz != 0 ? 1 / hz : 0.0);
  const Geometry g = placement(view, page.stereo, hx, hz);
  page.o = g.o;
  page.s = g.s;
  if (settingOn("l_info"))
    wrou(" Info> orientation = %s , IMAGE.scale should be %.3f\n", g.landscape ? "landscape" : "portrait", g.scale);

  int flags = 0;
  int n = psCollect(b, count, prims, room, labels, &flags);
  if (confirm && (flags & PS_HAS_LINES) && (flags & PS_HAS_POLYGONS) && !confirmMixed(prims, &n)) {
    bfree(prims);
    return 0;
  }
  if (settingOn("l_bug")) wrwarn("... %d tokens ... sorting ...", n);
  psSort(prims, n);
  if (settingOn("l_bug")) wrwarn(" done ***\n");

  const char* opened = wr(WR_OPEN, file, ".eps");
  if (!opened) {
    bfree(prims);
    return 0;
  }
  const std::string name = opened;
  // Centres the picture on the unturned paper, cutting to whole points. For the landscape case of
  // 500 x 1000 at 0.7128 on 612 x 792 this gives 127 and 39.
  const int x0 = static_cast<int>((g.Pw - g.scale * g.Wi) / 2), y0 = static_cast<int>((g.Ph - g.scale * g.Hi) / 2);
  prolog(name, g, x0, y0, flags & PS_HAS_POLYGONS, page.colour, reverse, page.stereoText, view->hdwStereo, quality,
         gamma, hx, page.bg);
  psWritePrimitives(prims, n, b, count, &page, labels);
  bfree(prims);
  wrou("stroke\nshowpage\n%%%%Trailer\n");
  const char* closed = wr(WR_CLOSE, "image", "1");
  if (!closed) return 0;
  const std::string path = closed;
  // Preview and display work on the finished file, so they come after a successful close and use
  // the path it returned.
  if (preview) mergePreview(path.c_str());
  if (display) psView(path.c_str());
  return 1;
}
