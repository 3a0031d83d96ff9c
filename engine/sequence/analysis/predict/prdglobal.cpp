// The predictor's redundancy filter, its global alignment and the writer of
// the kept sequences.
#include "engine/sequence/analysis/predict/prdglobal.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdreport.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/vkshell.h"

// Rows and columns in the order of AMINOACIDS.
const float GonnetMatrix[20][20] = {
    {7.6f, 4.6f, 4.9f, 4.9f, 5.7f, 5.0f, 5.2f, 5.7f, 4.4f, 4.4f, 4.0f, 4.8f, 4.5f, 2.9f, 5.5f, 6.3f, 5.8f, 1.6f, 3.0f, 5.3f},
    {4.6f, 9.9f, 5.5f, 4.9f, 3.0f, 6.7f, 5.6f, 4.2f, 5.8f, 2.8f, 3.0f, 7.9f, 3.5f, 2.0f, 4.3f, 5.0f, 5.0f, 3.6f, 3.4f, 3.2f},
    {4.9f, 5.5f, 9.0f, 7.4f, 3.4f, 5.9f, 6.1f, 5.6f, 6.4f, 2.4f, 2.2f, 6.0f, 3.0f, 2.1f, 4.3f, 6.1f, 5.7f, 1.6f, 3.8f, 3.0f},
    {4.9f, 4.9f, 7.4f, 9.9f, 2.0f, 6.1f, 7.9f, 5.3f, 5.6f, 1.4f, 1.2f, 5.7f, 2.2f, 0.7f, 4.5f, 5.7f, 5.2f, 0.0f, 2.4f, 2.3f},
    {5.7f, 3.0f, 3.4f, 2.0f, 16.7f, 2.8f, 2.2f, 3.2f, 3.9f, 4.1f, 3.7f, 2.4f, 4.3f, 4.4f, 2.1f, 5.3f, 4.7f, 4.2f, 4.7f, 5.2f},
    {5.0f, 6.7f, 5.9f, 6.1f, 2.8f, 7.9f, 6.9f, 4.2f, 6.4f, 3.3f, 3.6f, 6.7f, 4.2f, 2.6f, 5.0f, 5.4f, 5.2f, 2.5f, 3.5f, 3.7f},
    {5.2f, 5.6f, 6.1f, 7.9f, 2.2f, 6.9f, 8.8f, 4.4f, 5.6f, 2.5f, 2.4f, 6.4f, 3.2f, 1.3f, 4.7f, 5.4f, 5.1f, 0.9f, 2.5f, 3.3f},
    {5.7f, 4.2f, 5.6f, 5.3f, 3.2f, 4.2f, 4.4f, 11.8f, 3.8f, 0.7f, 0.8f, 4.1f, 1.7f, 0.0f, 3.6f, 5.6f, 4.1f, 1.2f, 1.2f, 1.9f},
    {4.4f, 5.8f, 6.4f, 5.6f, 3.9f, 6.4f, 5.6f, 3.8f, 11.2f, 3.0f, 3.3f, 5.8f, 3.9f, 5.1f, 4.1f, 5.0f, 4.9f, 4.4f, 7.4f, 3.2f},
    {4.4f, 2.8f, 2.4f, 1.4f, 4.1f, 3.3f, 2.5f, 0.7f, 3.0f, 9.2f, 8.0f, 3.1f, 7.7f, 6.2f, 2.6f, 3.4f, 4.6f, 3.4f, 4.5f, 8.3f},
    {4.0f, 3.0f, 2.2f, 1.2f, 3.7f, 3.6f, 2.4f, 0.8f, 3.3f, 8.0f, 9.2f, 3.1f, 8.0f, 7.2f, 2.9f, 3.1f, 3.9f, 4.5f, 5.2f, 7.0f},
    {4.8f, 7.9f, 6.0f, 5.7f, 2.4f, 6.7f, 6.4f, 4.1f, 5.8f, 3.1f, 3.1f, 8.4f, 3.8f, 1.9f, 4.6f, 5.3f, 5.3f, 1.7f, 3.1f, 3.5f},
    {4.5f, 3.5f, 3.0f, 2.2f, 4.3f, 4.2f, 3.2f, 1.7f, 3.9f, 7.7f, 8.0f, 3.8f, 9.5f, 6.8f, 2.8f, 3.8f, 4.6f, 4.2f, 5.0f, 6.8f},
    {2.9f, 2.0f, 2.1f, 0.7f, 4.4f, 2.6f, 1.3f, 0.0f, 5.1f, 6.2f, 7.2f, 1.9f, 6.8f, 12.2f, 1.4f, 2.4f, 3.0f, 8.8f, 10.3f, 5.3f},
    {5.5f, 4.3f, 4.3f, 4.5f, 2.1f, 5.0f, 4.7f, 3.6f, 4.1f, 2.6f, 2.9f, 4.6f, 2.8f, 1.4f, 12.8f, 5.6f, 5.3f, 0.2f, 2.1f, 3.4f},
    {6.3f, 5.0f, 6.1f, 5.7f, 5.3f, 5.4f, 5.4f, 5.6f, 5.0f, 3.4f, 3.1f, 5.3f, 3.8f, 2.4f, 5.6f, 7.4f, 6.7f, 1.9f, 3.3f, 4.2f},
    {5.8f, 5.0f, 5.7f, 5.2f, 4.7f, 5.2f, 5.1f, 4.1f, 4.9f, 4.6f, 3.9f, 5.3f, 4.6f, 3.0f, 5.3f, 6.7f, 7.7f, 1.7f, 3.3f, 5.2f},
    {1.6f, 3.6f, 1.6f, 0.0f, 4.2f, 2.5f, 0.9f, 1.2f, 4.4f, 3.4f, 4.5f, 1.7f, 4.2f, 8.8f, 0.2f, 1.9f, 1.7f, 19.4f, 9.3f, 2.6f},
    {3.0f, 3.4f, 3.8f, 2.4f, 4.7f, 3.5f, 2.5f, 1.2f, 7.4f, 4.5f, 5.2f, 3.1f, 5.0f, 10.3f, 2.1f, 3.3f, 3.3f, 9.3f, 13.0f, 4.1f},
    {5.3f, 3.2f, 3.0f, 2.3f, 5.2f, 3.7f, 3.3f, 1.9f, 3.2f, 8.3f, 7.0f, 3.5f, 6.8f, 5.3f, 3.4f, 4.2f, 5.2f, 2.6f, 4.1f, 8.6f},
};

