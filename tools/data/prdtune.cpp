// The tuning tool of the predictor's training file (run by
// tools/data/gen_predictor.py): profiles chains of known states with
// candidate training files through the predictor's own routines, then
// searches the single-sequence decision thresholds and bins the
// reliability table.
//
//   prdtune TRAIN CHAINS [TRAIN CHAINS ...]
//     each CHAINS file is profiled with the TRAIN before it (a file whose
//     database and pair counts leave those chains out); writes the two
//     threshold lines and the RS and RM lines of the shipped file.
//   prdtune --check TRAIN CHAINS
//     the agreement of each chain with the file's own thresholds.
//
// A CHAINS file has one chain a line: name, residues, states (H, E, C) and
// optionally the chain's weight in the mean agreement (default 1).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prddecide.h"
#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdprofile.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"

namespace prdtune {

struct Chain {
  std::string name, residues, states;
  double weight = 1;           // share in the mean agreement
  PrdSequence* seq = nullptr;  // profiled record, or null after a failure
};

// Profile rows in the order of the threshold indices 7 ... 13 and of the
// reliability ranges.
const int kRowOfThreshold[7] = {PRD_ANTIPARALLEL, PRD_PARALLEL, PRD_HELIX, PRD_TURN,
                                PRD_NN_HELIX, PRD_NN_STRAND, PRD_NN_COIL};
const float kNever = 1e6f;
const int kQuantiles = 120;  // candidate values of a threshold
const int kStarts = 40;     // starts of the threshold search

bool readChains(const char* path, std::vector<Chain>* out) {
  std::ifstream in(path);
  if (!in) return std::fprintf(stderr, "prdtune: cannot open %s\n", path), false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Chain c;
    if (!(s >> c.name >> c.residues >> c.states)) continue;
    if (!(s >> c.weight) || c.weight <= 0) c.weight = 1;
    if (c.residues.size() != c.states.size()) return std::fprintf(stderr, "prdtune: %s: lengths differ\n", path), false;
    out->push_back(c);
  }
  return true;
}

// A call with the training file read; false after the reader's messages.
bool openCall(PrdCall* call, const char* train) {
  MainAlloc(call);
  DefaultCmd(call->cmd, 0);
  call->cmd->singleSeq = 1;
  std::snprintf(call->cmd->trainPath, PRD_PATH, "%s", train);
  if (ReadTrainData(call)) return true;
  MainDealloc(call);
  return false;
}

// The profiles of every chain with the call's tables; a chain whose letters
// are refused keeps no record.
void profile(const PrdCall* call, std::vector<Chain>* chains) {
  for (Chain& c : *chains) {
    PrdSequence* s = Init1Seq(c.name.c_str());
    s->length = static_cast<int32_t>(c.residues.size());
    s->residues = prdStrdup(c.residues.c_str(), s->length);
    s->kind = PRD_GIVEN;
    Init2Seq(s);
    s->selected = 1;
    if (PredictSS(s, 0, s->length, c.name.c_str(), call)) {
      c.seq = s;
    } else {
      FreeSeq(s);
      std::fprintf(stderr, "prdtune: %s not profiled\n", c.name.c_str());
    }
  }
}

// Weighted mean over chains of the fraction of residues whose decided
// state is the known one.
double agreement(std::vector<Chain>& chains, const PrdOptions* cmd, const PrdTrain* train, bool print = false) {
  double sum = 0, n = 0;
  for (Chain& c : chains) {
    if (!c.seq) continue;
    Decide(c.seq, cmd, train);
    int same = 0;
    for (int i = 0; i < c.seq->length; i++) same += std::toupper(c.seq->predicted[i]) == c.states[static_cast<size_t>(i)];
    const double q = static_cast<double>(same) / c.seq->length;
    if (print) std::printf("%s %d %.4f %.*s\n", c.name.c_str(), c.seq->length, q, c.seq->length, c.seq->predicted);
    sum += c.weight * q;
    n += c.weight;
  }
  return n ? sum / n : 0;
}

