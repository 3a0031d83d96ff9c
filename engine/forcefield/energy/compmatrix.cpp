// The reader of residue comparison matrices, over the built-in text or a
// file. A line holding ".." is a ruler that starts a matrix; the upper
// triangle follows, one row per line. Each matrix is scaled by its trace
// over the background frequencies (or by the divisor given), and B and Z
// are made from D/N and E/Q when missing.
#include "engine/forcefield/energy/compmatrix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>  // for free, strtod
#include <cstring>
#include <string>

#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/ludet.h"
#include "engine/util/vkalloc.h"

namespace compmatrix {

// Background frequencies of A..Z in percent, and 0 for the 27th slot.
const float fqaaty_[CM_LETTERS] = {7.85f, 4.88f, 2.55f, 5.17f, 6.95f, 4.00f, 6.52f, 2.12f, 5.45f,
                                   0,     5.66f, 8.86f, 2.51f, 4.59f, 0,     4.67f, 4.09f, 5.17f,
                                   7.10f, 5.48f, 0.26f, 6.20f, 1.46f, 0.02f, 3.05f, 5.52f, 0};
const float kNoScore = -4.2535293e37f;  // float bits FDFFFFFF

enum { L_B = 1, L_D = 3, L_E = 4, L_N = 13, L_Q = 16, L_X = 23, L_Z = 25 };

struct S_CMREAD {
  int letters[CM_LETTERS];  // rows in ruler order
  int k = 0;                // letters of the ruler
  int divideGiven = 0;
  double divisor = 0;
  double expected = 0;      // <S> of the last matrix, unscaled
};

int letterIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c == '[' || c == '*' || c == '-') return 26;
  return -1;
}

int hasLetter(const S_CMREAD& r, int letter) {
  for (int i = 0; i < r.k; i++)
    if (r.letters[i] == letter) return 1;
  return 0;
}

void freeMatrices() {
  for (int i = 0; i < sh->ncmmt; i++) {
    free(sh->cmmt[i]);
    sh->cmmt[i] = nullptr;
  }
  sh->ncmmt = 0;
}

// An error that leaves no matrix behind.
int failMatrices(const char* format, int lineNo) {
  freeMatrices();
  return ffClose(1, format, lineNo, ffLabel());
}

void gapRecord(const char* line) {
  char name[64] = "";
  double v[14];
  int n = ffScan(line + 7, "%63s%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf", name, &v[0], &v[1], &v[2],
                      &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13]);
  if (n < 15) return;
  name[10] = 0;
  std::snprintf(sh->cmmtName, sizeof sh->cmmtName, "%s", name);
  S_CMMTPA* p = nullptr;
  for (int i = 0; i < sh->ncmmtpa; i++) {
    S_CMMTPA& q = sh->cmmtpa[i];
    if (!std::strcmp(q.name, name) && q.open == v[0] && q.extend == v[1]) {
      p = &q;
      if (settingOn("l_bug")) wrou(" replaced params for %s %.2f %.2f\n", name, v[0], v[1]);
    }
  }
  if (!p && sh->ncmmtpa >= CM_MOST_GAP_RECORDS) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [254] maximal number (%d) of comp_matrix statistical parameters reached\n"
             "          skipping parameters for %s %.2f %.2f\n",
             CM_MOST_GAP_RECORDS, name, v[0], v[1]);
    return;
  }
  if (!p) p = &sh->cmmtpa[sh->ncmmtpa++];
  std::snprintf(p->name, sizeof p->name, "%s", name);
  p->open = v[0];
  p->extend = v[1];
  std::memcpy(p->stat, v + 2, sizeof p->stat);
  if (settingOn("l_bug")) wrou(" Nof_cmmtpa=%d\n", sh->ncmmtpa);
}

// The ruler's letters into r; 0 for a character that is not a letter or a
// letter given twice (a repeat would let the B and Z rows added later run
// past the 27 letters).
int ruler(const char* line, S_CMREAD* r) {
  r->k = 0;
  const char* end = std::strstr(line, "..");
  for (const char* p = line; p < end; p++) {
    if (*p == ' ' || *p == '\t') continue;
    int l = letterIndex(*p);
    if (l < 0 || r->k >= CM_LETTERS || hasLetter(*r, l)) return 0;
    r->letters[r->k++] = l;
  }
  return 1;
}