// Three skipped residues cost 6.0 + 0.8 x 2 = 7.6. Both costs are on the scale of the raised
// GonnetMatrix, so a change to one side shifts the balance between pairs and gaps.
const float NonRedGapOpen = 6.0f;
const float NonRedGapExt = 0.8f;

namespace prdglobal {

const int kWord = 6;  // residues of a VeryClose word

// Below this threshold a pair of very close sequences counts as identical
// without aligning.
const float kCloseThreshold = 40.0f;


char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The cost of skipping n residues (n >= 1).
double gapCost(int n, float gapOpen, float gapExt) {
  return static_cast<double>(gapOpen) + static_cast<double>(gapExt) * (n - 1);
}

// Compares raw bytes, so case counts here, whereas the alignment upper-cases its residues. A text
// shorter than kWord gives 0, since the bound keeps the whole word inside the n characters.
int occurs(const char* word, const char* text, int n) {
  for (int p = 0; p + kWord <= n; p++)
    if (text[p] == word[0] && !std::memcmp(text + p, word, kWord)) return 1;
  return 0;
}

// The identity of a pair by the filter's alignment.
float identity(const PrdSequence* a, const PrdSequence* b) {
  return AlignGlobal(a->residues, a->length, b->residues, b->length, NonRedGapOpen, NonRedGapExt);
}

// Also compares pairs with a sequence already dropped, so row i holds n - 1 - i values and a
// dropped sequence can still drop others. If only A-B and B-C reach the threshold, A alone stays;
// filter would keep A and C.
void identityRows(PrdSequence** seqs, int n, const PrdOptions* cmd) {
  FILE* f = prdReportStream(cmd);
  for (int i = 0; i < n; i++) {
    std::fprintf(f, "# ");
    for (int j = i + 1; j < n; j++) {
      float id = identity(seqs[i], seqs[j]);
      std::fprintf(f, "%7.3f ", id);
      // A negative threshold asks for the matrix alone.
      if (cmd->redundancy >= 0 && id >= cmd->redundancy) seqs[j]->kept = 0;
    }
    std::fprintf(f, "\n");
  }
  std::fflush(f);
}

// Greedy in table order: an earlier sequence drops later ones, and a dropped one takes no further
// part, so the order of seqs decides the result. NonRed calls this only with a threshold of 0 or
// more.
void filter(PrdSequence** seqs, int n, const PrdOptions* cmd) {
  for (int i = 0; i < n; i++) {
    if (!seqs[i]->kept) continue;
    for (int j = i + 1; j < n; j++) {
      if (!seqs[j]->kept) continue;
      const PrdSequence* a = seqs[i];
      const PrdSequence* b = seqs[j];
      // With a threshold below 40 the value 100 is sure to drop b, and the costlier alignment is
      // spared. From 40 on the measured percentage decides. The verbose line shows the 100 as if
      // it were an identity.
      float id = cmd->redundancy < kCloseThreshold && VeryClose(a->residues, a->length, b->residues, b->length)
                     ? 100.0f
                     : identity(a, b);
      if (id >= cmd->redundancy) seqs[j]->kept = 0;
      if (cmd->verbose) {
        FILE* f = prdReportStream(cmd);
        std::fprintf(f, "%-19.19s <-> %-19.19s : %7.3f\n", a->name, b->name, id);
        std::fflush(f);
      }
    }
  }
}

}  // namespace prdglobal

