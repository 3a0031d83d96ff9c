// The generalized-profile scan: the find profile handler (vkFindProfile),
// the scan over the library (pfscan with its settings repar, the coded
// sequence reseq and the match writer wprsm_), the normalisation of raw
// scores and the row list matchTable (addMatch2Table).
#include "engine/sequence/analysis/pfscan.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/sequence/analysis/findpattern.h"  // findSequenceWord, firstNamedSequence
#include "engine/sequence/analysis/pfalign.h"
#include "engine/sequence/analysis/pfprofile.h"
#include "engine/sequence/analysis/prositecache.h"
#include "engine/sequence/analysis/sitestable.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

S_PFMATCHES matchTable;

namespace pfscanner {

// The scan's settings: the cut-off level and the library file.
struct Params {
  int level;
  std::string library;
};

// The library is read on this unit of the formatted-input runtime.
constexpr int kUnit = 11;

void repar(Params* par) {
  par->level = 0;
  par->library = settingText("s_prositeDat");
}

// The sequence: upper-cased letters, their codes seq[1 .. n] in the
// current alphabet, and the composition (fraction of each code).
struct Coded {
  std::vector<char> letters;  // letters[1 .. n]
  std::vector<int> seq;       // seq[1 .. n]
  int n = 0;
  char abc[pf::kMaxAlphabet + 1] = {};
  int nabc = 0;
  double freq[pf::kMaxAlphabet + 1] = {};
};

// Codes the letters in the alphabet abc[1 .. nabc].
void recode(Coded& s, const char* abc, int nabc) {
  int code[256] = {};
  for (int j = nabc; j >= 1; j--) code[static_cast<unsigned char>(abc[j])] = j;
  for (int r = 1; r <= s.n; r++) s.seq[r] = code[static_cast<unsigned char>(s.letters[r])];
  std::memcpy(s.abc, abc + 1, nabc);
  s.abc[nabc] = 0;
  s.nabc = nabc;
}

void composition(Coded& s) {
  for (double& f : s.freq) f = 0;
  for (int r = 1; r <= s.n; r++) s.freq[s.seq[r]] += 1;
  for (int c = 0; c <= s.nabc; c++) s.freq[c] /= s.n;
}

// The letters of the shell sequence, coded A .. Z = 1 .. 26. 1, or 0
// after the error for a sequence over the limit.
// Letters of the shell sequence (other characters are skipped).
int residueCount(const S_VASE* se) {
  const char* text = se->se ? se->se : "";
  int n = 0;
  for (int j = 0; j < se->length && text[j]; j++) n += std::isalpha(static_cast<unsigned char>(text[j])) ? 1 : 0;
  return n;
}

// 1, or 0 after the error for a sequence over the limit.
int withinLimit(const S_VASE* se) {
  const int n = residueCount(se);
  if (n <= pf::kMaxSequence) return 1;
  return wrer("sequence %s has %d residues, more than the %d a profile scan takes", se->name, n, pf::kMaxSequence);
}

int reseq(const S_VASE* se, Coded& s) {
  if (!withinLimit(se)) return 0;
  const char* text = se->se ? se->se : "";
  s.letters.assign(1, 0);
  for (int j = 0; j < se->length && text[j]; j++) {
    unsigned char c = static_cast<unsigned char>(text[j]);
    if (std::isalpha(c)) s.letters.push_back(static_cast<char>(std::toupper(c)));
  }
  s.n = static_cast<int>(s.letters.size()) - 1;
  s.seq.assign(static_cast<size_t>(s.n) + 1, 0);
  const char az[] = "-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  recode(s, az, pf::kMaxAlphabet);
  composition(s);
  return 1;
}

bool sameAlphabet(const Coded& s, const S_PFPROF& prf) {
  return prf.nabc == s.nabc && std::memcmp(prf.abc + 1, s.abc, s.nabc) == 0;
}

// The cut-off of the level and the normalisation it names: the last block
// of the level; among its modes the block of lowest priority (the first
// listed on equal priority), each mode naming the last block carrying it.
struct Cut {
  int raw = 0;
  const S_PFNORM* norm = nullptr;
  double nscore = 0;
};

Cut cutoff(const S_PFPROF& prf, int level) {
  Cut cut;
  const S_PFCUT* c = nullptr;
  for (int j = 0; j < prf.ncut && j < pf::kMaxBlocks; j++)
    if (prf.cut[j].level == level) c = &prf.cut[j];
  if (!c) return cut;
  cut.raw = c->score;
  for (int i = 0; i < c->nmodes && i < pf::kMaxBlocks; i++) {
    const S_PFNORM* named = nullptr;
    for (int j = 0; j < prf.nnorm && j < pf::kMaxBlocks; j++)
      if (prf.norm[j].mode == c->mode[i]) named = &prf.norm[j];
    // A mode without its N_SCORE or a block without a function gives no
    // normalised cut-off.
    if (!named || named->function < pf::LINEAR || named->function > pf::GLE_ZSCAVE || i >= c->nscores) continue;
    if (!cut.norm || named->priority < cut.norm->priority) cut.norm = named, cut.nscore = c->nscore[i];
  }
  return cut;
}

// PROTECT: no begin after N2, no end before N1, so every alignment spans
// the protected region. N1 and N2 are brought inside 1 .. L first.
void protect(S_PFPROF& prf) {
  const int L = prf.length;
  prf.n1 = prf.n1 < 1 ? 1 : prf.n1 > L ? L : prf.n1;
  prf.n2 = prf.n2 < prf.n1 ? prf.n1 : prf.n2 > L ? L : prf.n2;
  for (int k = prf.n2; k <= L; k++) prf.insertAt(k)[pf::B0] = prf.insertAt(k)[pf::B1] = pf::kImpossible;
  for (int k = 0; k < prf.n1; k++) prf.insertAt(k)[pf::E0] = prf.insertAt(k)[pf::E1] = pf::kImpossible;
}

// Average score of the sequence's composition over the match positions.
double average(const S_PFPROF& prf, const Coded& s) {
  double ave = 0;
  for (int c = 0; c <= s.nabc; c++) {
    long long sum = 0;
    for (int k = 1; k <= prf.length; k++) sum += prf.matchAt(k)[c];
    ave += s.freq[c] * static_cast<double>(sum);
  }
  return ave;
}

// No path through an impossible step scores this much, so a cut-off is
// raised to it.
constexpr int kLowestCutoff = pf::kImpossible / 2;

// The raw cut-off of a normalised one, rounded up. 0 when it has no raw
// equivalent (a flat normalisation gives 0/0 or x/0): such a profile cannot
// match.
int rawCutoff(double v, int* raw) {
  if (!std::isfinite(v)) return 0;
  *raw = v < kLowestCutoff ? kLowestCutoff : v >= INT_MAX ? INT_MAX : static_cast<int>(std::ceil(v));
  return 1;
}

// One match of the profile: its row, with the normalised score when the
// cut-off names a normalisation. 1, or 0 when matchTable is full.
int wprsm_(const S_PFPROF& prf, const S_PFALI& a, const Cut& cut, int n, double ave) {
  double score = cut.norm ? pfnormal(cut.norm, a.score, n, ave) : a.score;
  return addMatch2Table(a.first, a.last, prf.ac, prf.de, score);
}

// Process-wide buffers, grown only.
Coded coded;
S_PFPROF prf;
std::vector<int32_t> comb;
S_PFROWS rows;
std::vector<S_PFALI> alis;

// Whether the scan aligns the profile: a UNIQUE profile gives no row.
bool aligned(const S_PFPROF& p) { return p.length >= 1 && p.disjoint == pf::PROTECT; }

// Aligns the profile, its limits applied and its combined table in comb;
// 0 when matchTable is full and the scan must stop.
int alignProfile(const S_PFPROF& p, const int32_t* comb, const S_PFROWS& rows, Coded& s, int level);

// Scans one profile; 0 when matchTable is full and the scan must stop.
// The profile kept, when there is a library to keep it in.
int scanProfile(S_PFPROF& p, Coded& s, int level, prositecache::ProfileLibrary* kept) {
  if (!aligned(p)) return 1;
  protect(p);
  comb.resize(static_cast<size_t>(p.length + 1) * pf::kCombined);
  pfcomb(&p, comb.data());
  pfrows(&p, comb.data(), &rows);
  if (kept) kept->profiles.push_back({p, comb, rows});
  return alignProfile(p, comb.data(), rows, s, level);
}

int alignProfile(const S_PFPROF& p, const int32_t* comb, const S_PFROWS& rows, Coded& s, int level) {
  const Cut cut = cutoff(p, level);
  const bool zscave = cut.norm && cut.norm->function == pf::GLE_ZSCAVE;
  if (!sameAlphabet(s, p)) recode(s, p.abc, p.nabc);
  // The composition in the current coding (an earlier recoding may have
  // left it behind).
  if (zscave) composition(s);
  double ave = 0;
  int raw = cut.raw;
  if (cut.norm) {
    if (zscave) ave = average(p, s);
    if (!rawCutoff(pfraw(cut.norm, cut.nscore, s.n, ave), &raw)) return 1;
  }
  if (raw < kLowestCutoff) raw = kLowestCutoff;
  if (xali1_(&p, comb, rows, s.seq.data(), s.n, raw, 0) < raw) return 1;
  alis.resize(pf::kMaxAlignments);
  int nali = 0, irc = 0;
  xalip_(&p, comb, &rows, s.seq.data(), s.n, raw, alis.data(), &nali, &irc);
  if (irc == 1) return 1;
  for (int j = 0; j < nali; j++) {
    if (!wprsm_(p, alis[j], cut, s.n, ave)) return 0;
    if (matchTable.n >= matchTable.room) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [130] maximal number of solutions exceeded. Increase mnSolutions and resubmit the command\n");
      return 0;
    }
  }
  return 1;
}

}  // namespace pfscanner

