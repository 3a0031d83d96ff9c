// Real arrays, matrices and profiles as text files, and the residue
// comparison matrices as the upper-triangle text their reader takes
// back, printed with as few decimals as their values need.
#include "engine/projectfile/realtext.h"

#include <cfloat>  // for FLT_MAX
#include <cmath>   // for remainder
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/fixednumber.h"
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/projectfile/outfile.h"  // for gewrmo
#include "engine/projectfile/valuefile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // for dtoa

namespace realtext {

// Profile columns: 27 residue codes, then the gap and the length value.
enum { PF_CODES = 27, PF_GAP = 27, PF_LENGTH = 28 };
// Letters the comparison matrices skip when choosing the decimals.
enum { L_B = 1, L_X = 23, L_Z = 25 };
// Room of one matrix value in the engine's real text form.
enum { REAL_TEXT = 400 };

void put(std::string& out, double v, int decimals, int width) {
  char b[FIXED_ROOM + 16];
  out.append(b, static_cast<size_t>(formatFixed(b, v, decimals, width)));
}

void flush(FILE* f, std::string& out) {
  std::fwrite(out.data(), 1, out.size(), f);
  out.clear();
}

// The file name of the command: up to strings string words, each later
// one replacing the earlier, in place of the default.
const char* commandName(const char* name, int strings) {
  for (int i = 0; i < strings; i++)
    if (const char* s = gecmst(nullptr)) name = s;
  return name;
}

void writeRarray(FILE* f, const S_VADBAY* a, bool number) {
  std::string out;
  for (int i = 0; a->pt && i < a->size; i++) {
    if (number) out += std::to_string(i + 1) + ' ';
    put(out, a->pt[i], 6, 0);
    out += '\n';
    if (out.size() > 60000) flush(f, out);
  }
  flush(f, out);
}

void writeMatrix(FILE* f, const S_VAMT* m, bool headed) {
  std::string out;
  if (headed) out = std::string("#>M ") + m->name + "\n";
  char b[REAL_TEXT + 1];
  for (int r = 0; m->mt && r < m->rows; r++) {
    for (int c = 0; c < m->cols; c++) {
      if (c) out += ' ';
      out += dtoa(b, REAL_TEXT, m->mt[r][c]);
    }
    out += '\n';
    if (out.size() > 60000) flush(f, out);
  }
  flush(f, out);
}

float cell(const S_VAPF* p, int row, int slot) {
  return p->mx[row][slot];
}

void writeProfile(FILE* f, const S_VAPF* p, bool real) {
  int decimals = real ? 1 : 0, width = real ? 7 : 5;
  int n = p->mx ? p->length : 0;
  std::fprintf(f, " (Peptide) PROFILE OF %s Length: %d\n\n", p->name, p->length);
  std::fputs("Buried Group Weighting =   1.0\nGap Penalties for Coil Regions = 100\n"
             "Coil Region Weighting =   1.0\n\n", f);
  std::string out = "Cons";
  for (int k = 0; k < PF_CODES; k++)
    if (sh->aaLetters[k]) out += std::string(" ") + static_cast<char>('A' + k) + (real ? "     " : "   ");
  out += "Gap  Len ..\n";
  for (int row = 0; row < n; row++) {
    int best = -1;
    float most = -FLT_MAX;
    for (int k = 0; k < PF_CODES; k++)
      if (sh->aaLetters[k] && cell(p, row, k) > most) most = cell(p, row, k), best = k;
    if (row % 10 == 0) out += "! " + std::to_string(row) + "\n";
    out += ' ';
    out += static_cast<char>(best < 0 ? 'A' : 'A' + best);
    for (int k = 0; k < PF_CODES; k++)
      if (sh->aaLetters[k]) put(out, cell(p, row, k), decimals, width);
    put(out, cell(p, row, PF_GAP), decimals, width);
    put(out, cell(p, row, PF_LENGTH), decimals, width);
    out += '\n';
    if (out.size() > 60000) flush(f, out);
  }
  // The closing line has whole zeros in both forms.
  out += " *";
  for (int k = 0; k < PF_CODES; k++)
    if (sh->aaLetters[k]) put(out, 0, 0, 5);
  put(out, 0, 0, 5);
  put(out, 0, 0, 5);
  out += '\n';
  flush(f, out);
}

bool scoredLetter(int l) { return l != L_B && l != L_X && l != L_Z; }

// Raises *p for the values of one matrix, B, Z and X left out.
void precisionOf(const S_CMMT* m, double scale, int* p) {
  for (int i = 0; i < 26; i++) {
    if (!sh->aaLetters[i] || !scoredLetter(i)) continue;
    for (int j = 0; j < 26; j++) {
      if (!sh->aaLetters[j] || !scoredLetter(j)) continue;
      if (!n_prec(m->m[i][j] * scale, p)) break;
    }
  }
}

void printMatrix(const S_CMMT* m, double scale, int p) {
  std::string out;
  for (int i = 0; i < 26; i++)
    if (sh->aaLetters[i]) out += std::string("  ") + static_cast<char>('A' + i) + "  ";
  out += "..\n";
  wrou("%s", out.c_str());
  for (int i = 0; i < 26; i++) {
    if (!sh->aaLetters[i]) continue;
    out.clear();
    for (int j = 0; j < 26; j++) {
      if (!sh->aaLetters[j]) continue;
      if (j < i) out += "     ";
      else put(out, m->m[i][j] * scale, p, 5);
    }
    out += std::string("  ") + static_cast<char>('A' + i) + "\n";
    wrou("%s", out.c_str());
  }
}

}  // namespace realtext

