// The predictor's reports of a prediction, their stream, the comparison
// with observed states, the debug dumps and the matrix and code utilities.
#include "engine/sequence/analysis/predict/prdreport.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/sequence/analysis/predict/prdalign.h"
#include "engine/sequence/analysis/predict/prdcombine.h"
#include "engine/sequence/analysis/predict/prddecide.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace prdreport {

// Formats a finished prediction as text, scores it against observed states and offers a few
// independent matrix and code helpers. Output and OutputLong get their stream from
// prdReportStream, which keeps one file and its path in g_file and g_path across calls, so
// successive reports follow each other until prdReportClose. Assess sets the percentCorrect that
// both reports test, so it belongs before them. The debug dumps go straight to prdOutput, whatever
// output path the options hold.
const int kBlock = 50;  // residues of a block of the block report

// The output file of the reports and the path it was opened for.
FILE* g_file = nullptr;
// Set after a successful open and cleared on close, so it never names a file that is not open.
std::string g_path;

// Decides whether the reports have an observed column; a record without observed states then still
// gets the column, filled with '?'.
int observedGiven(const PrdOptions* cmd) { return cmd->dsspPath[0] || cmd->stridePath[0]; }

// The character at i of a text that may be absent.
char at(const char* text, int i, char none) { return text ? text[i] : none; }

// The cast is needed because std::toupper is undefined for negative values, which a plain char may
// hold.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The caller keeps n within kBlock and from + n within the sequence. Texts go out character by
// character because residues has no terminator.
void blockOf(FILE* f, const PrdSequence* s, const PrdOptions* cmd, int from, int n) {
  std::fprintf(f, "     ");
  for (int k = 0; k < n; k++) std::fputc(k > 0 && k % 10 == 0 ? '.' : ' ', f);
  std::fprintf(f, "\n");
  std::fprintf(f, "%-4d ", from + 1);
  // A short last block is padded to 50 columns, so its end number lines up with those of the full
  // blocks.
  for (int k = 0; k < kBlock; k++) std::fputc(k < n ? s->residues[from + k] : ' ', f);
  std::fprintf(f, " %4d\n", from + n);
  std::fprintf(f, "     ");
  for (int k = 0; k < n; k++) {
    char c = upper(at(s->predicted, from + k, '?'));
    std::fputc(c == 'C' ? '_' : c, f);
  }
  std::fprintf(f, "\n");
  if (observedGiven(cmd)) {
    std::fprintf(f, "     ");
    for (int k = 0; k < n; k++) std::fputc(at(s->observed, from + k, '?'), f);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n");
}

}  // namespace prdreport

FILE* prdReportStream(const PrdOptions* cmd) {
  if (!cmd->outputPath[0]) return prdOutput();
  // The same path gets the open stream back; opening it with "w" again would truncate the reports
  // already written.
  if (prdreport::g_file && prdreport::g_path == cmd->outputPath) return prdreport::g_file;
  // Another path closes the earlier file first, so at most one is open. If the open then fails,
  // g_file is null and g_path empty, and a later call tries afresh.
  prdReportClose();
  prdreport::g_file = std::fopen(cmd->outputPath, "w");
  if (!prdreport::g_file) die("Can not open output file %s\n", cmd->outputPath);
  prdreport::g_path = cmd->outputPath;
  return prdreport::g_file;
}

// May be called with no file open. After it, a report to the same path truncates that file and
// starts it again.
void prdReportClose() {
  if (prdreport::g_file) std::fclose(prdreport::g_file);
  prdreport::g_file = nullptr;
  prdreport::g_path.clear();
}

// "HHEC" against "HHCC" agrees at 3 of 4 positions and gives 75. Case matters, which is why Assess
// upper-cases both texts first.
float PercentCorrect(const char* a, const char* b, int n) {
  if (n <= 0) return 0.0f;
  int same = 0;
  for (int i = 0; i < n; i++)
    if (a[i] == b[i]) same++;
  return 100.0f * static_cast<float>(same) / static_cast<float>(n);
}

