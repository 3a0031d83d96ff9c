// The default score statistics of the residue comparison matrices: for
// eight matrices, each calibrated at four gap-opening and two
// gap-extension penalties, the expected score of unrelated sequences and
// its spread as linear functions of the shorter length. Reading a
// comparison-matrix file replaces or adds rows after these.
#include <cstdio>
#include <cstring>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace cmstats {

// Holds the built-in calibration rows and copies them, on first request, into a table kept in the
// shell state. gapStatisticsTable expands each compact row into a full S_CMMTPA record, adding the
// identity and similarity coefficients that the rows have in common. Later calls return the same
// table, so changes made to its records in between survive.
struct S_DEFAULTROW {
  const char* name;
  double open, extend;
  // Each pair is an intercept and a slope. For blosum62 at 2.4 and 0.15 and a length of 100, the
  // mean is 1.889 + 100 * 0.004 = 2.289 and the spread 1.092 + 100 * 0.0011 = 1.202.
  double mean0, meanPerResidue, spread0, spreadPerResidue;  // c9 to c12
};

// The identity and similarity laws (c1 to c8) were calibrated for blosum62
// at 2.4 and 0.15; the other rows carry the same laws, so that identity and
// similarity thresholds stay finite for every matrix.
const double kIdentityLaws[8] = {32.37, -0.129, 16.44, -0.278, 25.21, -0.17, 40.13, -0.477};

// Eight rows per matrix, with the extension penalty changing fastest, make 64 in all. The copy
// loop runs over the whole array, so CM_MOST_GAP_RECORDS must be at least the number of rows here.
const S_DEFAULTROW kRows[] = {
    {"blosum45", 1.6, 0.1, 1.752, 0.049, 1.291, 0.0061},
    {"blosum45", 1.6, 0.15, 1.996, 0.037, 1.251, 0.0055},
    {"blosum45", 2.0, 0.1, 2.088, 0.027, 1.182, 0.0047},
    {"blosum45", 2.0, 0.15, 2.278, 0.018, 1.174, 0.0039},
    {"blosum45", 2.4, 0.1, 2.261, 0.014, 1.146, 0.0032},
    {"blosum45", 2.4, 0.15, 2.304, 0.009, 1.159, 0.0023},
    {"blosum45", 2.8, 0.1, 2.256, 0.008, 1.14, 0.002},
    {"blosum45", 2.8, 0.15, 2.244, 0.006, 1.149, 0.0014},
    {"blosum50", 1.6, 0.1, 1.991, 0.039, 1.295, 0.0056},
    {"blosum50", 1.6, 0.15, 2.24, 0.027, 1.261, 0.0048},
    {"blosum50", 2.0, 0.1, 2.272, 0.017, 1.205, 0.0038},
    {"blosum50", 2.0, 0.15, 2.361, 0.01, 1.214, 0.0026},
    {"blosum50", 2.4, 0.1, 2.267, 0.007, 1.193, 0.0019},
    {"blosum50", 2.4, 0.15, 2.245, 0.005, 1.205, 0.001},
    {"blosum50", 2.8, 0.1, 2.153, 0.004, 1.19, 0.0007},
    {"blosum50", 2.8, 0.15, 2.102, 0.003, 1.199, 0.0002},
    {"blosum62", 1.6, 0.1, 1.93, 0.031, 1.15, 0.0058},
    {"blosum62", 1.6, 0.15, 2.158, 0.02, 1.133, 0.0047},
    {"blosum62", 2.0, 0.1, 2.106, 0.012, 1.094, 0.0035},
    {"blosum62", 2.0, 0.15, 2.076, 0.007, 1.109, 0.0024},
    {"blosum62", 2.4, 0.1, 1.952, 0.005, 1.087, 0.0017},
    {"blosum62", 2.4, 0.15, 1.889, 0.004, 1.092, 0.0011},
    {"blosum62", 2.8, 0.1, 1.815, 0.004, 1.076, 0.0009},
    {"blosum62", 2.8, 0.15, 1.777, 0.003, 1.076, 0.0007},
    {"gonnet", 1.6, 0.1, 2.088, 0.11, 1.872, 0.0085},
    {"gonnet", 1.6, 0.15, 2.239, 0.096, 1.809, 0.0076},
    {"gonnet", 2.0, 0.1, 2.31, 0.08, 1.722, 0.0072},
    {"gonnet", 2.0, 0.15, 2.524, 0.067, 1.671, 0.0065},
    {"gonnet", 2.4, 0.1, 2.577, 0.057, 1.606, 0.0062},
    {"gonnet", 2.4, 0.15, 2.819, 0.046, 1.57, 0.0056},
    {"gonnet", 2.8, 0.1, 2.849, 0.039, 1.526, 0.0053},
    {"gonnet", 2.8, 0.15, 3.083, 0.031, 1.507, 0.0046},
    {"hssp", 1.6, 0.1, 1.563, 0.033, 1.09, 0.0068},
    {"hssp", 1.6, 0.15, 1.845, 0.021, 1.07, 0.0057},
    {"hssp", 2.0, 0.1, 1.838, 0.014, 1.028, 0.0044},
    {"hssp", 2.0, 0.15, 1.801, 0.01, 1.032, 0.0034},
    {"hssp", 2.4, 0.1, 1.698, 0.008, 1.005, 0.0028},
    {"hssp", 2.4, 0.15, 1.636, 0.007, 0.996, 0.0023},
    {"hssp", 2.8, 0.1, 1.572, 0.006, 0.979, 0.0021},
    {"hssp", 2.8, 0.15, 1.522, 0.006, 0.974, 0.0019},
    {"mclach", 1.6, 0.1, 0.816, 0.412, 1.006, 0.0073},
    {"mclach", 1.6, 0.15, 0.904, 0.409, 1.024, 0.0068},
    {"mclach", 2.0, 0.1, 1.014, 0.404, 1.02, 0.0068},
    {"mclach", 2.0, 0.15, 1.099, 0.402, 1.033, 0.0065},
    {"mclach", 2.4, 0.1, 1.197, 0.399, 1.03, 0.0065},
    {"mclach", 2.4, 0.15, 1.274, 0.397, 1.04, 0.0063},
    {"mclach", 2.8, 0.1, 1.358, 0.395, 1.037, 0.0064},
    {"mclach", 2.8, 0.15, 1.424, 0.394, 1.044, 0.0063},
    {"blosum50_p", 1.6, 0.1, 1.58, 0.3905, 0.8111, 0.0075},
    {"blosum50_p", 1.6, 0.15, 1.663, 0.3875, 0.8287, 0.0069},
    {"blosum50_p", 2.0, 0.1, 1.761, 0.3827, 0.8184, 0.007},
    {"blosum50_p", 2.0, 0.15, 1.843, 0.3805, 0.8325, 0.0066},
    {"blosum50_p", 2.4, 0.1, 1.934, 0.3773, 0.8248, 0.0067},
    {"blosum50_p", 2.4, 0.15, 2.008, 0.3756, 0.8362, 0.0064},
    {"blosum50_p", 2.8, 0.1, 2.089, 0.3734, 0.8303, 0.0065},
    {"blosum50_p", 2.8, 0.15, 2.153, 0.3722, 0.8393, 0.0064},
    {"gonnet_p", 1.6, 0.1, 1.641, 0.523, 0.7471, 0.0076},
    {"gonnet_p", 1.6, 0.15, 1.723, 0.5203, 0.7646, 0.0071},
    {"gonnet_p", 2.0, 0.1, 1.826, 0.5159, 0.7576, 0.0072},
    {"gonnet_p", 2.0, 0.15, 1.906, 0.5138, 0.7714, 0.0068},
    {"gonnet_p", 2.4, 0.1, 1.999, 0.5109, 0.7663, 0.0069},
    {"gonnet_p", 2.4, 0.15, 2.071, 0.5093, 0.7767, 0.0067},
    {"gonnet_p", 2.8, 0.1, 2.152, 0.5073, 0.7723, 0.0068},
    {"gonnet_p", 2.8, 0.15, 2.214, 0.5061, 0.7796, 0.0067},
};

}  // namespace cmstats

