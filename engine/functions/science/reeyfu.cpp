// Reference residue energies per residue type (the table behind the base
// and simple forms of Energy).
#include "engine/functions/science/reeyfu.h"

#include <cstring>

namespace reeyfu_table {

struct S_REEY {
  char name[4];
  double spread, mean;
};

// In the order the names are compared.
const S_REEY kTypes[] = {
    {"ala", 1.88, -5.80},  {"cys", 1.93, -7.84},  {"asp", 3.35, -14.29}, {"glu", 3.49, -16.69},
    {"phe", 2.28, -13.20}, {"gly", 1.49, -4.17},  {"his", 1.82, -14.81}, {"ile", 2.42, -6.68},
    {"lys", 4.07, -17.68}, {"leu", 2.31, -8.05},  {"met", 1.82, -10.13}, {"asn", 2.10, -14.42},
    {"pro", 2.18, -5.30},  {"gln", 2.30, -15.19}, {"arg", 4.71, -25.78}, {"ser", 1.84, -8.17},
    {"thr", 1.95, -9.02},  {"val", 2.41, -6.88},  {"trp", 2.37, -18.13}, {"xxx", 2.93, 1.68},
    {"tyr", 2.37, -14.58},
};

}  // namespace reeyfu_table

double reeyfu(const char* name, int which) {
  for (const auto& t : reeyfu_table::kTypes)
    if (name && std::strncmp(name, t.name, 3) == 0) return which ? t.mean : t.spread;
  return which ? 0 : 10;
}
