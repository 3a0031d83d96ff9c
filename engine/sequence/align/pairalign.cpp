// The pairwise sequence alignment driver: method and kind checks, the
// accessibility weights, residue codes and opening penalties for the
// sequence aligners, and the score fields of the new two-member scratch
// alignment; beside it the end-gap-free score of two sequences and the
// sub-alignment of chosen members.
#include "engine/sequence/align/pairalign.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/commands/autolink.h"
#include "engine/functions/objects/pairscore.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/alignprofiles.h"
#include "engine/sequence/align/seqalign.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace pairalign {

enum { kZega = 0, kHalign = 1, kFrameZega = 2, kFrameHalign = 3 };

const unsigned kFrameAlignment = 0x100000;  // a protein aligned with a nucleotide sequence

const S_VAPREF* methodRecord() { return static_cast<const S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE)); }

int method() {
  const S_VAPREF* p = methodRecord();
  return p ? p->current : kZega;
}

const char* methodWord(int m) {
  const S_VAPREF* p = methodRecord();
  return p && m >= 0 && m < p->nItems && p->items[m] ? p->items[m] : "";
}

// The residue kind of the sequence's extension; without one it uses the
// shell's shared default record, of kind 0 (amino acids). 2: nucleotides.
int kind(const S_VASE* s) { return s->seex ? s->seex->reso : 0; }

bool nucleotide(const S_VASE* s) { return kind(s) == 2; }

const char* accessibility(const S_VASE* s) { return s->seex ? s->seex->ac : nullptr; }

void setReal(const char* name, double value) {
  int type = 0;
  S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
  if (!r || type != WD_REAL) return;
  r->value = value;
  r->qualifier = DB_PLAIN;
}

void setInteger(const char* name, long long value) {
  int type = 0;
  S_VAII* r = static_cast<S_VAII*>(fnimnaValue(name, &type));
  if (r && type == WD_INTEGER) r->value = value;
}

long long integerSetting(const char* name) {
  int type = 0;
  const S_VAII* r = static_cast<const S_VAII*>(fnimnaValue(name, &type));
  return r && type == WD_INTEGER ? r->value : 0;
}

// The 27 row pointers of the first comparison matrix.
void matrixRows(float* rows[CM_LETTERS]) {
  for (int i = 0; i < CM_LETTERS; i++) rows[i] = sh->cmmt[0]->m[i];
}

// A scratch alignment of n members carrying the current matrix name and
// gapFunction's two penalties.
S_VAAL* newAlignment(int n) {
  S_VAAL* a = mkbfal(n);
  if (!a) return nullptr;
  std::snprintf(a->type, sizeof a->type, "%s", sh->cmmtName);
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  if (g && type == WD_RARRAY && g->pt && g->size > 0) {
    a->gapOpen = g->pt[0];
    a->gapExtension = g->size > 1 ? g->pt[1] : 0;
  }
  return a;
}

// Residue codes of the sequence's letters in a scratch buffer; null after
// the scratch message.
char* codesOf(const S_VASE* s) {
  char* c = bsnew(static_cast<size_t>(s->length));
  if (!c) return nullptr;
  for (int k = 0; k < s->length; k++) c[k] = static_cast<char>(residueCode(static_cast<unsigned char>(s->se[k])));
  return c;
}

// Relative accessibility of residue i: (character - 33) / 93.99; residues
// past the end of the string count as fully buried.
double relativeAccessibility(const char* ac, size_t n, int i) {
  return static_cast<size_t>(i) < n ? (static_cast<unsigned char>(ac[i]) - 33) / 93.99 : 0;
}

// With l_bug the smoothed accessibilities go to R_out. 0 after the
// allocation message.
int showSmoothed(const double* s, int n) {
  int type = 0;
  S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  if (!r || type != WD_RARRAY) return 1;
  void* p = vkRealloc(r->pt, sizeof(double), n, "sh->vadbay[14].pt", "double", __FILE__, __LINE__);
  if (!p) return 0;
  r->pt = static_cast<double*>(p);
  r->size = n;
  std::free(r->spec);
  r->spec = nullptr;
  std::memcpy(r->pt, s, sizeof(double) * static_cast<size_t>(n));
  return 1;
}