float Assess(PrdSequence* s, const PrdOptions* cmd) {
  // -1 means not assessed. The reports print the percentage from 0 upwards, so a true 0 still
  // shows.
  s->percentCorrect = -1.0f;
  if (!prdreport::observedGiven(cmd) || !s->observed || !s->predicted || s->length <= 0) return s->percentCorrect;
  const int n = s->length;
  // Copies: the prediction and the observed states stay as they are.
  char* predicted = static_cast<char*>(ckalloc(static_cast<size_t>(n)));
  char* observed = static_cast<char*>(ckalloc(static_cast<size_t>(n)));
  for (int i = 0; i < n; i++) {
    char c = prdreport::upper(s->predicted[i]);
    predicted[i] = c == 'E' || c == 'H' ? c : 'C';
    // Observed letters are not reduced to three states: a '?' matches none of H, E and C and
    // counts as a disagreement.
    observed[i] = prdreport::upper(s->observed[i]);
  }
  CorrectAsn(predicted, n, 'E', 'C', 2);
  CorrectAsn(predicted, n, 'H', 'C', 4);
  s->percentCorrect = PercentCorrect(predicted, observed, n);
  prdFree(predicted);
  prdFree(observed);
  return s->percentCorrect;
}

void Output(const PrdSequence* s, const PrdOptions* cmd) {
  FILE* f = prdReportStream(cmd);
  std::fprintf(f, "\n> %s\n", s->name ? s->name : "");
  for (int from = 0; from < s->length; from += prdreport::kBlock) {
    // A length of 120 gives blocks of 50, 50 and 20.
    int n = s->length - from < prdreport::kBlock ? s->length - from : prdreport::kBlock;
    prdreport::blockOf(f, s, cmd, from, n);
  }
  if (s->percentCorrect >= 0) std::fprintf(f, "Percent correct in three states: %7.3f\n", s->percentCorrect);
  std::fflush(f);
}

void OutputLong(const PrdSequence* s, const PrdOptions* cmd) {
  FILE* f = prdReportStream(cmd);
  const char* name = s->name ? s->name : "";
  std::fprintf(f, "\nNAME %s\n", name);
  for (int i = 0; i < s->length; i++) {
    // Positions print from 1; a missing reliability row prints as 0.
    std::fprintf(f, "PRED %4d %3s %c %c %7.3f ", i + 1, OneToThree(s->residues[i]), s->residues[i],
                 prdreport::at(s->predicted, i, '?'), s->rel[0] ? s->rel[0][i] : 0.0f);
    if (prdreport::observedGiven(cmd))
      std::fprintf(f, " %c %d\n", prdreport::at(s->observed, i, '?'), s->support ? s->support[i] : 0);
    else
      std::fprintf(f, "\n");
  }
  if (s->percentCorrect >= 0)
    std::fprintf(f, "Percent correct in three states: %7.3f in chain %s%c\n", s->percentCorrect, name, s->chain);
  std::fflush(f);
}

// Matches upper-case letters only. The results are string literals, so the caller must not free
// them.
const char* OneToThree(char c) {
  switch (c) {
    case 'A': return "ALA";
    case 'B': return "ASX";
    case 'C': return "CYS";
    case 'D': return "ASP";
    case 'E': return "GLU";
    case 'F': return "PHE";
    case 'G': return "GLY";
    case 'H': return "HIS";
    case 'I': return "ILE";
    case 'K': return "LYS";
    case 'L': return "LEU";
    case 'M': return "MET";
    case 'N': return "ASN";
    case 'P': return "PRO";
    case 'Q': return "GLN";
    case 'R': return "ARG";
    case 'S': return "SER";
    case 'T': return "THR";
    case 'V': return "VAL";
    case 'W': return "TRP";
    case 'Y': return "TYR";
    case 'Z': return "GLX";
    case 'X': return "UNK";
    default: return "***";
  }
}

namespace prdreport {

// start and end are indices from 0 and print from 1.
void alignedLine(FILE* f, int i, int j, int slot, int start, const char* text, int end) {
  std::fprintf(f, "ALN %3d <-> %3d %3d %-5d ", i, j, slot, start + 1);
  std::fprintf(f, "%s", text ? text : "");
  std::fprintf(f, "%5d\n", end + 1);
}

}  // namespace prdreport

