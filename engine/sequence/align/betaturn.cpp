// The beta-turn propensity profile: per residue the best mean of the
// position propensities of a four-residue turn window over it.
#include "engine/sequence/align/betaturn.h"

#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/util/vkalloc.h"

namespace betaturn {

const char kLetters[] = "ARNDCQEGHILKMFPSTWYVXZB";

// Propensities at turn positions 1 to 4, in the order of kLetters' first 20.
const double kTurn[20][4] = {
    {0.81, 0.96, 0.66, 0.89}, {0.69, 0.93, 0.75, 0.93}, {1.54, 1.02, 2.14, 1.06}, {1.56, 1.24, 1.86, 0.99},
    {1.42, 0.73, 0.98, 1.20}, {0.89, 0.94, 0.93, 1.01}, {0.87, 1.35, 0.92, 0.89}, {1.09, 1.04, 2.14, 1.64},
    {1.25, 0.95, 1.16, 0.93}, {0.66, 0.61, 0.42, 0.68}, {0.73, 0.67, 0.47, 0.78}, {0.80, 1.22, 0.94, 1.10},
    {0.70, 0.48, 0.41, 0.68}, {0.98, 0.66, 0.96, 0.95}, {1.48, 2.45, 0.63, 0.96}, {1.29, 1.23, 1.06, 1.03},
    {1.08, 0.79, 0.94, 1.20}, {0.62, 0.65, 0.76, 0.79}, {1.04, 0.75, 0.83, 1.07}, {0.72, 0.70, 0.54, 0.84},
};

// The table row of a residue letter: X as G, Z as Q, B as N; -1 outside.
int rowOf(char c) {
  const char* p = c ? std::strchr(kLetters, c) : nullptr;
  if (!p) return -1;
  switch (*p) {
    case 'X': return 7;
    case 'Z': return 5;
    case 'B': return 2;
    default: return static_cast<int>(p - kLetters);
  }
}

}  // namespace betaturn

int betaTurn(const char* residues, int length, double* out) {
  if (length <= 0) return 1;
  int* row = NNEW(int, length);
  if (!row) return 0;
  for (int i = 0; i < length; i++) {
    out[i] = 0;
    row[i] = betaturn::rowOf(residues[i]);
    if (row[i] < 0) {
      std::free(row);
      return wrer("[2558] Unknown AA character %c in position %d", residues[i], i + 1);
    }
  }
  for (int j = 0; j + 4 <= length; j++) {
    double p = (betaturn::kTurn[row[j]][0] + betaturn::kTurn[row[j + 1]][1] + betaturn::kTurn[row[j + 2]][2] +
                betaturn::kTurn[row[j + 3]][3]) / 4;
    for (int k = j; k < j + 4; k++)
      if (p > out[k]) out[k] = p;
  }
  std::free(row);
  return 1;
}