// Returns null only when the allocation fails; sh->cmmtpa then stays null and a later call tries
// again. The table belongs to sh, so callers must not free it.
S_CMMTPA* gapStatisticsTable() {
  using namespace cmstats;
  // An existing table is returned untouched: filling it again would undo rows that were replaced
  // or added since.
  if (sh->cmmtpa) return sh->cmmtpa;
  // The allocation covers the full capacity rather than just the default rows, which leaves zeroed
  // records behind them for additions.
  sh->cmmtpa = NNEW0(S_CMMTPA, CM_MOST_GAP_RECORDS);
  if (!sh->cmmtpa) return nullptr;
  int n = 0;
  for (const S_DEFAULTROW& r : kRows) {
    S_CMMTPA& p = sh->cmmtpa[n++];
    // A name longer than the field is cut but still terminated.
    std::snprintf(p.name, sizeof p.name, "%s", r.name);
    p.open = r.open;
    p.extend = r.extend;
    // This copies raw bytes into stat[0] to stat[7], so stat must hold doubles, as kIdentityLaws
    // does.
    std::memcpy(p.stat, kIdentityLaws, sizeof kIdentityLaws);
    // The index is one below the coefficient's number: c9 sits in stat[8] and c12 in stat[11].
    p.stat[8] = r.mean0;
    p.stat[9] = r.meanPerResidue;
    p.stat[10] = r.spread0;
    p.stat[11] = r.spreadPerResidue;
  }
  // Counts the filled records, not the capacity, and is set after the loop has completed them.
  sh->ncmmtpa = n;
  return sh->cmmtpa;
}