void PrintAln(const PrdAlignments* a, int i, int j, int slot) {
  // A slot outside the table prints nothing; the test also guards the array reads below.
  if (slot < 0 || slot >= a->slots) return;
  FILE* f = prdOutput();
  std::fprintf(f, "ALN %3d <-> %3d %3d %7.5f %d %d\n", i, j, slot, a->identity[slot], a->columns[slot],
               a->score[slot]);
  prdreport::alignedLine(f, i, j, slot, a->start1[slot], a->text1[slot], a->end1[slot]);
  prdreport::alignedLine(f, i, j, slot, a->start2[slot], a->text2[slot], a->end2[slot]);
  std::fprintf(f, "\n");
  std::fflush(f);
}

// When proj is given it must hold one element per residue of s. Positions print from 0 here,
// unlike in OutputLong.
void PrintProp(const PrdSequence* s, const PrdProjection* proj) {
  FILE* f = prdOutput();
  const char* name = s->name ? s->name : "";
  std::fprintf(f, "NAME %s\n", name);
  for (int i = 0; i < s->length; i++) {
    std::fprintf(f, "PRED %4d %c %c  %s > ", i, s->residues[i], prdreport::at(s->observed, i, '?'), name);
    for (const float* row : s->profile) std::fprintf(f, "%7.5f ", row ? row[i] : 0.0f);
    for (int k = 0; proj && k < proj[i].n; k++) {
      const PrdProjEntry& e = proj[i].e[k];
      const PrdSequence* h = e.seq;
      // An entry without a homologue, or with a position outside it, gets a placeholder, since
      // residues and profile rows are read at e.pos below.
      if (!h || e.pos < 0 || e.pos >= h->length) {
        std::fprintf(f, "000.000 - | ");
        continue;
      }
      std::fprintf(f, " | %7.5f %7.5f %7.5f %7.5f %c %2d ", e.score, e.identity, prdIdentityWeight(e.identity),
                   e.hssp, h->residues[e.pos], e.pos);
      for (const float* row : h->profile) std::fprintf(f, "%7.5f ", row ? row[e.pos] : 0.0f);
    }
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n");
  std::fflush(f);
}

void PrintMatrix(float** m, int rows, int cols, const char* label) {
  FILE* f = prdOutput();
  for (int r = 0; r < rows; r++) {
    std::fprintf(f, "%s ", label);
    for (int c = 0; c < cols; c++) std::fprintf(f, "%7.3f ", m[r][c]);
    std::fprintf(f, "\n");
  }
  std::fflush(f);
}

// The start value acts as a floor: a column with -120 and -105 gives -100, and so does n = 1,
// which has no row to look at.
void Derive(float** m, int n, float* out) {
  for (int c = 0; c < n; c++) {
    float best = -100.0f;
    for (int r = 1; r < n; r++)
      if (m[r][c] > best) best = m[r][c];
    out[c] = best;
  }
}

// Mirrors the upper triangle for pairs at least 9 apart: m[0][9] goes to m[9][0], while nearer
// pairs keep their values.
void MakeSymPar(float** m, int n) {
  for (int k = 0; k < n; k++)
    for (int c = k + 9; c < n; c++) m[c][k] = m[k][c];
}

// With n = 13, m[4][8] goes to m[12][0]. Sources lie above the diagonal and targets below it, so
// no copied value is read again as a source.
void MakeSymAnti(float** m, int n) {
  for (int k = 4; k < n; k++)
    for (int c = k + 4; c + 4 < n; c++) m[c + 4][k - 4] = m[k][c];
}

void NullMatrix(int** m, int rows, int cols) {
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) m[r][c] = 0;
}

void Int2Char(const int* codes, int n, char* out) {
  for (int i = 0; i < n; i++) {
    // 20, 21 and 22 are the places of X, Z and B in AMINOACIDS; they come out as G, Q and N, the
    // same replacements Char2Int makes.
    int c = codes[i] == 20 ? 7 : codes[i] == 21 ? 5 : codes[i] == 22 ? 2 : codes[i];
    out[i] = c >= 0 && c < 20 ? AMINOACIDS[c] : 'X';
  }
  // Even n = 0 writes a terminator, so out needs room for at least one character.
  out[n > 0 ? n : 0] = 0;
}

int vxVerbose() { return settingOn("l_info") ? 1 : 0; }
