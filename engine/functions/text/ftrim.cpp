// Trim: soft statistical trimming and hard clamping of numbers, arrays,
// matrices and maps; blanks off texts; texts cut to a length, around a
// pattern if one is given; tag patterns off texts and sequences; maps
// cropped to a box.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/trimsmart.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"  // fnStringResult
#include "engine/functions/science/fgrob.h"     // truncateGrob
#include "engine/functions/text/ftext.h"         // multiRegexpDelete
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // fnimnaValue
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // mapSizes
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"      // clpamp
#include "engine/util/splinegrid.h"  // cotogr
#include "engine/util/vkalloc.h"     // bstrdup

namespace ftrim {

// Tries one argument signature after another in f_tRIM, and the first that fits picks the branch
// or helper, so the order of the tests is part of the behaviour. Arrays, matrices, sequences and
// graphics objects are answered with new records in w->value, single texts go through
// fnStringResult, and single numbers go into w->real and w->code. Only clampMap may change its
// argument, and only when mapFor finds a scratch map. A call that fits no signature ends in
// wrong() with the syntax text.
const char* const kSyntax =
    " Syntax:\n Trim( <R>,[<r_perc>],[<i_mode>] ) => <R_soft_auto-log-trim> ,e.g. Trim(R,0.9,0)\n Trim( "
    "<R|I|M>,<r_min>,<r_max> ) => <R|I|M_truncated>\n Trim( <r>|i,min,max )  => <r_truncated>\n Trim( <s>|<S>, [ all "
    "]) => <s|S_removed_trailing_blanks>\n Trim( <s> <i_maxLen> [ <s_append_symbols> ] ) => <s|S_trun_to_maxLen>\n "
    "Trim( <seq> <S_tags> ) => seq_removed_protein_tags. See: S_proteinTags\n";

int wrong() { return wrer("[1687] wrong arguments in function %s. %s", "Trim", kSyntax); }

// Stores v only if a variable of this name exists with exactly the expected type; otherwise the
// value is dropped without a message. An integer variable gets v without its fraction.
void setOut(const char* name, int type, double v) {
  int t = WD_UNKNOWN;
  void* r = fnimnaValue(name, &t);
  if (!r || t != type) return;
  if (type == WD_INTEGER) static_cast<S_VAII*>(r)->value = static_cast<long long>(v);
  else static_cast<S_VADB*>(r)->value = v;
}

int softTrim(S_CMWD* w, const S_VADBAY* x, double p, int mode) {
  // p may come as a fraction or a percentage, and what fits neither becomes 0.9: 0.95 stays, 95
  // turns into 0.95, while 0.3, 20 and 150 all end as 0.9. After these steps p lies in 0.5..1.
  if (p < 0.5 || p > 100.) p = 0.9;
  if (p > 50.) p /= 100.;
  if (p > 1.) p = 0.9;
  S_VADBAY* r = mkbfdbay(x->size);
  if (!r) return wrong();
  // The result starts as a copy, so an element that trimSmart leaves unwritten keeps its input
  // value.
  std::memcpy(r->pt, x->pt, sizeof(double) * static_cast<size_t>(x->size));
  double lower = 0., upper = 0.;
  const int changed = trimSmart(x->size, x->pt, r->pt, 1. - p, 0.1, mode, &lower, &upper);
  setOut("i_out", WD_INTEGER, changed);
  setOut("r_out", WD_REAL, lower);
  setOut("r_2out", WD_REAL, upper);
  w->value = r;
  return 1;
}

// Needs lo <= hi, which the callers get from ordered(). A NaN comes out as lo, because std::max
// returns its first argument when the comparison fails.
inline double clamped(double x, double lo, double hi) { return x > hi ? hi : std::max(lo, x); }

void ordered(double* lo, double* hi) {
  if (*lo > *hi) std::swap(*lo, *hi);
}

int textOut(S_CMWD* w, const std::string& s) { return fnStringResult(w, s.c_str(), s.size()); }

bool trailingBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool allBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\r' || c == '\n'; }

std::string trimmed(const char* text, bool all) {
  std::string s = text ? text : "";
  size_t e = s.size();
  while (e > 0 && (all ? allBlank(s[e - 1]) : trailingBlank(s[e - 1]))) e--;
  s.resize(e);
  // The narrower set decides whether the front is cut at all: a leading space followed by a
  // vertical tab goes entirely, but a text that starts with the vertical tab keeps its front.
  if (!all || s.empty() || !trailingBlank(s[0])) return s;
  size_t b = 0;
  while (b < s.size() && allBlank(s[b])) b++;
  return s.substr(b);
}

// Leading and trailing white space off, as the character classes say.
std::string spaceTrimmed(const char* text) {
  std::string s = text ? text : "";
  // isspace is undefined for negative values other than EOF, hence the casts to unsigned char. The
  // second loop stops at b, so a text of white space only gives an empty result and not a negative
  // length.
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
  return s.substr(b, e - b);
}

// Null and empty patterns are different requests: null selects the plain cut, any other pointer
// the cut with the expression, which both callers compile beforehand.
KivString cut(const char* text, int n, const char* append, KivRegex* pattern) {
  const KivString t(text ? text : "");
  const KivString a(append ? append : "");
  return pattern ? t.truncated(n, *pattern, a) : t.truncated(n, a);
}

int cutText(S_CMWD* w, const char* text, int n, const char* append, const char* pattern) {
  if (n < 0) return wrer("negative string size requested");
  if (!pattern) {
    const KivString r = cut(text, n, append, nullptr);
    return fnStringResult(w, r.c_str(), static_cast<size_t>(r.length()));
  }
  KivRegex re{KivString(pattern)};
  re.compile(0);
  const KivString r = cut(text, n, append, &re);
  return fnStringResult(w, r.c_str(), static_cast<size_t>(r.length()));
}

int cutTexts(S_CMWD* w, const S_VASTAY* texts, const char* pattern, int n, const char* append) {
  if (n < 0) return wrer("negative string size requested");
  // Compiled once for the whole array. A null pattern becomes an empty one, so array elements
  // always take the pattern form of cut().
  KivRegex re{KivString(pattern ? pattern : "")};
  re.compile(0);
  S_VASTAY* r = mkbfstay(texts->size);
  if (!r) return 0;
  for (int i = 0; i < texts->size; i++) {
    const KivString s = cut(texts->pt[i], n, append, &re);
    // The record needs its own copy, since s ends with this pass of the loop. If the copy fails,
    // the call returns 0 before w->value is set.
    if (!(r->pt[i] = bstrdup(s.c_str()))) return 0;
  }
  w->value = r;
  return 1;
}

int trimTexts(S_CMWD* w, const S_VASTAY* texts, bool all) {
  S_VASTAY* r = mkbfstay(texts->size);
  if (!r) return 0;
  for (int i = 0; i < texts->size; i++) {
    const std::string s = all ? spaceTrimmed(texts->pt[i]) : trimmed(texts->pt[i], false);
    if (!(r->pt[i] = bstrdup(s.c_str()))) return 0;
  }
  w->value = r;
  return 1;
}

int tagsOffSequence(S_CMWD* w, const S_VASE* q, const S_VASTAY* tags) {
  S_VASE* r = mkbfse(q->length);
  if (!r) return 0;
  // multiRegexpDelete edits its buffer in place, so it gets a copy and the argument stays whole.
  // The terminator goes to index length, so the record needs room for length + 1 characters.
  std::memcpy(r->se, q->se, static_cast<size_t>(q->length));
  r->se[q->length] = '\0';
  int n = q->length;
  const int ok = multiRegexpDelete(r->se, &n, tags->pt, tags->size, MRD_REPEAT);
  r->length = n;
  w->value = r;
  return ok;
}

int tagsOffText(S_CMWD* w, const char* text, const S_VASTAY* tags) {
  std::string s = text ? text : "";
  std::string buffer = s;
  // The explicit terminator also keeps buffer[0] usable for an empty text. n leaves it out: for
  // abc the buffer holds 4 characters and n is 3. The resize to the new n then drops the
  // terminator and the removed tail.
  buffer.push_back('\0');
  int n = static_cast<int>(s.size());
  const int ok = multiRegexpDelete(&buffer[0], &n, tags->pt, tags->size, MRD_REPEAT);
  buffer.resize(static_cast<size_t>(n));
  if (!textOut(w, buffer)) return 0;
  return ok;
}

// Keeps the characters of text that occur in keep, in order and with repeats: a1b21 with keep 12
// gives 121. A null keep gives an empty text.
int keptCharacters(S_CMWD* w, const char* text, const char* keep) {
  std::string s;
  for (const char* p = text ? text : ""; *p; p++)
    if (keep && std::strchr(keep, *p)) s.push_back(*p);
  return textOut(w, s);
}

// A scratch map of one layer with the source's header, or the argument
// itself when it is a scratch value and may change in place.
S_VAMP* mapFor(S_VAMP* m, bool inPlace) {
  if (inPlace && isbfcm(m)) return m;
  S_VAMP* r = mkbfmp(m->bytes, 1);
  if (!r) return nullptr;
  // Copies at most the 1024 header bytes, and fewer if the record is smaller. Filling the grid is
  // left to the caller.
  if (m->fi) std::memcpy(r->fi, m->fi, static_cast<size_t>(m->bytes < 1024 ? m->bytes : 1024));
  r->bytes = m->bytes;
  return r;
}

long long gridCount(const S_VAMP* m, int* nx, int* ny, int* nz) {
  mapSizes(m, nx, ny, nz);
  if (*nx <= 0 || *ny <= 0 || *nz <= 0) return 0;
  // Widened before multiplying, so that the product does not overflow int. The count is returned
  // only if the 4-byte cells fit behind the 1024-byte header: 10 x 10 x 10 cells need bytes of at
  // least 5024. With 0 the callers' loops touch no cell.
  const long long n = static_cast<long long>(*nx) * *ny * *nz;
  return n <= (m->bytes - 1024) / 4 ? n : 0;
}

int clampMap(S_CMWD* w, S_VAMP* m, double lo, double hi) {
  S_VAMP* r = mapFor(m, true);
  if (!r) return wrong();
  int nx, ny, nz;
  const long long n = gridCount(m, &nx, &ny, &nz);
  // r and m may be the same record, which works because each cell depends only on itself.
  for (long long i = 0; i < n; i++)
    r->grid[i] = static_cast<float>(std::max(lo, std::min(hi, static_cast<double>(m->grid[i]))));
  clpamp(r);
  w->value = r;
  return 1;
}

int cropMap(S_CMWD* w, S_VAMP* m, const S_VADBAY* box) {
  // A separate record is needed even for a scratch map: the result is zeroed before cells are
  // copied from m, so working in place would wipe the source.
  S_VAMP* r = mapFor(m, false);
  if (!r) return wrong();
  int nx, ny, nz;
  const long long n = gridCount(m, &nx, &ny, &nz);
  for (long long i = 0; i < n; i++) r->grid[i] = 0.f;
  int lo[3] = {0, 0, 0}, hi[3] = {-1, -1, -1};
  // The first three numbers of box are one corner, the next three the other. If either conversion
  // to grid indices fails, the result stays all zero.
  if (n > 0 && cotogr(m->fi, box->pt, lo, 2) && cotogr(m->fi, box->pt + 3, hi, 1)) {
    const int dim[3] = {nx, ny, nz};
    int ext[3];
    bool any = true;
    for (int k = 0; k < 3; k++) {
      // hi is inclusive, and both ends are cut to the grid. On an axis of 10 cells, lo -2 and hi 4
      // give start 0 and extent 5, that is cells 0 to 4.
      if (lo[k] < 0) lo[k] = 0;
      ext[k] = std::min(dim[k], hi[k] + 1) - lo[k];
      // Stays true only while every axis so far has cells; a single empty axis leaves the map all
      // zero.
      any = any && ext[k] > 0;
    }
    if (any)
      for (int z = lo[2]; z < lo[2] + ext[2]; z++)
        for (int y = lo[1]; y < lo[1] + ext[1]; y++)
          for (int x = lo[0]; x < lo[0] + ext[0]; x++) {
            // x runs fastest, then y, then z: with nx 10 and ny 5, cell x 3, y 2, z 1 has index (1
            // * 5 + 2) * 10 + 3 = 73.
            const long long p = (static_cast<long long>(z) * ny + y) * nx + x;
            r->grid[p] = m->grid[p];
          }
  }
  clpamp(r);
  w->value = r;
  return 1;
}

// The part of a graphics object inside a box of two corners.
int cutGrob(S_CMWD* w, const S_VAGROB* g, const S_VADBAY* box) {
  S_VAGROB* r = mkbfgrob();
  if (!r) return 0;
  w->value = r;
  return truncateGrob(g, r, box->pt, 0);
}

}  // namespace ftrim

