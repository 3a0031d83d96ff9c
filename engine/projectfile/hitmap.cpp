// The hit-map report. The picture has drawing coordinates (y upward from
// the bottom row); the page's image map has page coordinates (y downward
// from the top). Texts of the table come from outside: in the page they
// are escaped for their place (JavaScript strings inside the mouse-over
// attribute, HTML elsewhere, the identifier URL-encoded in the link) and
// cut to the fields they fill.
#include "engine/projectfile/hitmap.h"

#include <cctype>   // for isalnum
#include <cmath>    // for floor
#include <cstdio>   // for snprintf
#include <cstdlib>  // for free
#include <cstring>
#include <ctime>    // for asctime, localtime, time
#include <string>
#include <vector>

#include "engine/io/write/showhtml.h"  // for showhtml::escaped, percentEncoded
#include "engine/projectfile/makeimage.h"
#include "engine/projectfile/outfile.h"
#include "engine/projectfile/pixeldraw.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/interrupt.h"  // for sfwna
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // for dtoa
#include "engine/util/wildcard.h"

namespace hitmap {

// The page's fixed texts.
const char kOrganisation[] = "vkb";
const char kCompany[] = "vkb";
const char kRelay[] = "/cgi-bin/hitlink.cgi";                      // relay page of the hit database service
const char kSequenceDatabase[] = "https://www.ncbi.nlm.nih.gov/protein/";  // the fixed outside link
// Fallback image width, the widths the legend and the axis are centred by, and the query length
// assumed when the command gives none above 0.
const int kWidth = 750, kLegendWidth = 505, kAxisWidth = 506, kQueryLength = 100;

// Shared state: hitMapImageName sets it and writePage derives both the page's name and the image
// link from it, so the name must be set before hitMapImage runs.
std::string imagePath;

// One fixed point of the colour scale; identityColour interpolates between neighbours.
struct Anchor {
  int index;
  unsigned char rgb[3];
};
// The index grows as identity falls: 0 is a full match, 101 the far end. Indexes must rise
// strictly, or identityColour would divide by zero, and the last must stay 101, because its search
// has no other bound.
const Anchor kScale[] = {{0, {255, 128, 0}},   {1, {255, 0, 0}},     {5, {255, 5, 105}},   {10, {255, 5, 230}},
                         {20, {210, 14, 210}}, {30, {160, 24, 160}}, {40, {101, 34, 209}}, {50, {41, 44, 251}},
                         {60, {0, 45, 255}},   {70, {0, 45, 255}},   {75, {102, 129, 255}}, {80, {229, 234, 255}},
                         {82, {255, 255, 255}}, {101, {255, 255, 255}}};
const unsigned char kGrey[3] = {127, 127, 127}, kBlack[3] = {0, 0, 0}, kBrown[3] = {99, 72, 0},
                    kYellow[3] = {255, 255, 0};

// The table's columns.
struct S_HITS {
  // The table and its columns are borrowed, not copied, so the table must outlive this struct.
  // Columns may be shorter than rows; intAt and realAt then give 0.
  const S_VATB* t;
  const S_VAIIAY *qstart, *qend, *hstart, *hend, *len, *gaps;
  const S_VADBAY* idPerc;
  int rows;
};

// A missing column or a row past its end reads as 0, so callers need no checks of their own. A
// negative k is not caught.
int intAt(const S_VAIIAY* a, int k) { return a && a->pt && k < a->size ? a->pt[k] : 0; }
double realAt(const S_VADBAY* a, int k) { return a && a->pt && k < a->size ? a->pt[k] : 0; }

// Column n (from 1) as text, cut to size bytes: strings as they stand,
// numbers as dtoa writes them.
std::string cellText(const S_VATB* t, int n, int k, size_t size) {
  std::string s;
  if (n < 1 || n > t->nCol || !t->tb[n - 1]) return s;
  const void* c = t->tb[n - 1];
  // Clearing the lowest bit lets two type codes that differ only there share one case; the same
  // mask is used wherever a column's kind is tested.
  switch (t->tbty[n - 1] & ~1) {
    case WD_SARRAYCONST: {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(c);
      if (a->pt && k < a->size && a->pt[k]) s = a->pt[k];
      break;
    }
    case WD_RARRAYCONST: {
      char b[64];
      s = dtoa(b, 63, realAt(static_cast<const S_VADBAY*>(c), k));
      break;
    }
    case WD_IARRAYCONST: s = std::to_string(intAt(static_cast<const S_VAIIAY*>(c), k)); break;
    default: break;
  }
  if (s.size() > size) s.resize(size);
  return s;
}

// Integer columns are widened to double; a column of another kind, or a number outside the table,
// gives 0.
double cellReal(const S_VATB* t, int n, int k) {
  if (n < 1 || n > t->nCol || !t->tb[n - 1]) return 0;
  if ((t->tbty[n - 1] & ~1) == WD_RARRAYCONST) return realAt(static_cast<const S_VADBAY*>(t->tb[n - 1]), k);
  if ((t->tbty[n - 1] & ~1) == WD_IARRAYCONST) return intAt(static_cast<const S_VAIIAY*>(t->tb[n - 1]), k);
  return 0;
}

// Gives the index from 0 of the last such column, or -1 when there is none; findColumns must rule
// out -1 before column() uses it as a fallback.
int lastOfKind(const S_VATB* t, int kind) {
  int last = -1;
  for (int i = 0; i < t->nCol; i++)
    if (t->tb[i] && (t->tbty[i] & ~1) == kind) last = i;
  return last;
}

// The named column of kind, or after its message the last one of kind.
const void* column(const S_VATB* t, const char* name, const char* message, int kind, int last) {
  const int i = columnIndexByName(t, name, false, true, false);
  // A column with the right name but another kind counts as not found, which keeps the casts in
  // findColumns valid.
  if (i >= 0 && (t->tbty[i] & ~1) == kind) return t->tb[i];
  wrer(message, t->name);
  return t->tb[last];
}

bool findColumns(const S_VATB* t, S_HITS* h) {
  // Both fallbacks are settled first. Without an integer and a real column the report stops here;
  // after that, a missing name only costs a message and the last column of its kind stands in.
  const int li = lastOfKind(t, WD_IARRAYCONST), lr = lastOfKind(t, WD_RARRAYCONST);
  if (li < 0) return wrer("[2860] no iarrays found in %s", t->name), false;
  if (lr < 0) return wrer("[2861] no rarrays found in %s", t->name), false;
  h->t = t;
  h->qstart = static_cast<const S_VAIIAY*>(column(t, "Qstart", "[2862] %s.Qstart not found", WD_IARRAYCONST, li));
  h->qend = static_cast<const S_VAIIAY*>(column(t, "Qend", "[2863] %s.Qend   not found", WD_IARRAYCONST, li));
  h->hstart = static_cast<const S_VAIIAY*>(column(t, "Hstart", "[2864] %s.Hstart not found", WD_IARRAYCONST, li));
  h->hend = static_cast<const S_VAIIAY*>(column(t, "Hend", "[2865] %s.Hend   not found", WD_IARRAYCONST, li));
  h->len = static_cast<const S_VAIIAY*>(column(t, "Len", "[2866] %s.Len    not found", WD_IARRAYCONST, li));
  h->gaps = static_cast<const S_VAIIAY*>(column(t, "Gaps", "[2867] %s.Gaps   not found", WD_IARRAYCONST, li));
  h->idPerc = static_cast<const S_VADBAY*>(column(t, "IdPerc", "[2868] %s.IdPerc not found", WD_RARRAYCONST, lr));
  h->rows = t->nRow;
  return true;
}

// A JavaScript string's text inside a double-quoted attribute: letters,
// digits and harmless punctuation stay, bytes of other characters stay
// (UTF-8), every other ASCII character becomes \xNN.
std::string jsEscaped(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Quotes, backslash, angle brackets and the ampersand are not in the list, so they can end
    // neither the string nor the attribute, nor start an HTML entity. An apostrophe becomes \x27
    // and a line feed \x0A.
    if (std::isalnum(c) || c >= 0x80 || std::strchr(" .,:;-_+*/()[]#@!?~^|%=", c)) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The definition line as a label of at most m characters: trailing blanks
// dropped, inner blanks as underscores.
std::string label(std::string defline, int m) {
  // The caller's estimate goes below 0 on narrow bars; unclamped, the cast to size_t would turn it
  // into a huge limit.
  if (m < 0) m = 0;
  // Cutting comes before trimming so that a blank left at the cut goes too: "abc def" with m 4
  // becomes "abc ", then "abc".
  if (defline.size() > static_cast<size_t>(m)) defline.resize(static_cast<size_t>(m));
  while (!defline.empty() && defline.back() == ' ') defline.pop_back();
  for (char& c : defline)
    if (c == ' ') c = '_';
  return defline;
}

bool isEcoli(const std::string& defline) {
  return pn_ci_match("*esch*coli*", defline.c_str()) > 0 || pn_ci_match("*e.*coli*", defline.c_str()) > 0;
}

void hline(int x1, int x2, int y, const unsigned char* c, const S_PIXBUF* b) { linePut(x1, y, x2, y, c, b); }
void vline(int x, int y1, int y2, const unsigned char* c, const S_PIXBUF* b) { linePut(x, y1, x, y2, c, b); }

// Maps a query offset to a picture column: v is the column of offset 0 and s the pixels per
// residue. With width 750 and query length 100, v is 122 and s 5.06, so x(10) is 172.6, cut to
// 172.
struct S_AXIS {
  int v;
  double s;
  int x(double q) const { return static_cast<int>(v + q * s); }
};

void drawLegend(const S_PIXBUF* b, int r, int size) {
  const int W = b->w, H = b->h, X0 = (W - kLegendWidth) / 2, yb = H - 3 * r, top = H - r - 2;
  vline(X0 - 1, yb + 6, top, kGrey, b);
  stringPut(X0 - 1, yb + 6, "0%", TEXT_RIGHT, kBlack, b, size);
  // The scale runs backwards: the leftmost of the 102 strips, each 5 pixels wide, has index 101
  // (lowest identity), the rightmost index 0.
  for (int i = 0; i <= 101; i++) {
    unsigned char c[3];
    identityColour(101 - i, c);
    for (int col = 0; col < 5; col++) vline(X0 + 5 * i + col, yb + 6, top, c, b);
    // The divider overwrites the strip's fifth column, so it must follow the colour. The first 31
    // strips each get one, later ones only every tenth.
    if (i < 31 || i % 10 == 0) vline(X0 + 5 * i + 4, yb + 6, top, kGrey, b);
  }
  for (int k = 1; k <= 9; k++) {
    char t[16];
    snprintf(t, sizeof t, "%d%%", 10 * k);
    stringPut(X0 + 63 + 50 * (k - 1), H - r, t, TEXT_RIGHT, kBlack, b, size);
  }
  // Lines above and below the first 31 strips (31 * 5 = 155 pixels) give the white and pale end of
  // the scale a visible edge.
  hline(X0 + 155, X0, yb + 6, kGrey, b);
  hline(X0 + 155, X0, top, kGrey, b);
  unsigned char orange[3];
  identityColour(0, orange);
  stringPut(X0 + 512, yb + 6, "100% ID", TEXT_LEFT, orange, b, size);
  stringPut(X0 + 512, H - r, "[E.coli]", TEXT_LEFT, kBrown, b, size);
  for (int y = H - r; y <= H - r + 2 * r - 9; y++) hline(X0 + 504, X0 + 509, y, kBrown, b);
}

S_AXIS drawAxis(const S_PIXBUF* b, int r, int size, int queryLength) {
  const int W = b->w, ya = b->h - 3 * r - 4;
  S_AXIS a;
  a.v = (W - kAxisWidth) / 2;
  // Needs queryLength above 0; hitMapImage puts the default in place of other values.
  a.s = static_cast<double>(W - 2 * a.v) / queryLength;
  for (int q = 0; q <= queryLength; q += 10) {
    // Ticks stand every 10 residues; those at multiples of 100 are taller and two pixels wide.
    if (q % 100 == 0) {
      vline(a.x(q), ya, ya + 6, kBlack, b);
      vline(a.x(q) - 1, ya, ya + 6, kBlack, b);
    } else {
      vline(a.x(q), ya, ya + 4, kBlack, b);
    }
  }
  for (int y = ya; y <= ya + 2; y++) hline(a.v, a.x(queryLength), y, kBlack, b);
  stringPut(a.v - 1, ya, "Query: 1", TEXT_RIGHT, kBlack, b, size);
  numberPut(static_cast<int>(a.v + 2 + queryLength * a.s), ya, queryLength, TEXT_LEFT, kBlack, b, size);
  return a;
}

// One hit's row in the picture and its area on the page.
// The hit's extent on the page in *ex1, *ex2.
void drawRow(const S_HITS& h, int k, const S_AXIS& a, const S_PIXBUF* b, int r, int size,
             const unsigned char* background, int* ex1, int* ex2) {
  // Rows go down from the axis, r pixels apart. With r 10 and height 90, ya is 56, row 0 has yk 46
  // and row 4 has yk 6. writeArea repeats this layout in page coordinates, so change both
  // together.
  const int W = b->w, ya = b->h - 3 * r - 4, yk = ya - r - k * r;
  const int qs = intAt(h.qstart, k), qe = intAt(h.qend, k), hs = intAt(h.hstart, k), he = intAt(h.hend, k);
  const int len = intAt(h.len, k), n = intAt(h.gaps, k);
  const double id = realAt(h.idPerc, k);
  // Positions count from 1, so qs - 1 is the left edge of the first aligned residue and qe the
  // right edge of the last.
  const int x1 = a.x(qs - 1), x2 = a.x(qe);
  // The thin line shows the whole hit sequence, placed by its aligned part. With query 21 to 60,
  // hit 11 to 50 and length 80, it runs from offset 10 to 90. Gaps are not counted in.
  int hx1 = a.x(qs - hs), hx2 = a.x(qe + len - he);
  // When the line would leave the picture, the number of residues before the aligned part is
  // written at the edge, and numberPut's result becomes the line's new end. The right side does
  // the same with the residues after it.
  if (hx1 < 0) hx1 = numberPut(0, yk - 2, hs - 1, TEXT_LEFT, kBlack, b, size);
  if (hx2 >= W) hx2 = numberPut(W, yk - 2, len - he, TEXT_RIGHT, kBlack, b, size);
  hline(hx1, hx2, yk + r / 2 - 2, kBlack, b);
  *ex1 = hx1, *ex2 = hx2;

  const std::string defline = cellText(h.t, 13, k, HIT_DEFLINE_SIZE);
  unsigned char bar[3];
  identityColour(identityIndex(id), bar);
  // Brown replaces the scale's colour only from 99.95 up, the values that read as 100.0 with one
  // decimal.
  if (id >= 99.95 && isEcoli(defline)) memcpy(bar, kBrown, 3);
  for (int y = yk - 1; y <= yk + r - 3; y++) hline(x1, x2, y, bar, b);

  int g = 0;
  if (n > 0) {
    // Spacing of the gap marks: 70 percent of the aligned width shared among the gaps, rounded and
    // held to 1 to 4 pixels. Two gaps over 39 residues at 5.06 pixels give 69, so 4.
    g = static_cast<int>(std::floor((qe - qs) * a.s * 0.7 / n + 0.5));
    g = g < 1 ? 1 : g > 4 ? 4 : g;
  }
  const int spread = n > 0 ? g * (n - 1) : 0;
  // Estimates how many characters fit, taking one as two thirds of r wide and keeping two spare. A
  // bar of 200 pixels with spread 4 and r 10 gives 588 / 20 = 29, less 2 = 27.
  const std::string text = label(defline, (3 * x2 - 3 * x1 - 3 * spread) / (2 * r) - 2);
  if (!text.empty()) {
    const int width = stringPut(0, 0, text.c_str(), TEXT_MEASURE, nullptr, nullptr, size);
    // Centred in the bar, then moved left by half the spread to leave room for gap marks at the
    // right end.
    const int lx = (x1 + x2 - width - spread) / 2;
    // Clears a box in the bar to the background first, since the text is drawn in the bar's own
    // colour and would not show on it.
    for (int y = yk - 1; y <= yk + r - 3; y++) hline(lx - 1, lx + width - 1, y, background, b);
    stringPut(lx, yk - 1, text.c_str(), TEXT_LEFT, bar, b, size);
  }
  // From three gaps on, the count is written instead, as in /3/; one or two are drawn as slanted
  // strokes, going left from the bar's end.
  if (n >= 3) {
    char t[24];
    snprintf(t, sizeof t, "/%d/", n);
    stringPut(x2 - 1, yk - 1, t, TEXT_LEFT, kYellow, b, size);
  } else if (n > 0) {
    for (int j = 0; j < n; j++) {
      const int c = a.x(qe) - 3 - j * g, sx = c - (r - 4) / 2;
      linePut(sx, yk, sx + r - 4, yk + r - 4, kYellow, b);
      // A second line one pixel to the right thickens the stroke, but only where the spacing keeps
      // neighbours apart.
      if (g >= 3) linePut(sx + 1, yk, sx + 1 + r - 4, yk + r - 4, kYellow, b);
    }
  }
}

void writeArea(const S_HITS& h, int k, int hx1, int hx2, int r) {
  const S_VATB* t = h.t;
  // These fields go by column position (3, 4, 6, 12, 13), unlike those findColumns looks up by
  // name, so reordering the table's columns changes what they show.
  const std::string defline = cellText(t, 13, k, HIT_DEFLINE_SIZE), id = cellText(t, 12, k, HIT_ID_SIZE);
  const std::string pval = cellText(t, 4, k, HIT_PVALUE_SIZE);
  char score[64], pident[64], psim[64];
  dtoa(score, 63, cellReal(t, 3, k));
  dtoa(pident, 63, realAt(h.idPerc, k));
  dtoa(psim, 63, cellReal(t, 6, k));
  const int hs = intAt(h.hstart, k), he = intAt(h.hend, k), qs = intAt(h.qstart, k), qe = intAt(h.qend, k);
  // The longer of the two aligned spans, both ends included: differences of 39 in the hit and 41
  // in the query give 42.
  const int hsp = 1 + (he - hs > qe - qs ? he - hs : qe - qs);
  const char* f = "  parent.frames[0].document.DISPLFORM.";
  // The bar from drawRow with y turned over: its top yk + r - 3 becomes H - 1 - y = 3r + 6 + kr,
  // its bottom yk - 1 becomes 4r + 4 + kr. With r 10, row 0 covers 36 to 44.
  wrou("<area shape=rect coords=%d,%d,%d,%d", hx1, 3 * r + 6 + k * r, hx2, 4 * r + 4 + k * r);
  // The mouse-over attribute's quote opened here is closed only after the gaps field, so every
  // text written in between has to pass through jsEscaped.
  wrou(" HREF=\"%s?ID=%s&DB=ncbi\" target=\"dblink\"\n  ONMOUSEOVER=\"\n", kRelay, showhtml::percentEncoded(id).c_str());
  wrou("%sdefline.value='%s';\n", f, jsEscaped(defline).c_str());
  wrou("%sseqid.value='%s';\n", f, jsEscaped(id).c_str());
  wrou("%spval.value='%s';\n", f, jsEscaped(pval).c_str());
  wrou("%sscore.value='%s';\n", f, score);
  wrou("%spident.value='%s';\n", f, pident);
  wrou("%spsim.value='%s';\n", f, psim);
  wrou("%slength.value='%d';\n", f, intAt(h.len, k));
  wrou("%shsp.value='%d';\n", f, hsp);
  wrou("%shitpos.value='%d';\n", f, hs);
  wrou("%shitend.value='%d';\n", f, he);
  wrou("%sgaps.value='%d';\">\n", f, intAt(h.gaps, k));
}

}  // namespace hitmap


void hitMapImageName(const char* path) { hitmap::imagePath = path ? path : ""; }

int identityIndex(double idPerc) {
  // Index 0 is kept for identities above 99.95: 100 gives 0, 99.9 gives 1, 50 gives 50 and 0 gives
  // 100. Values outside the percent range are clamped.
  const double i = std::floor(100.95 - idPerc);
  return i < 0 ? 0 : i > 101 ? 101 : static_cast<int>(i);
}

void identityColour(int index, unsigned char rgb[3]) {
  // The clamp also bounds the search below, which stops at the last anchor, 101.
  index = index < 0 ? 0 : index > 101 ? 101 : index;
  size_t k = 0;
  while (hitmap::kScale[k + 1].index < index) k++;
  // Linear between the two anchors, with 0.5 added to round. Index 3 lies halfway between anchors
  // 1 and 5: green 0 + 2.5 + 0.5 = 3, blue 0 + 52.5 + 0.5 = 53.
  const hitmap::Anchor &lo = hitmap::kScale[k], &hi = hitmap::kScale[k + 1];
  for (int c = 0; c < 3; c++)
    rgb[c] = static_cast<unsigned char>(lo.rgb[c] + (hi.rgb[c] - lo.rgb[c]) * (index - lo.index) /
                                                        static_cast<double>(hi.index - lo.index) +
                                        0.5);
}

namespace hitmap {

// The page beside the image; false when it cannot be opened.
bool writePage(const S_HITS& h, const std::vector<int>& ex, int W, int H, int r, const char* header) {
  S_FINA parts;
  finadiv(imagePath.c_str(), &parts);
  const std::string page = std::string(parts.dir) + parts.base + ".html";
  // Without the directory, because the page refers to the image by a server path and not by its
  // place on disk.
  const std::string image = std::string(parts.base) + parts.ext + parts.comp;
  if (!wr(WR_OPEN, page.c_str(), ".html")) return false;
  // Names the anchor and the image map; USEMAP below must repeat the same text, or the picture
  // loses its links.
  const std::string query = showhtml::escaped(cellText(h.t, 1, 0, HIT_ID_SIZE));
  wrou("<HTML><HEAD><TITLE>%s annotation results</TITLE></HEAD>\n", kOrganisation);
  wrou("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000080\" LINK=\"#0000FF\" VLINK=\"#440088\" onLoad=\"parent.focus()\">\n");
  wrou("<FORM NAME=\"XXFORM\" ACTION=\"/cgi-win/cgi.exe\" METHOD=\"post\" target=\"_\">\n");
  wrou("<A NAME=image%s></A>\n", query.c_str());
  wrou("%s<map name=img_map%s>\n", header ? showhtml::escaped(header).c_str() : query.c_str(), query.c_str());
  // ex holds two entries per row, left end then right end, as drawRow left them, so the drawing
  // has to come first.
  for (int k = 0; k < h.rows; k++) writeArea(h, k, ex[2 * static_cast<size_t>(k)], ex[2 * static_cast<size_t>(k) + 1], r);
  wrou("<area shape=rect coords=520,779,790,793 HREF=\"%s\" target=\"dblink\">\n", kSequenceDatabase);
  wrou("</map>\n");
  wrou("<IMG WIDTH=%d HEIGHT=%d USEMAP=#img_map%s BORDER=0 SRC=\"/email/%s\" align=\"top\" ISMAP></TR>\n\n", W, H,
       query.c_str(), showhtml::escaped(image).c_str());
  const time_t now = time(nullptr);
  // asctime ends its text with a newline, which would split the footer line.
  std::string when = asctime(localtime(&now));
  while (!when.empty() && when.back() == '\n') when.pop_back();
  wrou("<FONT SIZE=-2>generated on %s by %s (%s)</FONT>\n</FORM></BODY></HTML>\n", when.c_str(), sfwna, kCompany);
  // A failed close counts as failure too, so hitMapImage then discards the picture.
  return wr(WR_CLOSE, "supporting HTML document", "the") != nullptr;
}

}  // namespace hitmap

int hitMapImage(S_VATB* table, int* width, int* height, unsigned char** pixels) {
  *pixels = nullptr;
  // The columns are checked before anything is allocated. *pixels stays null unless picture and
  // page both succeed; on success the caller owns the buffer and releases it with free.
  hitmap::S_HITS h;
  if (!table || !hitmap::findColumns(table, &h)) return 0;
  const int queryLength = gecmii(hitmap::kQueryLength);
  const char* header = geopst(cm_header);
  const int size = fontSizeSetting(), r = size;
  // Width and height go both ways: values not above 0 are replaced by the defaults, and the caller
  // sees the sizes used. The default height fits the rows exactly: the last one always has yk 6.
  if (*width <= 0) *width = hitmap::kWidth;
  if (*height <= 0) *height = (h.rows + 3) * r + 10;
  S_PIXBUF b;
  unsigned char* p = backgroundBuffer(*width, *height, 0, &b);
  if (!p) return 0;
  // Taken from the first pixel before anything is drawn; drawRow needs it to clear the box behind
  // each label.
  unsigned char background[3] = {p[0], p[1], p[2]};
  hitmap::drawLegend(&b, r, size);
  const hitmap::S_AXIS a = hitmap::drawAxis(&b, r, size, queryLength > 0 ? queryLength : hitmap::kQueryLength);
  std::vector<int> ex(2 * static_cast<size_t>(h.rows > 0 ? h.rows : 0));
  for (int k = 0; k < h.rows; k++)
    hitmap::drawRow(h, k, a, &b, r, size, background, &ex[2 * static_cast<size_t>(k)], &ex[2 * static_cast<size_t>(k) + 1]);
  if (!hitmap::writePage(h, ex, *width, *height, r, header)) {
    free(p);
    return 0;
  }
  *pixels = p;
  return 1;
}
