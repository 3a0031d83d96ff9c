// The predictor's driver: record creation, the caller's sequences copied
// into a call, the call's phases and the results handed back.
#include "engine/sequence/analysis/predict/prddriver.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/objects/commands/alignnum.h"
#include "engine/sequence/analysis/predict/prdcombine.h"
#include "engine/sequence/analysis/predict/prddecide.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdnn.h"
#include "engine/sequence/analysis/predict/prdprofile.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdreport.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/vars/vkvars.h"

// Copies the caller's sequences into predictor records, runs the prediction phases on them and
// writes the results into the caller's arrays. PredatorEXT sets the mode, reads the training data
// and lets ReadSeqEXT build the records; predictAll then takes them through gap removal,
// profiling, combination and decision. Records belong to the call, and a PrdFatal thrown in any
// phase ends it by releasing every block. MaxNameLength outlives a call and is only ever raised by
// raiseNameLength.
int MaxNameLength = 0;

void raiseNameLength(const char* name) {
  int n = name ? static_cast<int>(std::strlen(name)) : 0;
  if (n > MaxNameLength) MaxNameLength = n;
}

PrdSequence* Init1Seq(const char* name) {
  PrdSequence* s = static_cast<PrdSequence*>(ckalloc(sizeof(PrdSequence)));
  // Zeroing makes every pointer null, which Init2Seq counts on when it frees gapped and
  // fragmentStates.
  std::memset(s, 0, sizeof *s);
  s->name = prdStrdup(name ? name : "", -1);
  s->description = prdStrdup("", 0);
  s->chain = '$';
  s->homologues = static_cast<char**>(ckalloc(sizeof(char*) * PRD_MAX_HOMOLOGUES));
  for (int i = 0; i < PRD_MAX_HOMOLOGUES; i++) s->homologues[i] = nullptr;
  s->percentCorrect = -1.0f;
  s->kept = 1;
  return s;
}

namespace {

template <typename T>
T* cleared(int n) {
  size_t count = static_cast<size_t>(n > 0 ? n : 0);
  // An empty sequence still gets a block of one element, so ckalloc is never asked for zero bytes.
  T* p = static_cast<T*>(ckalloc(sizeof(T) * (count ? count : 1)));
  for (size_t i = 0; i < count; i++) p[i] = T();
  return p;
}

}  // namespace

// Needs residues and length in place, and runs once per record: predicted, support, rel and
// profile are assigned without freeing an earlier block. The arrays stay large enough after
// NoDash, which can only shorten the length.
void Init2Seq(PrdSequence* s) {
  int n = s->length > 0 ? s->length : 0;
  s->predicted = cleared<char>(n + 1);
  prdFree(s->gapped);
  s->gapped = s->residues ? prdStrdup(s->residues, n) : prdStrdup("", 0);
  prdFree(s->fragmentStates);
  s->fragmentStates = cleared<char>(n + 1);
  s->support = cleared<int32_t>(n);
  for (float*& r : s->rel) r = cleared<float>(n);
  for (float*& p : s->profile) p = cleared<float>(n);
  s->kept = 1;
  s->selected = 0;
}

int ReadSeqEXT(char** texts, S_VASE** names, const int* lengths, int n, int query, PrdSequence** table) {
  int count = 0;
  for (int i = 0; i < n && count < PRD_MAX_SEQUENCES; i++) {
    PrdSequence* s = Init1Seq(names && names[i] ? names[i]->name : "");
    table[count++] = s;
    // A missing text or a length of 0 or less gives an empty record instead of being skipped, so
    // record i still matches the caller's outs[i].
    int L = lengths && lengths[i] > 0 && texts && texts[i] ? lengths[i] : 0;
    s->residues = static_cast<char*>(ckalloc(static_cast<size_t>(L) + 1));
    for (int k = 0; k < L; k++) s->residues[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(texts[i][k])));
    s->residues[L] = 0;
    s->length = L;
    s->kind = PRD_GIVEN;
    Init2Seq(s);
    // Has to follow Init2Seq, which clears the flag. A query of -1 selects every sequence.
    s->selected = i == query || query == -1;
  }
  for (int i = 0; i < count; i++) raiseNameLength(table[i]->name);
  return count;
}

