// Fuzz harness of the predictor's file readers. The bytes are a training
// file, read by ReadTrainData in both reliability modes into a call's
// tables: every database entry read holds its texts and codes in range, the
// table counts stay within their capacities, a good read leaves every pair
// value in [0, 1]. The same bytes are an input file for ReadSeq, then the
// structure file of Get3D for the selected records: every record's length
// is that of its residues, letters come from the reader's alphabet and the
// observed states are as long as the residues. Releasing the call (or
// unwinding a fatal condition) leaves no block behind. Seeds: files of the
// training file writer, complete and cut after each section, small FASTA,
// CLUSTAL, MSF, STRIDE and DSSP texts, and the DSSP fixture of the tests.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdread.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/sequence/analysis/predict/trainwriter.h"
#include "tests/sourcedir.h"

namespace {

std::string trainPath() { return vkbfuzz::homeDir() + "fz_train.dat"; }

void checkTables(const PrdCall& call, int ok) {
  const PrdTrain& t = *call.train;
  if (t.nStr < 0 || t.nStr > PRD_MAX_ENTRIES || t.nRel < 0 || t.nRel > PRD_MAX_REL) abort();
  if (t.nRel > 0 && !t.Rel) abort();
  for (int i = 0; i < t.nStr; i++) {
    if (!t.NmDb[i] || !t.SeqDb[i] || !t.StrDb[i] || t.lenDb[i] < 0) abort();
    for (int k = 0; k < t.lenDb[i]; k++)
      if (t.SeqDb[i][k] < 0 || t.SeqDb[i][k] >= PRD_RESIDUES || t.StrDb[i][k] < 0 || t.StrDb[i][k] > 2) abort();
  }
  if (!ok) return;
  for (float** m : {call.Bridge1, call.Bridge2, call.Bridge3, call.Alpha})
    for (int r = 0; r < PRD_RESIDUES; r++)
      for (int c = 0; c < PRD_RESIDUES; c++)
        if (!(m[r][c] >= 0.0f && m[r][c] <= 1.0f)) abort();
}

void readOnce(int singleSeq) {
  const size_t before = prdLiveBlocks();
  PrdCall call;
  MainAlloc(&call);
  DefaultCmd(call.cmd, 0);
  std::snprintf(call.cmd->trainPath, PRD_PATH, "%s", trainPath().c_str());
  call.cmd->singleSeq = static_cast<unsigned char>(singleSeq);
  try {
    int ok = ReadTrainData(&call);
    if (ok != 0 && ok != 1) abort();
    checkTables(call, ok);
    MainDealloc(&call);
  } catch (const PrdFatal&) {
    prdReleaseAll();
  }
  if (prdLiveBlocks() != before) abort();
}

std::string inputPath() { return vkbfuzz::homeDir() + "fz_input.txt"; }

// The letters a record of the kind may hold.
const char* alphabetOf(int kind) {
  if (kind == PRD_STRIDE) return AMINOACIDS;
  if (kind == PRD_DSSP) return nullptr;  // the file's letters as they are
  return ALNSYMBOLS;
}

void checkRecords(PrdSequence** seqs, int n) {
  if (n < 1 || n > PRD_MAX_SEQUENCES) abort();
  for (int i = 0; i < n; i++) {
    const PrdSequence* s = seqs[i];
    if (!s || !s->name || !s->residues || s->kind < PRD_FASTA || s->kind > PRD_DSSP) abort();
    if (s->length < 0 || static_cast<size_t>(s->length) != std::strlen(s->residues)) abort();
    const char* letters = alphabetOf(s->kind);
    for (int r = 0; letters && r < s->length; r++)
      if (!std::strchr(letters, s->residues[r])) abort();
    if (s->kind == PRD_DSSP && (!s->observed || std::strlen(s->observed) != static_cast<size_t>(s->length))) abort();
  }
}

// The input as a sequence file, then as the structure file of its records.
void readInput() {
  const size_t before = prdLiveBlocks();
  try {
    PrdSequence** seqs = static_cast<PrdSequence**>(ckalloc(sizeof(PrdSequence*) * PRD_MAX_SEQUENCES));
    for (int i = 0; i < PRD_MAX_SEQUENCES; i++) seqs[i] = nullptr;
    int n = ReadSeq(seqs, inputPath().c_str());
    checkRecords(seqs, n);
    PrdOptions cmd;
    DefaultCmd(&cmd, 0);
    cmd.allSeqs = 1;
    SelectSequences(seqs, n, &cmd);
    std::snprintf(cmd.dsspPath, PRD_PATH, "%s", inputPath().c_str());
    Get3D(seqs, n, &cmd);
    for (int i = 0; i < n; i++) {
      const PrdSequence* s = seqs[i];
      if (s->length < 0 || !s->observed || std::strlen(s->observed) != static_cast<size_t>(s->length)) abort();
      FreeSeq(seqs[i]);
    }
    prdFree(seqs);
  } catch (const PrdFatal&) {
    prdReleaseAll();
  }
  if (prdLiveBlocks() != before) abort();
}

// A DSSP residue line: chain at column 12, residue at 14, state at 17.
std::string dsspLine(int i, char chain, char residue, char state) {
  char line[96];
  std::snprintf(line, sizeof line, "%5d%5d %c %c  %c     0   0   10\n", i, i, chain, residue, state);
  return line;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  trainwriter::TrainFile file;
  for (int sections = 1; sections <= 8; sections++) out.add("train" + std::to_string(sections), file.text(sections));
  file.database = "SQ AC\nNM a\nSS HE\n" + trainwriter::entry("b", "xzb", "_he") + "\n";
  file.thresholds = trainwriter::numbers(14, [](int i) { return i; });
  file.rel = trainwriter::relLine("RS", 1) + trainwriter::relLine("RM", 2) + trainwriter::relLine("RS", 3, 17);
  out.add("variants", file.text());
  out.add("fasta", ">one first chain\nMKVla-.\nAC\n# comment\n>two\nWW*\n>\n");
  out.add("clustal",
          "CLUSTAL W (1.83) multiple sequence alignment\n\n\na  AC-DE\nb  ACWDE\n    * **\n\na  FG\nb  FY\n\na  K\n");
  out.add("msf", "x.msf  MSF: 7  Type: P  Check: 1 ..\n Name: a\n//\n\n     1  7\na  ~~ACD EF\nb  KLM.. -N\n\na  W\nb  Y\n");
  out.add("stride", "REM  summary\nCHN  /tmp/x.pdb A\nSEQ  1    MKTAYIAKQR   10\nSTR         HHHHTTbE\n"
                    "CHN  /tmp/x.pdb B\nSEQ  1    WW\nSTR       E\nLOC  AlphaHelix\n");
  std::string dssp = "==== DSSP\nREFERENCE W. KABSCH AND C.SANDER\n"
                     "HEADER    TEST                                    01-JAN-00   9XYZ\n  #  RESIDUE AA STRUCTURE\n";
  dssp += dsspLine(1, 'A', 'M', 'H') + dsspLine(2, 'A', 'a', ' ') + "    3        !\n" + dsspLine(4, ' ', 'K', 'E') +
          dsspLine(5, 'A', 'L', 'T');
  out.add("dssp", dssp);
  out.add("dssp_mkdssp", vkbfuzz::fileBytes(testsource::sourceDir() + "/tests/data/dssp/1a0j_frag.dssp"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  vkbfuzz::writeFile(trainPath(), data, size);
  readOnce(0);
  readOnce(1);
  vkbfuzz::writeFile(inputPath(), data, size);
  readInput();
  return 0;
}