// Row weights of the first sequence from its accessibility string: the
// weight function of each residue, and with a negative windowSize also
// the deviation of the Gaussian-smoothed accessibility from its mean
// scaled by the smoothing coefficient. Scratch; null after a message.
float* weightsOf(const S_VASE* s) {
  int n = s->length;
  const char* ac = accessibility(s);
  size_t acLength = ac ? std::strlen(ac) : 0;
  float* w = static_cast<float*>(banew(sizeof(float) * static_cast<size_t>(n > 0 ? n : 1)));
  if (!w) return nullptr;
  long long window = integerSetting("windowSize");
  if (window >= 0) {
    for (int i = 0; i < n; i++) w[i] = static_cast<float>(Faccx(relativeAccessibility(ac, acLength, i)));
    return w;
  }
  double* smooth = static_cast<double*>(banew(sizeof(double) * static_cast<size_t>(n > 0 ? n : 1)));
  if (!smooth) return nullptr;
  double width = static_cast<double>(-window);
  long long reach = 3 * -window;
  double mean = 0;
  for (int i = 0; i < n; i++) {
    double sum = 0, norm = 0;
    long long from = i - reach < 0 ? 0 : i - reach, to = i + reach >= n ? n - 1 : i + reach;
    for (long long k = from; k <= to; k++) {
      double d = static_cast<double>(k - i);
      double g = std::exp(-d * d / (width * width));
      sum += relativeAccessibility(ac, acLength, static_cast<int>(k)) * g;
      norm += g;
    }
    smooth[i] = sum / norm;
    mean += smooth[i];
  }
  if (n > 0) mean /= n;
  if (settingOn("l_bug") && !showSmoothed(smooth, n)) return nullptr;
  double e = FaccE();
  for (int i = 0; i < n; i++)
    w[i] = static_cast<float>(Faccx(relativeAccessibility(ac, acLength, i)) * (1 - (smooth[i] - mean) * e));
  return w;
}

// Opening penalties of a sequence: the caller's array when given, else
// pdgpoe's. Scratch; null after the scratch message.
float* openingsOf(const S_VASE* s, const float* external, int number) {
  float* g = static_cast<float*>(banew(sizeof(float) * static_cast<size_t>(s->length)));
  if (!g) return nullptr;
  if (external) {
    if (settingOn("l_bug")) wrou(number == 1 ? " debug> got external gapOpen rarray for seq_1\n"
                                             : " debug> got external gapOpen rarray for seq_2\n");
    std::memcpy(g, external, sizeof(float) * static_cast<size_t>(s->length));
    return g;
  }
  return pdgpoe(nullptr, g, s->length, s);
}

// The caller's position matrix in the internal order (transposed when the
// sequences were swapped) with the comparison score of every residue pair
// added, weighted by the first sequence's rows in accessibility mode. A
// scratch copy, so the caller's matrix is left as it was.
float** positionScores(float** given, bool swapped, const char* c1, const char* c2, int len1, int len2,
                       const float* weights) {
  if (settingOn("l_bug")) wrou(" debug> got external position/dependent matrix for Align()\n");
  float** pm = reinterpret_cast<float**>(bmnew(len1, len2, sizeof(float)));
  if (!pm) return nullptr;
  if (swapped && settingOn("l_bug")) wrou(" debug> transposed position/dependent matrix for Align()\n");
  for (int i = 0; i < len1; i++) {
    float w = weights ? weights[i] : 1.0f;
    const float* row = sh->cmmt[0]->m[static_cast<unsigned char>(c1[i])];
    for (int j = 0; j < len2; j++) {
      float v = swapped ? given[j][i] : given[i][j];
      pm[i][j] = v + w * row[static_cast<unsigned char>(c2[j])];
    }
  }
  return pm;
}

// Step 1: the kinds of both sequences against the method. 0 after the
// warning.
int kindsFit(const S_VASE* s1, const S_VASE* s2, int m) {
  bool warn = settingOn("l_warn");
  if (kind(s1) != kind(s2) && m != kFrameHalign) {
    if (warn) wrwarn(" Warning> to align DNA vs protein with adjustable frame shifts use alignMethod=\"frame-H-align\" \n");
    return 0;
  }
  if (kind(s1) == kind(s2) && m == kFrameHalign) {
    if (warn) wrwarn(" Warning> wrong alignMethod=\"frame-H-align\" \n");
    return 0;
  }
  return 1;
}