// Reads the k rows of the upper triangle after the ruler; 0 after the
// error (matrices freed).
int rows(S_CMMT* m, const S_CMREAD& r, int* lineNo) {
  for (int l = 0; l < r.k; l++) {
    char* line = ffLine(lineNo);
    if (!line || !line[0])
      return failMatrices("[3526] while reading %d line of residue comparison matrix from %s", *lineNo);
    char* p = line;
    for (int q = l; q < r.k; q++) {
      char* end = nullptr;
      double v = ffStrtod(p, &end);
      if (end == p) return failMatrices("[3525] while reading %d line of residue comparison matrix from %s", *lineNo);
      p = end;
      m->m[r.letters[l]][r.letters[q]] = m->m[r.letters[q]][r.letters[l]] = static_cast<float>(v);
    }
  }
  return 1;
}

int scoredLetter(int letter) { return letter != L_B && letter != L_X && letter != L_Z; }

// Divides the matrix by its trace over the background frequencies (or the
// divisor given); 0 for a zero trace.
int scale(S_CMMT* m, S_CMREAD* r) {
  if (!r->divideGiven) {
    double trace = 0;
    for (int i = 0; i < r->k; i++) {
      int a = r->letters[i];
      if (scoredLetter(a)) trace += sh->fqaa[a] * m->m[a][a];
    }
    if (trace == 0) return 0;
    r->divisor = trace;
  }
  double s = 0;
  for (int i = 0; i < r->k; i++)
    for (int j = 0; j < r->k; j++) {
      int a = r->letters[i], b = r->letters[j];
      if (scoredLetter(a) && scoredLetter(b)) s += sh->fqaa[a] * sh->fqaa[b] * m->m[a][b];
    }
  r->expected = s;
  if (double* v = ffReal("comp_matrix_scale")) *v = r->divisor;
  for (int i = 0; i < r->k; i++)
    for (int j = 0; j < r->k; j++) m->m[r->letters[i]][r->letters[j]] /= static_cast<float>(r->divisor);
  return 1;
}

// Row and column x (B or Z) as the averages of rows u and v.
void average(S_CMMT* m, S_CMREAD* r, int x, int u, int v) {
  if (hasLetter(*r, x) || !hasLetter(*r, u) || !hasLetter(*r, v) || !sh->aaLetters[x]) return;
  for (int i = 0; i < r->k; i++) {
    int a = r->letters[i];
    m->m[a][x] = m->m[x][a] = (m->m[a][u] + m->m[a][v]) / 2;
  }
  m->m[x][x] = (m->m[x][u] + m->m[x][v]) / 2 < 0.95f ? 1.0f : 0.9f;
  r->letters[r->k++] = x;
}

// A new matrix: 1 on the diagonal, no score in the gap row and column.
S_CMMT* newMatrix() {
  S_CMMT* m = NEW0(S_CMMT);
  if (!m) return nullptr;
  for (int i = 0; i < CM_LETTERS; i++) {
    m->m[i][i] = 1;
    m->m[i][26] = m->m[26][i] = kNoScore;
  }
  return m;
}

// Warns when the last matrix is close to singular.
void checkDeterminant(const S_CMREAD& r) {
  const S_CMMT* m = sh->cmmt[sh->ncmmt - 1];
  float cells[CM_LETTERS][CM_LETTERS];
  float* rowsOf[CM_LETTERS];
  for (int i = 0; i < r.k; i++) {
    for (int j = 0; j < r.k; j++) cells[i][j] = m->m[r.letters[i]][r.letters[j]];
    rowsOf[i] = cells[i];
  }
  float det = 0;
  int ok = mt_det(rowsOf, r.k, &det);
  if ((!ok || std::fabs(det) < 1e-6 ? settingOn("l_warn") : 0) || settingOn("l_bug"))
    wrwarn(" Warning> [255] comparison matrix %s is almost singular (det=%g)\n", sh->cmmtName, det);
}

std::string baseName(const char* label) {
  std::string s = label ? label : "";
  size_t cut = s.find_last_of("/ ");
  if (cut != std::string::npos) s = s.substr(cut + 1);
  size_t dot = s.find('.');
  if (dot != std::string::npos && dot > 0) s = s.substr(0, dot);
  return s;
}

void gapPenalties(double* open, double* extend) {
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  *open = *extend = 0;
  if (!g || type != WD_RARRAY || !g->pt) return;
  if (g->size > 0) *open = g->pt[0];
  if (g->size > 1) *extend = g->pt[1];
}

