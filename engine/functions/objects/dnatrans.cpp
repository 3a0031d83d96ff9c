// Nucleotide translation under the standard genetic code and the
// six-frame search for open reading frames, whose frames become a table.
#include "engine/functions/objects/dnatrans.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // bstrdup
#include "tables/shell/vektable.h"

namespace dnatrans {

// Base codes: T and U 1, C 2, A 3, G 4, anything else (lower case too) 0;
// a codon's index is 25 c1 + 5 c2 + c3.
struct Codes {
  unsigned char base[256];
  unsigned char complement[5];
  char codon[125];
  char pair[25];  // the amino acid of a final pair, X unless fourfold
  Codes() {
    std::memset(base, 0, sizeof base);
    base[size_t('T')] = base[size_t('U')] = 1, base[size_t('C')] = 2, base[size_t('A')] = 3, base[size_t('G')] = 4;
    const unsigned char c[5] = {0, 3, 4, 1, 2};
    std::memcpy(complement, c, sizeof complement);
    // The standard code with the bases in the order T, C, A, G.
    static const char kCode[] = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
    std::memset(codon, 'X', sizeof codon);
    std::memset(pair, 'X', sizeof pair);
    for (int a = 1; a <= 4; a++)
      for (int b = 1; b <= 4; b++) {
        const char* four = kCode + (a - 1) * 16 + (b - 1) * 4;
        for (int k = 1; k <= 4; k++) codon[25 * a + 5 * b + k] = four[k - 1];
        // The fourfold families give their amino acid whatever the third base.
        if (four[0] == four[1] && four[0] == four[2] && four[0] == four[3]) {
          codon[25 * a + 5 * b] = four[0];
          pair[5 * a + b] = four[0];
        }
      }
  }
};

const Codes& codes() {
  static const Codes c;
  return c;
}

inline int code(const Codes& c, char ch) { return c.base[static_cast<unsigned char>(ch)]; }

// The codon of three bases with the reading of an ambiguous third Y or R.
char ambiguous(const Codes& c, const char* t) {
  int a = code(c, t[0]), b = code(c, t[1]);
  char r = c.codon[25 * a + 5 * b + code(c, t[2])];
  if (r != 'X' || !a || !b) return r;
  int k1 = 0, k2 = 0;
  if (t[2] == 'Y') k1 = 1, k2 = 2;       // T or C
  else if (t[2] == 'R') k1 = 3, k2 = 4;  // A or G
  else return r;
  char x = c.codon[25 * a + 5 * b + k1], y = c.codon[25 * a + 5 * b + k2];
  return x == y ? x : 'X';
}

int frameOne(const S_VASE* s, char* out) {
  const Codes& c = codes();
  int n = 0;
  for (int i = 0; i + 2 < s->length; i += 3) out[n++] = ambiguous(c, s->se + i);
  out[n] = 0;
  return 1;
}

int byPosition(const S_VASE* s, char* out) {
  const Codes& c = codes();
  const int n = s->length;
  if (n < 2) return 1;
  for (int j = 0; j + 2 < n; j++) out[j] = ambiguous(c, s->se + j);
  out[n - 2] = c.pair[5 * code(c, s->se[n - 2]) + code(c, s->se[n - 1])];
  out[n - 1] = 'X';
  out[n] = 0;
  return 1;
}

const char kBadStarts[] =
    "[1756] bad s_startCodons string in Trans(seq_ frame [i_minLen] [s_startCodons]). E.g. \"ATG,TTG\"";

// The start codons as a set of codon indices; false for a text that
// breaks the rules (three upper-case bases before each comma or the end).
bool startSet(const char* text, bool* set) {
  const Codes& c = codes();
  std::memset(set, 0, 125 * sizeof(bool));
  if (!text) {
    set[25 * 3 + 5 * 1 + 4] = true;  // ATG
    return true;
  }
  const char* p = text;
  do {
    int a = code(c, p[0]), b = a ? code(c, p[1]) : 0, d = b ? code(c, p[2]) : 0;
    if (!a || !b || !d) return false;
    if (p[3] != ',' && p[3] != 0) return false;
    set[25 * a + 5 * b + d] = true;
    p += 3;
  } while (*p++ == ',');
  return true;
}

struct Orf {
  int frame, left, right, len;
  std::string seq;
};

// One reading frame: the residues and codon indices of its whole codons
// and the amino acid of a final pair of bases.
struct Frame {
  std::vector<char> aa;
  std::vector<unsigned char> idx;
  char tail = 'X';
};

void translateFrame(const S_VASE* s, int f, bool reverse, Frame& fr) {
  const Codes& c = codes();
  const int n = s->length;
  const char* t = s->se;
  int count = (n - f + 1) / 3;
  if (count < 0) count = 0;
  fr.aa.resize(static_cast<size_t>(count));
  fr.idx.resize(static_cast<size_t>(count));
  for (int k = 0; k < count; k++) {
    int a, b, d;
    if (!reverse) {
      const char* q = t + f - 1 + 3 * k;
      a = code(c, q[0]), b = code(c, q[1]), d = code(c, q[2]);
    } else {
      const int p = n - f - 3 * k;  // 0-based first base read
      a = c.complement[code(c, t[p])], b = c.complement[code(c, t[p - 1])], d = c.complement[code(c, t[p - 2])];
    }
    int i = 25 * a + 5 * b + d;
    fr.idx[static_cast<size_t>(k)] = static_cast<unsigned char>(i);
    fr.aa[static_cast<size_t>(k)] = c.codon[i];
  }
  fr.tail = 'X';
  int rest = n - (f - 1) - 3 * count;
  if (rest == 2) {
    int a, b;
    if (!reverse) a = code(c, t[f - 1 + 3 * count]), b = code(c, t[f + 3 * count]);
    else {
      const int p = n - f - 3 * count;
      a = c.complement[code(c, t[p])], b = c.complement[code(c, t[p - 1])];
    }
    fr.tail = c.pair[5 * a + b];
  }
}

// Reports residues from..to (inclusive) of the frame when they hold at
// least minimum residues other than X: leading X dropped, a closing run of
// X cut to one.
void report(const Frame& fr, int from, int to, int minimum, int f, bool reverse, int length, bool openEnd,
            std::vector<Orf>& out) {
  int other = 0;
  for (int k = from; k <= to; k++) other += fr.aa[static_cast<size_t>(k)] != 'X';
  std::string text;
  if (to >= from) text.assign(fr.aa.begin() + from, fr.aa.begin() + to + 1);
  if (openEnd && fr.tail != 'X') text += fr.tail, other++;
  if (other < minimum || text.empty()) return;
  size_t lead = 0;
  while (lead < text.size() && text[lead] == 'X') lead++;
  text.erase(0, lead);
  while (text.size() >= 2 && text[text.size() - 1] == 'X' && text[text.size() - 2] == 'X') text.pop_back();
  if (text.empty()) return;
  const int k = from + static_cast<int>(lead);
  const int len = static_cast<int>(text.size());
  if (openEnd && text.back() != 'X') text += 'X';
  Orf o;
  o.frame = reverse ? -f : f;
  o.len = static_cast<int>(text.size());
  if (!reverse) {
    o.left = f + 3 * k;
    o.right = o.left + 3 * len - 1;
  } else {
    o.right = length + 1 - f - 3 * k;
    o.left = o.right - 3 * len + 1;
  }
  o.seq = text;
  out.push_back(o);
}

void searchFrame(const S_VASE* s, int f, bool reverse, int m, const bool* starts, std::vector<Orf>& out) {
  Frame fr;
  translateFrame(s, f, reverse, fr);
  const int minimum = m < 0 ? -m : m;
  const int count = static_cast<int>(fr.aa.size());
  int open = m < 0 ? 0 : -1;
  int xs = 0;
  for (int k = 0; k < count; k++) {
    const char a = fr.aa[static_cast<size_t>(k)];
    if (a == 'X') {
      if (++xs == 10) {
        // A long untranslatable stretch is a boundary on both sides.
        if (open >= 0) report(fr, open, k, minimum, f, reverse, s->length, false, out);
        open = k + 1;
        xs = 0;
      }
      continue;
    }
    xs = 0;
    if (a == '*') {
      if (open >= 0) report(fr, open, k - 1, minimum, f, reverse, s->length, false, out);
      open = -1;
      continue;
    }
    if (open < 0 && starts[fr.idx[static_cast<size_t>(k)]]) open = k;
  }
  if (m < 0 && open >= 0) report(fr, open, count - 1, minimum, f, reverse, s->length, true, out);
}

// The ORF table in scratch; null after [1758].
S_VATB* orfTable(const std::vector<Orf>& orfs, int length) {
  const int n = static_cast<int>(orfs.size());
  VekTable t;
  t.makeInBuffer(n);
  S_VATB* tb = t.record();
  if (!tb) return nullptr;
  const char* names[5] = {"frame", "left", "right", "dir", "len"};
  S_VAIIAY* col[5];
  for (int c = 0; c < 5; c++) {
    col[c] = static_cast<S_VAIIAY*>(addNewColumn(tb, WD_IARRAY, KivString(names[c]), -1, nullptr));
    if (!col[c] || (n > 0 && !col[c]->pt)) return nullptr;
  }
  S_VASTAY* seq = static_cast<S_VASTAY*>(addNewColumn(tb, WD_SARRAY, KivString("seq"), -1, nullptr));
  if (!seq || (n > 0 && !seq->pt)) return nullptr;
  for (int r = 0; r < n; r++) {
    const Orf& o = orfs[static_cast<size_t>(r)];
    col[0]->pt[r] = o.frame, col[1]->pt[r] = o.left, col[2]->pt[r] = o.right;
    col[3]->pt[r] = o.frame > 0 ? 1 : -1, col[4]->pt[r] = o.len;
    seq->pt[r] = bstrdup(o.seq.c_str());
    if (!seq->pt[r]) return nullptr;
  }
  char plot[256] = "";
  if (n > 0)
    std::snprintf(plot, sizeof plot,
                  "x=right;y=frame;xbarFrom=left;xbarTo=right;yScale=-3,3,1,10,0;xScale=0,%d,0.,5,8;color=dir;label=len,"
                  "title=Six-frame translation",
                  length + 10);
  const char* headers[3][2] = {{"cursor", ""}, {"doubleClick", "orf_%5 = Sequence(\"%6\" protein)"}, {"plot", plot}};
  for (const auto& h : headers) {
    S_VAST* v = static_cast<S_VAST*>(addNewHeader(tb, WD_STRING, KivString(h[0]), -1, nullptr));
    if (!v) return nullptr;
    v->vu = bstrdup(h[1]);
    if (!v->vu) return nullptr;
  }
  return tb;
}

int sixFrames(const S_VASE* s, S_VATB** out, int m, const char* startCodons) {
  bool starts[125];
  if (!startSet(startCodons, starts)) return wrer("%s", kBadStarts);
  std::vector<Orf> orfs;
  for (int f = 1; f <= 3; f++) searchFrame(s, f, false, m, starts, orfs);
  for (int f = 1; f <= 3; f++) searchFrame(s, f, true, m, starts, orfs);
  S_VATB* t = orfTable(orfs, s->length);
  if (!t) return wrer("[1758] in Trans( seq_ frame [i_minLen] [s_startCodons] )");
  *out = t;
  return 1;
}

}  // namespace dnatrans

int DnaTranslate2(const S_VASE* s, void* out, int mode, const char* startCodons) {
  using namespace dnatrans;
  if (!s || !out || (s->length > 0 && !s->se)) return 0;
  if (mode == 0) return frameOne(s, static_cast<char*>(out));
  if (mode == kTranslateByPosition) return byPosition(s, static_cast<char*>(out));
  return sixFrames(s, static_cast<S_VATB**>(out), mode, startCodons);
}