// Step 2: the notes of the methods still being built; frame-ZEGA runs as
// frame-H-align.
int noted(int m) {
  static const char* const kNotes[] = {
      " Warning> [31] alignMethod=\"%s\" is under construction\n", " Warning> [32] alignMethod=\"%s\" is under construction\n",
      " Warning> [33] alignMethod=\"%s\" is under construction\n", " Warning> [34] alignMethod=\"%s\" is under construction\n",
      " Warning> [35] alignMethod=\"%s\" is under construction\n"};
  int note = m == kFrameZega ? 0 : m >= 4 && m <= 7 ? m - 3 : -1;
  if (note >= 0 && settingOn("l_warn")) wrwarn(kNotes[note], methodWord(m));
  return m == kFrameZega ? kFrameHalign : m;
}

// Step 4: every check prints its message before the call fails.
int checksPass(const S_VASE* s1, const S_VASE* s2) {
  int ok = 1;
  if (isbfcm(s1) || isbfcm(s2)) wrer("[661] can not create alignment for sequence fragments"), ok = 0;
  if (sh->ncmmt < 1 || !sh->cmmt[0]) wrer("[662] compMatrix is not loaded. command skipped"), ok = 0;
  if (s1->length <= 0) wrer("[663] 1st sequence has zero length"), ok = 0;
  if (s2->length <= 0) wrer("[664] 2nd sequence has zero length"), ok = 0;
  return ok;
}

// Steps 5 to 11 over the internal order s1, s2; 0 after a message.
int alignInto(S_VASE* s1, S_VASE* s2, bool swapped, int m, bool weighted, const S_ALEXT* ext, S_VAAL** out) {
  char* c1 = codesOf(s1);
  char* c2 = codesOf(s2);
  if (!c1 || !c2) return 0;
  float* weights = weighted ? weightsOf(s1) : static_cast<float*>(banew(sizeof(float)));
  if (!weights) return 0;
  S_VAAL* a = newAlignment(2);
  if (!a) return 0;
  *out = a;
  if (m == kFrameHalign) a->flags |= kFrameAlignment;
  a->se[0] = s1;
  a->se[1] = s2;
  // The caller's opening penalties follow their sequence.
  const float* given1 = ext ? (swapped ? ext->gapOpen2 : ext->gapOpen1) : nullptr;
  const float* given2 = ext ? (swapped ? ext->gapOpen1 : ext->gapOpen2) : nullptr;
  float* g1 = openingsOf(s1, given1, swapped ? 2 : 1);
  float* g2 = openingsOf(s2, given2, swapped ? 1 : 2);
  if (!g1 || !g2) return 0;
  float e = gapExtensionPenalty();
  int** block = nullptr;
  int width = 0;
  float score = 0;
  if (!ext || !ext->positionMatrix) {
    float* rows[CM_LETTERS];
    matrixRows(rows);
    if (!NW_alsese(c1, c2, s1->length, s2->length, rows, g1, e, g2, &block, &width, weights)) return 0;
    score = weights[0];
  } else {
    float** pm = positionScores(ext->positionMatrix, swapped, c1, c2, s1->length, s2->length,
                                weighted ? weights : nullptr);
    if (!pm) return 0;
    if (!NW_alsesemt(c1, c2, s1->length, s2->length, pm, g1, e, g2, &block, &width, &score)) return 0;
  }
  // Keep the result block: the maps become the alignment's rows.
  sh->scratchTop = reinterpret_cast<char*>(block) + 16 + 8LL * width;
  a->al = block;
  a->length = width;
  a->score = score;
  if (swapped) {
    S_VASE* s = a->se[0];
    a->se[0] = a->se[1];
    a->se[1] = s;
    int* r = a->al[0];
    a->al[0] = a->al[1];
    a->al[1] = r;
  }
  if (!al2WLdimt(a)) return 0;
  ID_al(a);
  pP(a);
  setReal("r_out", a->pP);
  a->score = score;
  a->gapScore = 0;
  a->nOverlap = a->Lmin;
  return 1;
}

}  // namespace pairalign