int wrRarray(S_VADBAY* array) {
  using namespace realtext;
  const char* mode = gewrmo();
  std::vector<S_VADBAY*> all = userRecords(sh->vadbay, sh->nRarrays, sh->nSysRarrays);
  if (!array && all.empty()) return wrer("[2808] real arrays not loaded/created");
  const char* name = valueFileDefault(array, "rarray.rar", all.size(), all.empty() ? nullptr : all[0], "rarrays.rar");
  name = commandName(name, 2);
  bool number = gecmop(cm_number);
  if (n_cmar(-1) > 0)
    return wrer("[2809] wrong arguments. usage: %s [%s|%s] rarray \"file\"", "write", "append", "number");
  std::string path = valueFilePath(name, ".rar");
  FILE* f = valueFileOpen(path, mode);
  if (!f) return 0;
  if (array) all.assign(1, array);
  for (const S_VADBAY* a : all) writeRarray(f, a, number);
  valueFileClose(f, static_cast<int>(all.size()), "rarray", "s", mode, path);
  return 1;
}

int wrMatrix(S_VAMT* matrix) {
  using namespace realtext;
  const char* mode = gewrmo();
  std::vector<S_VAMT*> all = userRecords(sh->vamt, sh->nMatrices, sh->nSysMatrices);
  if (!matrix && all.empty()) return wrer("[2812] matrices not loaded/created");
  const char* name = valueFileDefault(matrix, "matrix.mat", all.size(), all.empty() ? nullptr : all[0], "matrices.mat");
  name = commandName(name, 2);
  gecmop(cm_number);  // taken off; a matrix file has no numbered form
  if (n_cmar(-1) > 0)
    return wrer("[2813] wrong arguments. usage: %s [%s|%s] matrix \"file\"", "write", "append", "number");
  std::string path = valueFilePath(name, ".mat");
  FILE* f = valueFileOpen(path, mode);
  if (!f) return 0;
  bool headed = !matrix;
  if (matrix) all.assign(1, matrix);
  for (const S_VAMT* m : all) writeMatrix(f, m, headed);
  valueFileClose(f, static_cast<int>(all.size()), "matrix", "es", mode, path);
  return 1;
}

int wrProfile(S_VAPF* profile) {
  using namespace realtext;
  const char* mode = gewrmo();
  std::vector<S_VAPF*> all = userRecords(sh->vapf, sh->nProfiles, sh->nSysProfiles);
  if (!profile && all.empty()) return wrer("[2820] profiles not loaded");
  const char* name = valueFileDefault(profile, "profile", all.size(), all.empty() ? nullptr : all[0], "profiles");
  name = commandName(name, 1);
  bool real = gecmop(cm_real);
  if (n_cmar(-1) > 0) return wrer("[2821] wrong arguments. usage: write [append] [real] Profile \"file\"");
  std::string path = valueFilePath(name, ".prf");
  FILE* f = valueFileOpen(path, mode);
  if (!f) return 0;
  if (profile) all.assign(1, profile);
  for (const S_VAPF* p : all) writeProfile(f, p, real);
  valueFileClose(f, static_cast<int>(all.size()), "profile", "s", mode, path);
  return 1;
}

int n_prec(double v, int* p) {
  static const double kScale[] = {1, 10, 100};
  while (*p < 2 && std::fabs(std::remainder(kScale[*p] * v, 1.0)) > 0.05) ++*p;
  return *p < 2;
}

int wr_aacmmt() {
  using namespace realtext;
  if (sh->ncmmt <= 0) return wrer("[2785] residue comparison matrices not loaded");
  // The stored matrices are divided by D; A = 0 leaves them as they are.
  double scale = sh->cmIdentity != 0 ? sh->cmDivisor / sh->cmIdentity : 1.0;
  int p = 0;  // never lowered: a later matrix keeps the decimals of the earlier ones
  for (int k = 0; k < sh->ncmmt; k++) {
    const S_CMMT* m = sh->cmmt[k];
    if (!m) continue;
    precisionOf(m, scale, &p);
    printMatrix(m, scale, p);
  }
  return 1;
}