// Candidate values of one threshold: quantiles of its profile row over
// every residue, and a value no profile reaches.
std::vector<float> candidates(const std::vector<Chain>& chains, int row) {
  std::vector<float> values;
  for (const Chain& c : chains)
    if (c.seq) values.insert(values.end(), c.seq->profile[row], c.seq->profile[row] + c.seq->length);
  std::sort(values.begin(), values.end());
  std::vector<float> out;
  for (int q = 0; q < kQuantiles && !values.empty(); q++)
    out.push_back(values[values.size() * static_cast<size_t>(q) / kQuantiles]);
  out.push_back(kNever);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Coordinate search over the seven single-sequence thresholds (7 ... 13),
// from the start values, until a round changes nothing.
double search(std::vector<Chain>& chains, const PrdOptions* cmd, PrdTrain* train, float* t) {
  std::vector<std::vector<float>> grid;
  for (int k = 0; k < 7; k++) grid.push_back(candidates(chains, kRowOfThreshold[k]));
  for (int k = 0; k < 7; k++) train->ThresholdsS[7 + k] = t[k];
  double best = agreement(chains, cmd, train);
  for (int round = 0; round < 8; round++) {
    bool changed = false;
    for (int k = 0; k < 7; k++) {
      float keep = train->ThresholdsS[7 + k];
      for (float v : grid[static_cast<size_t>(k)]) {
        train->ThresholdsS[7 + k] = v;
        double q = agreement(chains, cmd, train);
        if (q > best + 1e-9) best = q, keep = v, changed = true;
      }
      train->ThresholdsS[7 + k] = keep;
    }
    if (!changed) break;
  }
  for (int k = 0; k < 7; k++) t[k] = train->ThresholdsS[7 + k];
  return best;
}

// Bin edges of a row: the tertiles of its values.
std::vector<float> edges(const std::vector<Chain>& chains, int row) {
  std::vector<float> values;
  for (const Chain& c : chains)
    if (c.seq) values.insert(values.end(), c.seq->profile[row], c.seq->profile[row] + c.seq->length);
  std::sort(values.begin(), values.end());
  if (values.empty()) return {-kNever, kNever};
  return {-kNever, values[values.size() / 3], values[values.size() * 2 / 3], kNever};
}

// The reliability entries: tertile bins of the helix profile and of the
// three nearest-neighbour profiles (81 entries). Values: the smoothed
// fraction of residues decided right, then of helix, strand and coil
// residues, in the bin (residues weighted as their chains). Adjacent bins share their edge; the first entry
// holding a value wins, as the lookup reads them in order.
std::vector<std::vector<float>> reliability(std::vector<Chain>& chains, const PrdOptions* cmd, const PrdTrain* train) {
  const int rows[4] = {PRD_HELIX, PRD_NN_HELIX, PRD_NN_STRAND, PRD_NN_COIL};
  std::vector<float> e[4];
  for (int d = 0; d < 4; d++) e[d] = edges(chains, rows[d]);
  const int bins = 81;
  std::vector<double> right(bins), count(bins), state[3];
  for (auto& s : state) s.assign(bins, 0);
  double allRight = 0, all = 0, allState[3] = {};
  for (Chain& c : chains) {
    if (!c.seq) continue;
    Decide(c.seq, cmd, train);
    for (int i = 0; i < c.seq->length; i++) {
      int bin = 0;
      for (int d = 0; d < 4; d++) {
        float v = c.seq->profile[rows[d]][i];
        int b = 0;
        while (b < 2 && v > e[d][static_cast<size_t>(b + 1)]) b++;
        bin = bin * 3 + b;
      }
      const char known = c.states[static_cast<size_t>(i)];
      const bool ok = std::toupper(c.seq->predicted[i]) == known;
      const int k = known == 'H' ? 0 : known == 'E' ? 1 : 2;
      const double w = c.weight;
      right[static_cast<size_t>(bin)] += ok * w, count[static_cast<size_t>(bin)] += w;
      state[k][static_cast<size_t>(bin)] += w;
      allRight += ok * w, all += w, allState[k] += w;
    }
  }
  std::vector<std::vector<float>> out;
  const double prior = 4;  // residues of the overall fractions added to each bin
  for (int bin = 0; bin < bins; bin++) {
    const size_t b = static_cast<size_t>(bin);
    std::vector<float> entry;
    const double n = count[b] + prior;
    entry.push_back(static_cast<float>((right[b] + prior * allRight / all) / n));
    for (int k = 0; k < 3; k++) entry.push_back(static_cast<float>((state[k][b] + prior * allState[k] / all) / n));
    int digits[4] = {bin / 27, bin / 9 % 3, bin / 3 % 3, bin % 3};
    // Range order: antiparallel, parallel, helix, turn, helix, strand and
    // coil neighbours.
    auto range = [&](int d) {
      entry.push_back(e[d][static_cast<size_t>(digits[d])]);
      entry.push_back(e[d][static_cast<size_t>(digits[d] + 1)]);
    };
    entry.push_back(-kNever), entry.push_back(kNever);
    entry.push_back(-kNever), entry.push_back(kNever);
    range(0);
    entry.push_back(-kNever), entry.push_back(kNever);
    range(1), range(2), range(3);
    out.push_back(entry);
  }
  return out;
}

void releaseChains(std::vector<Chain>& chains) {
  for (Chain& c : chains) FreeSeq(c.seq), c.seq = nullptr;
}

int check(const char* train, const char* chainsPath) {
  std::vector<Chain> chains;
  if (!readChains(chainsPath, &chains)) return 1;
  PrdCall call;
  if (!openCall(&call, train)) return 1;
  profile(&call, &chains);
  std::printf("mean %.4f\n", agreement(chains, call.cmd, call.train, true));
  releaseChains(chains);
  MainDealloc(&call);
  return 0;
}

int tune(int n, char** args) {
  std::vector<Chain> chains;
  for (int f = 0; f + 1 < n; f += 2) {
    std::vector<Chain> fold;
    if (!readChains(args[f + 1], &fold)) return 1;
    PrdCall call;
    if (!openCall(&call, args[f])) return 1;
    profile(&call, &fold);
    MainDealloc(&call);
    chains.insert(chains.end(), fold.begin(), fold.end());
  }
  PrdCall call;
  MainAlloc(&call);
  DefaultCmd(call.cmd, 0);
  call.cmd->singleSeq = 1;
  float best[7], t[7];
  double q = -1;
  // Starts: every rule off, every rule at its row's median, then rules at
  // quantiles of a fixed pseudo-random sequence.
  unsigned state = 12345;
  for (int start = 0; start < kStarts; start++) {
    for (int k = 0; k < 7; k++) {
      std::vector<float> c = candidates(chains, kRowOfThreshold[k]);
      state = state * 1103515245u + 12345u;
      t[k] = start == 0 ? kNever : start == 1 ? c[c.size() / 2] : c[(state >> 16) % c.size()];
    }
    double got = search(chains, call.cmd, call.train, t);
    std::fprintf(stderr, "prdtune: start %d: mean agreement %.4f over %zu chains\n", start, got, chains.size());
    if (got > q) q = got, std::copy(t, t + 7, best);
  }
  for (int k = 0; k < 7; k++) call.train->ThresholdsS[7 + k] = best[k];
  std::printf("# thresholds with homologues, then for a single sequence (both halves alike)\n");
  for (int line = 0; line < 2; line++)
    for (int h = 0; h < 2; h++)
      for (int k = 0; k < 7; k++) std::printf("%.6g%s", best[k], h == 1 && k == 6 ? "\n" : " ");
  std::printf("# reliability: reliability, helix, strand, coil fractions, then the seven profile ranges\n");
  for (const auto& entry : reliability(chains, call.cmd, call.train))
    for (const char* mark : {"RS", "RM"}) {
      std::printf("%s", mark);
      for (float v : entry) std::printf(" %.6g", v);
      std::printf("\n");
    }
  releaseChains(chains);
  MainDealloc(&call);
  return 0;
}

}  // namespace prdtune

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "--check") == 0 ? argc != 4 : (argc - 1) % 2 != 0)) {
    std::fprintf(stderr, "usage: prdtune TRAIN CHAINS [TRAIN CHAINS ...] | prdtune --check TRAIN CHAINS\n");
    return 2;
  }
  char home[] = "/tmp/prdtune_XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  if (!createShell() || !vkit()) return 1;
  sh->fpou = stderr;  // the predictor's messages, away from the results
  int rc = 1;
  try {
    rc = std::strcmp(argv[1], "--check") == 0 ? prdtune::check(argv[2], argv[3]) : prdtune::tune(argc - 1, argv + 1);
  } catch (const PrdFatal&) {
    prdReleaseAll();
  }
  sh->fpou = nullptr;
  deleteShell();
  rmdir(home);
  return rc;
}