int NonRed(PrdSequence** seqs, int n, PrdOptions* cmd) {
  if (!cmd->identityMatrix && cmd->redundancy < 0) return 0;
  if (cmd->identityMatrix) {
    prdglobal::identityRows(seqs, n, cmd);
    return 0;
  }
  prdglobal::filter(seqs, n, cmd);
  // OutSeq returns at once without this option; it stays set in the caller's options afterwards.
  cmd->writeSeqs = 1;
  OutSeq(seqs, n, cmd);
  return 1;
}

// Counts start positions in the shorter text, each once however often its word recurs in the
// longer one. Of 22 residues, 17 can start a word and int(13.2) = 13, so 14 must be found. With 12
// residues or fewer there are too few starts, and even equal texts give 0.
int VeryClose(const char* a, int la, const char* b, int lb) {
  const char* shorter = la <= lb ? a : b;
  const char* longer = la <= lb ? b : a;
  int ls = la <= lb ? la : lb;
  int ll = la <= lb ? lb : la;
  int found = 0;
  for (int p = 0; p + prdglobal::kWord <= ls; p++) found += prdglobal::occurs(shorter + p, longer, ll);
  return found > static_cast<int>(0.6 * ls);
}

void AAChar2Bin(const char* text, int n, int* codes) {
  for (int i = 0; i < n; i++) {
    char c = prdglobal::upper(text[i]);
    // Asked for a zero character, strchr finds the terminator of AMINOACIDS, so without the test a
    // zero byte would pass as a residue.
    const char* at = c ? std::strchr(AMINOACIDS, c) : nullptr;
    if (!at) {
      FILE* f = prdOutput();
      std::fprintf(f, "Error in Sequence: Wrong Character: %d=|%c|\n", static_cast<unsigned char>(text[i]), text[i]);
      std::fflush(f);
      // The message belongs on the output stream: unwind as die does.
      throw PrdFatal();
    }
    codes[i] = c == 'X' ? 0 : c == 'B' ? 2 : c == 'Z' ? 5 : static_cast<int>(at - AMINOACIDS);
  }
}