int NW_al_pp_(S_VASE* seq1, S_VASE* seq2, S_VAAL** out, int accessibility, const S_ALEXT* external) {
  using namespace pairalign;
  if (!seq1 || !seq2 || !out) return 0;
  int m = method();
  if (!kindsFit(seq1, seq2, m)) return 0;
  m = noted(m);
  S_VASE* s1 = seq1;
  S_VASE* s2 = seq2;
  bool swapped = false;
  if (m == kFrameHalign && nucleotide(s1) && !nucleotide(s2)) s1 = seq2, s2 = seq1, swapped = true;
  if (accessibility) {
    if (pairalign::accessibility(s2)) {
      if (swapped) return wrer("[659] cannot combine accessibility info with frame-H-align"), 0;
      S_VASE* s = s1;
      s1 = s2, s2 = s, swapped = true;
    } else if (!pairalign::accessibility(s1)) {
      return wrer("[660] no accessibility info found in sequences %s %s", s1->name, s2->name), 0;
    }
    sh->alignAccMode = accessibility;
    if (settingOn("l_info"))
      wrou(" Info> residue accessibilities of sequence '%s' are used to downweight the exposed residues\n", s1->name);
  }
  int ok = checksPass(s1, s2) && alignInto(s1, s2, swapped, m, accessibility != 0, external, out);
  sh->alignAccMode = 0;
  return ok;
}

int NW_sc_pp(S_VASE* seq1, S_VASE* seq2, double* score) {
  using namespace pairalign;
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  setInteger("i_out", 0);
  if (!seq1 || !seq2 || !score || sh->ncmmt < 1 || !sh->cmmt[0]) return 0;
  char* c1 = codesOf(seq1);
  char* c2 = codesOf(seq2);
  float* g1 = c1 && c2 ? static_cast<float*>(banew(sizeof(float) * static_cast<size_t>(seq1->length + 1))) : nullptr;
  float* g2 = g1 ? static_cast<float*>(banew(sizeof(float) * static_cast<size_t>(seq2->length + 1))) : nullptr;
  if (!g2) return 0;
  pdgpoe(nullptr, g1, seq1->length, seq1);
  pdgpoe(nullptr, g2, seq2->length, seq2);
  float* rows[CM_LETTERS];
  matrixRows(rows);
  float s = 0;
  int count = 0;
  if (!NW_sc(c1, c2, seq1->length, seq2->length, rows, g1, gapExtensionPenalty(), g2, &s, &count)) return 0;
  *score = s;
  return 1;
}

int mkSubAlignment(S_VAAL* alignment, const int* indices, int count, S_VAAL** out) {
  if (!alignment || !out || count < 0 || (count > 0 && !indices)) return 0;
  for (int k = 0; k < count; k++)
    if (indices[k] < 1 || indices[k] > alignment->nseq || !alignment->al || !alignment->al[indices[k] - 1]) return 0;
  S_VAAL* a = pairalign::newAlignment(count);
  if (!a) return 0;
  int width = alignment->length > 0 ? alignment->length : 0;
  int** rows = count > 0 ? reinterpret_cast<int**>(bmnew(count, width > 0 ? width : 1, sizeof(int))) : nullptr;
  if (count > 0 && !rows) return 0;
  for (int k = 0; k < count; k++) {
    a->se[k] = alignment->se ? alignment->se[indices[k] - 1] : nullptr;
    a->al[k] = rows[k];
  }
  int kept = 0;
  for (int c = 0; c < width; c++) {
    bool residue = false;
    for (int k = 0; k < count; k++) {
      int v = alignment->al[indices[k] - 1][c];
      rows[k][kept] = v;
      residue = residue || v >= 0;
    }
    if (residue) kept++;
  }
  a->length = kept;
  a->score = 0;
  a->title = nullptr;
  // The record's distance matrix is fresh scratch: fill it for the members.
  if (!al2WLdimt(a)) return 0;
  ID_al(a);
  *out = a;
  if (settingOn("l_autoLink")) autoLink(nullptr, settingOn("l_info") ? 0 : AUTOLINK_QUIET);
  return 1;
}