// Reads the matrices of the text installed as the line buffer and closes
// it; the average-identity factor is 1 after every read.
int readOpened() {
  if (!gapStatisticsTable()) return ffClose(1, nullptr);
  sh->cmLambda = 1.025;
  sh->cmK = 0.0865;
  sh->cmH = -1.0;
  sh->cmIdentity = 1;
  freeMatrices();
  std::snprintf(sh->cmmtName, sizeof sh->cmmtName, "%s", baseName(ffLabel()).c_str());
  S_CMREAD r;
  int lineNo = 0;
  for (char* line; (line = ffLine(&lineNo));) {
    if (ffRecord(line, "#MATGAP")) {
      gapRecord(line);
    } else if (ffRecord(line, "#LAMBDA_K_H")) {
      if (ffScan(line + 11, "%lf%lf%lf", &sh->cmLambda, &sh->cmK, &sh->cmH) != 3)
        return ffClose(1, "[3523] wrong Lambda,K,H parameters");
      if (settingOn("l_bug")) wrou(" Lambda=%f, K=%f, H=%f\n", sh->cmLambda, sh->cmK, sh->cmH);
    } else if (ffRecord(line, "#DIVIDE_BY")) {
      r.divisor = ffStrtod(line + 11, nullptr);
      r.divideGiven = r.divisor != 0;
      if (settingOn("l_bug")) wrou(" DIVIDE_BY=%f\n", r.divisor);
    } else if (std::strstr(line, "..")) {
      if (!ruler(line, &r))
        return failMatrices("[3524] unrecognized ruler while reading %d line of residue comparison matrix from %s",
                            lineNo);
      // Room for ten matrices: an eleventh ruler is refused, not written past it.
      if (sh->ncmmt >= CM_MOST_MATRICES)
        return failMatrices("more than 10 rulers at line %d of residue comparison matrix from %s", lineNo);
      S_CMMT* m = newMatrix();
      if (!m) return failMatrices(nullptr, lineNo);
      sh->cmmt[sh->ncmmt++] = m;
      if (!rows(m, r, &lineNo)) return 0;
      if (!scale(m, &r)) {
        freeMatrices();
        return ffClose(1, "[3527] zero trace in residue comparison matrix from file %s", ffLabel());
      }
      average(m, &r, L_B, L_D, L_N);
      average(m, &r, L_Z, L_E, L_Q);
      sh->cmmtLetters = r.k;
    }
  }
  if (!sh->ncmmt)
    return ffClose(1, "[3528] Sorry, but the stuff in  %s  doesn't look like a comp_matrix", ffLabel());
  sh->cmDivisor = r.divisor;
  checkDeterminant(r);
  double open, extend;
  gapPenalties(&open, &extend);
  return ffClose(0, " Info> %d %dx%d comp_matrix%s `%s' read from %s (Scale= %.4f O= %.2f E= %.2f  <S>= %.3f)",
                 sh->ncmmt, r.k, r.k, sh->ncmmt == 1 ? "" : "es", sh->cmmtName, ffLabel(), r.divisor,
                 open * r.divisor, extend * r.divisor, r.expected / r.divisor);
}

}  // namespace compmatrix

void fillBackgroundFrequencies() {
  for (int i = 0; i < CM_LETTERS; i++) {
    sh->fqaa[i] = compmatrix::fqaaty_[i] * 0.01f;
    sh->aaLetters[i] = compmatrix::fqaaty_[i] > 0;
  }
}

int rd_aacmmt(const char*, unsigned long long) {
  ffLibName("LIBRARY.cmp");
  if (!ffOpenText(parText(PT_VEKCMP), parTextLabel(PT_VEKCMP))) return 0;
  return compmatrix::readOpened();
}

int rd_aacmmtFile(const char* name) {
  std::string path = name ? name : "";
  if (!split_filename(path.c_str())) path = adfiex(path.c_str(), ".cmp");
  // A file that cannot be opened leaves the matrices held as they were.
  if (!ffOpenFile(path.c_str())) return 0;
  return compmatrix::readOpened();
}

void freeCompMatrices() {
  compmatrix::freeMatrices();
  free(sh->cmmtpa);
  sh->cmmtpa = nullptr;
  sh->ncmmtpa = 0;
}