int f_tRIM(S_CMWD* w) {
  using namespace ftrim;
  S_VADBAY* x = nullptr;
  S_VADBAY* box = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VAMT* mt = nullptr;
  S_VAMP* mp = nullptr;
  S_VAGROB* g = nullptr;
  S_VASTAY* sa = nullptr;
  S_VASE* q = nullptr;
  S_CMWD* c = nullptr;
  const char* s = nullptr;
  const char* s2 = nullptr;
  const char* append = nullptr;
  double p = 0.9, lo = 3.4028234663852886e38, hi = 3.4028234663852886e38;
  int mode = 0, i = 0, a = 0, b = 0;
  // The form with an integer mode is asked before the one with two real bounds, so Trim(R,0.9,0)
  // is a soft trim with mode 0 and not a clamp to 0..0.9.
  if (gefuar(0, "D(D)", &x) || gefuar(0, "D(Dd)", &x, &p) || gefuar(0, "D(Ddi)", &x, &p, &mode))
    return softTrim(w, x, p, mode);
  if (gefuar(0, "D(Ddd)", &x, &lo, &hi)) {
    ordered(&lo, &hi);
    S_VADBAY* r = mkbfdbay1(x->size, 0, x);
    if (!r) return wrong();
    for (int k = 0; k < x->size; k++) r->pt[k] = clamped(x->pt[k], lo, hi);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "I(Iii)", &ia, &a, &b)) {
    if (a > b) std::swap(a, b);
    S_VAIIAY* r = mkbfiiay(ia->size);
    if (!r) return wrong();
    for (int k = 0; k < ia->size; k++) r->pt[k] = ia->pt[k] > b ? b : std::max(a, ia->pt[k]);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "i(iii)", &i, &a, &b)) {
    // Bounds may come in either order: 7 with bounds 5 and 1 is clamped to 1..5 and gives 5.
    if (a > b) std::swap(a, b);
    const int v = i > b ? b : std::max(a, i);
    w->code = v;
    w->real = v;
    return 1;
  }
  if (gefuar(0, "d(ddd)", &p, &lo, &hi)) {
    ordered(&lo, &hi);
    w->real = clamped(p, lo, hi);
    w->code = 0;
    w->notDetermined = 0;
    return 1;
  }
  if (gefuar(0, "M(Mdd)", &mt, &lo, &hi)) {
    ordered(&lo, &hi);
    S_VAMT* r = mkbfmt(mt->rows, mt->cols);
    if (!r) return wrong();
    const float fl = static_cast<float>(lo), fh = static_cast<float>(hi);
    for (int row = 0; row < mt->rows; row++)
      for (int col = 0; col < mt->cols; col++) {
        const float v = mt->mt[row][col];
        r->mt[row][col] = v > fh ? fh : std::max(fl, v);
      }
    w->value = r;
    return 1;
  }
  if (gefuar(0, "s(s)", &s)) return textOut(w, trimmed(s, false));
  if (gefuar(0, "s(sc)", &s, &c)) {
    if (c->code != cm_all) return wrong();
    return textOut(w, trimmed(s, true));
  }
  if (gefuar(0, "s(si)", &s, &i) || gefuar(0, "s(sis)", &s, &i, &append)) return cutText(w, s, i, append, nullptr);
  // A null s2 is passed as an empty pattern, because cutText takes null to mean that no pattern
  // was given.
  if (gefuar(0, "s(ssi)", &s, &s2, &i) || gefuar(0, "s(ssis)", &s, &s2, &i, &append))
    return cutText(w, s, i, append, s2 ? s2 : "");
  if (gefuar(0, "S(Ssi)", &sa, &s2, &i) || gefuar(0, "S(Ssis)", &sa, &s2, &i, &append))
    return cutTexts(w, sa, s2, i, append);
  if (gefuar(0, "C(CS)", &q, &sa)) return tagsOffSequence(w, q, sa);
  if (gefuar(0, "s(sS)", &s, &sa)) return tagsOffText(w, s, sa);
  if (gefuar(0, "S(S)", &sa)) return trimTexts(w, sa, false);
  if (gefuar(0, "S(Sc)", &sa, &c)) {
    if (c->code != cm_all) return wrong();
    return trimTexts(w, sa, true);
  }
  if (gefuar(0, "s(ss)", &s, &s2)) return keptCharacters(w, s, s2);
  if (gefuar(0, "m(mdd)", &mp, &lo, &hi)) return clampMap(w, mp, lo, hi);
  // cropMap reads six numbers from the box without checking, so the size is tested here. A box of
  // another size falls through to the syntax message.
  if (gefuar(0, "m(mD)", &mp, &box) && box->size == 6) return cropMap(w, mp, box);
  if (gefuar(0, "g(gD)", &g, &box) && box->size == 6) return cutGrob(w, g, box);
  return wrong();
}