double pfnormal(const S_PFNORM* norm, double r, int n, double ave) {
  const double* R = norm->r;
  switch (norm->function) {
    case pf::LINEAR: return R[0] + R[1] * r;
    case pf::GLE_ZSCAVE: r -= ave; [[fallthrough]];
    case pf::GLE_ZSCORE: return (r / ((1 - std::exp(n * R[1] - R[2])) * R[0]) - R[3]) / R[4];
    default: return r;
  }
}

double pfraw(const S_PFNORM* norm, double x, int n, double ave) {
  const double* R = norm->r;
  switch (norm->function) {
    case pf::LINEAR: return (x - R[0]) / R[1];
    case pf::GLE_ZSCORE: return (1 - std::exp(n * R[1] - R[2])) * R[0] * (R[4] * x + R[3]);
    case pf::GLE_ZSCAVE: return (1 - std::exp(n * R[1] - R[2])) * R[0] * (R[4] * x + R[3]) + ave;
    default: return x;
  }
}

int addMatch2Table(int from, int to, const char* ac, const char* de, double score) {
  S_PFMATCHES& t = matchTable;
  if (t.n >= t.room) return 0;
  size_t na = std::strlen(ac);
  while (na > 0 && ac[na - 1] == ' ') na--;
  while (na > 0 && !std::isalnum(static_cast<unsigned char>(ac[na - 1]))) na--;
  size_t nd = std::strlen(de);
  while (nd > 0 && de[nd - 1] == ' ') nd--;
  // Rows of one profile share their texts.
  const char* a = t.n > 0 ? t.ac[t.n - 1] : nullptr;
  const char* d = t.n > 0 ? t.de[t.n - 1] : nullptr;
  if (!a || std::strlen(a) != na || std::strncmp(a, ac, na) != 0) a = scratchCopy(ac, na);
  if (!d || std::strlen(d) != nd || std::strncmp(d, de, nd) != 0) d = scratchCopy(de, nd);
  if (!a || !d) return 0;
  const double stored = std::trunc(score * 10) / 10;
  t.ac[t.n] = a;
  t.de[t.n] = d;
  t.from[t.n] = from;
  t.to[t.n] = to;
  t.score[t.n] = stored;
  if (settingOn("l_info") && !t.mute) wrou("%s %s [%d:%d] %.1f\n", d, a, from, to, stored);
  t.n++;
  return 1;
}