// Reads the Hml flags as they stand at the call, so predictAll runs it straight after the
// sequence's own PredictSS, before Multiple profiles other segments. Names beyond
// PRD_MAX_HOMOLOGUES are dropped.
void StoreHomol(PrdSequence* s, const PrdTrain* train) {
  for (int k = 0; k < train->nStr && k < PRD_MAX_ENTRIES; k++)
    if (Hml[k] && s->nHomologues < PRD_MAX_HOMOLOGUES)
      s->homologues[s->nHomologues++] = prdStrdup(train->NmDb[k] ? train->NmDb[k] : "", -1);
}

void PrintRel(const PrdSequence* s, const PrdOptions* cmd) {
  if (s->nHomologues < 1) return;
  FILE* f = prdReportStream(cmd);
  std::fprintf(f, " Info>  Identical 7-residue fragments found in:\n");
  for (int i = 0; i < s->nHomologues; i++) std::fprintf(f, " Info>  %s\n", s->homologues[i]);
  std::fflush(f);
}

// Maps 'h' to 'H', 'e' to 'E' and 'c' to '_'.
char C2_(char state) {
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(state)));
  return c == 'C' ? '_' : c;
}

// Row 0 of s->rel goes to rel and rows 1 to 3 to first, second and third. A null array is skipped,
// and states gets no terminator.
void OutputEXT(const PrdSequence* s, char* states, float* first, float* second, float* third, float* rel) {
  for (int i = 0; i < s->length; i++) {
    if (states) states[i] = C2_(s->predicted[i]);
    if (rel) rel[i] = s->rel[0][i];
    if (first) first[i] = s->rel[1][i];
    if (second) second[i] = s->rel[2][i];
    if (third) third[i] = s->rel[3][i];
  }
}

namespace {

// Steps 4 to 7 of a call whose training file is read; 0 when a sequence
// holds a letter the profiles cannot take.
int predictAll(PrdCall* call, char** outs, float** first, float** second, float** third, float** rel) {
  PrdOptions* cmd = call->cmd;
  NoDash(call->seqs, call->nseq);
  for (int i = 0; i < call->nseq; i++) {
    PrdSequence* s = call->seqs[i];
    if (!s->selected) continue;
    // All selected sequences are profiled before Multiple, because Project profiles only
    // unselected homologues and Combine reads the rows of both.
    if (!PredictSS(s, 0, s->length, s->name, call)) return 0;
    StoreHomol(s, call->train);
  }
  // Combines in place and in index order, so a later query reads the already combined rows of an
  // earlier selected sequence.
  Multiple(call);
  for (int i = 0; i < call->nseq; i++) {
    PrdSequence* s = call->seqs[i];
    if (!s->selected) continue;
    Decide(s, cmd, call->train);
    if (cmd->verbose) PrintRel(s, cmd);
    ProbAndRel(s, call->train);
    OutputEXT(s, outs[i], first[i], second[i], third[i], rel[i]);
  }
  return 1;
}

}  // namespace

int PredatorEXT(char** texts, S_VASE** names, char** outs, float** first, float** second, float** third,
                float** rel, int* lengths, int n, int query, int verbose) {
  if (n > PRD_MAX_SEQUENCES) {
    wrer("The predictor takes at most %d sequences, not %d\n", PRD_MAX_SEQUENCES, n);
    return 0;
  }
  PrdCall call;
  int ok = 0;
  try {
    MainAlloc(&call);
    DefaultCmd(call.cmd, verbose);
    // The mode is known before the read: the reliability reader keeps the
    // RS lines for one sequence and the RM lines otherwise.
    call.cmd->singleSeq = n == 1;
    if (ReadTrainData(&call)) {
      call.nseq = ReadSeqEXT(texts, names, lengths, n, query, call.seqs);
      ok = predictAll(&call, outs, first, second, third, rel);
    }
    // Also reached when the training data could not be read or predictAll returned 0; only a
    // PrdFatal bypasses it.
    MainDealloc(&call);
  } catch (const PrdFatal&) {
    // The message is out; every block of the call goes at once.
    prdReleaseAll();
    ok = 0;
  }
  prdReportClose();
  return ok;
}