// Works backwards, because a cell needs the finished rows below it. Afterwards m[i][j] is the
// score of the best path starting with pair (i, j), which is what traceback follows. Two running
// maxima replace a scan of the next row and column for every cell.
void SumUpFast(float** m, const int* a, int l1, const int* b, int l2, float gapOpen, float gapExt) {
  for (int i = 0; i < l1; i++)
    for (int j = 0; j < l2; j++) m[i][j] = GonnetMatrix[a[i]][b[j]];
  // With a single row or column no pair has a successor, so the plain matrix values are already
  // the sums. The last row and column of a larger matrix stay plain for the same reason.
  if (l1 < 2 || l2 < 2) return;
  // down[j]: the best of column j + 1 from row i + 2 on, each cell less the
  // extension cost per row beyond i + 2; kept up to date as i falls.
  double* down = static_cast<double*>(ckalloc(sizeof(double) * static_cast<size_t>(l2)));
  const double none = -1e30;
  for (int j = 0; j < l2; j++) down[j] = none;
  const double open = gapOpen, ext = gapExt;
  for (int i = l1 - 2; i >= 0; i--) {
    const float* next = m[i + 1];
    // along: the same along row i + 1 from column j + 2 on.
    double along = none;
    for (int j = l2 - 2; j >= 0; j--) {
      // Moving one column left lengthens every older gap by one residue, hence one ext; the newly
      // reached cell enters undiminished, and open comes off below. With the filter's costs a 20
      // in column j + 4 counts as 20 - 1.6 - 6.0 = 12.4, the same as 20 - gapCost(3).
      if (j + 2 < l2) along = along - ext > next[j + 2] ? along - ext : next[j + 2];
      if (i + 2 < l1) down[j] = down[j] - ext > m[i + 2][j + 1] ? down[j] - ext : m[i + 2][j + 1];
      double best = next[j + 1];
      if (along - open > best) best = along - open;
      if (down[j] - open > best) best = down[j] - open;
      double v = m[i][j] + best;
      m[i][j] = v > 0 ? static_cast<float>(v) : 0.0f;
    }
  }
  prdFree(down);
}

// No back pointers are stored: each step repeats the choice of SumUpFast on the finished matrix,
// so both gap costs must be the ones used there. Every position written uses up at least one
// residue, which bounds the texts by l1 + l2.
void traceback(float** m, const char* s1, int l1, const char* s2, int l2, float gapOpen, float gapExt, char* t1,
               char* t2) {
  int n = 0;
  if (l1 > 0 && l2 > 0) {
    int si = 0, sj = 0;
    // The path starts at the largest sum in the first row or first column, and residues before it
    // cost nothing. Both tests are strict, so on equal sums the first row wins, at its earliest
    // position. One of si and sj stays 0.
    for (int j = 1; j < l2; j++)
      if (m[0][j] > m[0][sj]) sj = j;
    float best = m[0][sj];
    for (int i = 1; i < l1; i++)
      if (m[i][0] > best) {
        best = m[i][0];
        si = i;
        sj = 0;
      }
    for (int j = 0; j < sj; j++, n++) {
      t1[n] = '.';
      t2[n] = prdglobal::upper(s2[j]);
    }
    for (int i = 0; i < si; i++, n++) {
      t1[n] = prdglobal::upper(s1[i]);
      t2[n] = '.';
    }
    int i = si, j = sj;
    for (;;) {
      t1[n] = prdglobal::upper(s1[i]);
      t2[n] = prdglobal::upper(s2[j]);
      n++;
      // What is left of the other sequence is not written and so does not enter the length in
      // PercentId, unlike a leading overhang. Eight equal residues aligned in full give 80 percent
      // with two extra residues in front of one sequence, but 100 with the two behind.
      if (i + 1 >= l1 || j + 1 >= l2) break;
      // Diagonal first, then along the next row, then down the next column;
      // a later step wins only when it is better.
      double best = m[i + 1][j + 1];
      int ni = i + 1, nj = j + 1;
      for (int k = j + 2; k < l2; k++) {
        double v = m[i + 1][k] - prdglobal::gapCost(k - j - 1, gapOpen, gapExt);
        if (v > best) {
          best = v;
          ni = i + 1;
          nj = k;
        }
      }
      for (int k = i + 2; k < l1; k++) {
        double v = m[k][j + 1] - prdglobal::gapCost(k - i - 1, gapOpen, gapExt);
        if (v > best) {
          best = v;
          ni = k;
          nj = j + 1;
        }
      }
      // Either ni is i + 1 or nj is j + 1, so a step writes one kind of skip at most. From j = 4
      // to nj = 7, s2[5] and s2[6] stand against dots; the new pair itself is written at the top
      // of the loop.
      for (int k = j + 1; k < nj; k++, n++) {
        t1[n] = '.';
        t2[n] = prdglobal::upper(s2[k]);
      }
      for (int k = i + 1; k < ni; k++, n++) {
        t1[n] = prdglobal::upper(s1[k]);
        t2[n] = '.';
      }
      i = ni;
      j = nj;
    }
  }
  t1[n] = 0;
  t2[n] = 0;
}