int pfscan(const S_VASE* sequence) {
  using namespace pfscanner;
  Params par;
  repar(&par);
  if (!reseq(sequence, coded) || coded.n < 1) return 0;
  if (const prositecache::ProfileLibrary* kept = prositecache::findProfiles(par.library)) {
    for (const prositecache::ScannedProfile& p : kept->profiles)
      if (!alignProfile(p.prf, p.comb.data(), p.rows, coded, par.level) || sh->interruptRequest) break;
    return 0;
  }
  // A library read to its end, each of its profiles scanned, is kept while
  // its file stays as it is now.
  prositecache::ProfileLibrary library;
  bool keep = prositecache::stampOf(par.library.c_str(), &library.stamp) && prositecache::settled(library.stamp);
  PfUnitLock lock;
  int unit = kUnit;
  for (;;) {
    int irc = 0;
    reprf_(&unit, par.library.c_str(), &prf, &irc);
    if (irc == -1 && keep) {
      library.name = par.library;
      library.directory = prositecache::workingDirectory();
      prositecache::keepProfiles(std::move(library));
    }
    if (irc != 0) break;
    if (!scanProfile(prf, coded, par.level, keep ? &library : nullptr) || sh->interruptRequest) break;
  }
  pfCloseUnit(kUnit);
  return 0;
}

int vkFindProfile() {
  using namespace pfscanner;
  const S_VASE* se = findSequenceWord();
  if (!se) se = firstNamedSequence();
  if (!se) return wrer("[1259] specify sequence to scan against prosite patterns");
  const S_CMWD* number = gecmnu();
  const double threshold = number ? number->real : 0.6;
  if (settingOn("l_bug")) wrou(" find prosite> thres. score =%f\n", threshold);
  const long long room = gecmii(static_cast<int>(settingInteger("mnSolutions", 50)));
  const int mute = gecmop(cm_mute);
  if (room < 1) return wrer("[1261] Maximal number of solutions should be at least 1");
  if (!withinLimit(se)) return 0;
  {
    // The setting names the engine's own library, which page input cannot
    // change: a page script reads it where find prosite would.
    PageOwnDataRead own;
    if (!pageMayRead(settingText("s_prositeDat"))) return 0;
  }
  S_PFMATCHES& t = matchTable;
  const size_t n = static_cast<size_t>(room);
  t.ac = static_cast<const char**>(banew(n * sizeof(char*)));
  t.de = static_cast<const char**>(banew(n * sizeof(char*)));
  t.from = static_cast<int*>(banew(n * sizeof(int)));
  t.to = static_cast<int*>(banew(n * sizeof(int)));
  t.score = static_cast<double*>(banew(n * sizeof(double)));
  t.n = 0;
  t.room = static_cast<int>(room);
  t.mute = mute;
  if (!t.ac || !t.de || !t.from || !t.to || !t.score) {
    t = S_PFMATCHES{};
    return 0;
  }
  pfscan(se);
  const int rows = t.n;
  int ok = 1;
  if (rows > 0) ok = mkSitesTable(rows, t.ac, t.de, t.from, t.to, t.score, "site", mute);
  else if (settingOn("l_info")) wrou(" Info> nothing has been found\n");
  t = S_PFMATCHES{};
  return ok ? 1 : 0;
}