float PercentId(const char* t1, const char* t2) {
  size_t n = std::strlen(t1);
  if (n != std::strlen(t2)) die("Alignments differ in length\n");
  if (!n) return 0.0f;
  size_t same = 0;
  // traceback never puts a dot in both texts, so skipped positions add to the length but not to
  // the matches.
  for (size_t k = 0; k < n; k++)
    if (t1[k] != '-' && t1[k] == t2[k]) same++;
  return 100.0f * static_cast<float>(same) / static_cast<float>(n);
}

float AlignGlobal(const char* s1, int l1, const char* s2, int l2, float gapOpen, float gapExt) {
  if (l1 < 0) l1 = 0;
  if (l2 < 0) l2 = 0;
  int* a = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(l1)));
  int* b = static_cast<int*>(ckalloc(sizeof(int) * static_cast<size_t>(l2)));
  // A wrong character throws from here, and nothing in this function catches it: a and b stay
  // registered until prdReleaseAll.
  AAChar2Bin(s1, l1, a);
  AAChar2Bin(s2, l2, b);
  float** m = FloatMatrix(l1, l2);
  SumUpFast(m, a, l1, b, l2, gapOpen, gapExt);
  size_t room = static_cast<size_t>(l1) + static_cast<size_t>(l2) + 1;
  char* t1 = static_cast<char*>(ckalloc(room));
  char* t2 = static_cast<char*>(ckalloc(room));
  traceback(m, s1, l1, s2, l2, gapOpen, gapExt, t1, t2);
  float id = PercentId(t1, t2);
  prdFree(t1);
  prdFree(t2);
  FreeFloatMatrix(m, l1);
  prdFree(a);
  prdFree(b);
  return id;
}

namespace prdglobal {

void writeSequence(FILE* f, const PrdSequence* s) {
  std::fprintf(f, "> %s ", s->name ? s->name : "");
  if (s->chain == '$')
    std::fprintf(f, "%s ", s->description ? s->description : "");
  else
    std::fprintf(f, "%c ", s->chain);
  std::fprintf(f, "\n");
  for (int k = 0; k < s->length; k++) {
    std::fputc(s->residues[k], f);
    // The newline after the loop closes the last partial line: 130 residues give lines of 60, 60
    // and 10.
    if ((k + 1) % 60 == 0) std::fputc('\n', f);
  }
  std::fputc('\n', f);
}

}  // namespace prdglobal

void OutSeq(PrdSequence** seqs, int n, const PrdOptions* cmd) {
  if (!cmd->writeSeqs) return;
  FILE* f = prdOutput();
  if (cmd->seqOutPath[0]) {
    f = std::fopen(cmd->seqOutPath, "w");
    if (!f) die("Can not open output sequence file\n");
  }
  for (int i = 0; i < n; i++) {
    const PrdSequence* s = seqs[i];
    if (s && s->kept && (cmd->chain == '$' || s->chain == cmd->chain)) prdglobal::writeSequence(f, s);
  }
  // Only a file opened here is closed; the shell's stream has other users and is just flushed.
  if (cmd->seqOutPath[0])
    std::fclose(f);
  else
    std::fflush(f);
}
