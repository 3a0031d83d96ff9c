// The pmf form of the set command: the command's words collected, and a
// table of repulsive diagonal profiles made in place of a read one.
#include "engine/objects/commands/pmfset.h"

#include <cmath>
#include <cstdlib>

#include "engine/forcefield/energy/pmf.h"
#include "engine/io/write/showparams.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace pmfset {

const char kSyntax[] =
    " Syntax: set pmf <I_vekTypes> [energy=<r_eDepth>(-10.)] [margin=(8.)] [function=(2)] [delete] # only "
    "diagonal i-i. Opt: delete to delete vw for I_types\n";

int wrongArguments() { return wrer("[2570] wrong arguments of  %s  command", "set"); }

// The zeroed table of t x t rows of points floats behind their t x t
// pointers, in one allocation as the reader makes it (freePmf frees it).
float** newTable(int t, int points) {
  const long long cells = static_cast<long long>(t) * t;
  // Both factors are limited before they are multiplied, and the total is tested afterwards. With
  // 8-byte pointers, t = 3 and 24 points need 72 bytes of pointers and 864 of samples, 936 in all.
  if (cells > PMF_MAX_BYTES / 8 || points > PMF_MAX_BYTES / 4) return wrongArguments(), nullptr;
  const long long bytes = cells * static_cast<long long>(sizeof(float*)) +
                          cells * points * static_cast<long long>(sizeof(float));
  if (bytes > PMF_MAX_BYTES) return wrongArguments(), nullptr;
  char* block = NNEW0(char, bytes);
  if (!block) return nullptr;
  float** rows = reinterpret_cast<float**>(block);
  float* values = reinterpret_cast<float*>(block + cells * static_cast<long long>(sizeof(float*)));
  for (long long k = 0; k < cells; k++) rows[k] = values + k * points;
  return rows;
}

}  // namespace pmfset

int set_pmf(const int* codes, int n, int points, int function, unsigned long long flags, double d0,
            double margin, double energy) {
  using namespace pmfset;
  // Asking for help and giving no codes both print the syntax and count as success; the present
  // table is untouched.
  if ((flags & PMF_HELP) || !codes || n <= 0) return wrou("%s", kSyntax), 1;
  if (!(flags & PMF_REPLACE)) return wrer(" not ready yet\n");
  // A profile needs two samples and a range; every code must have a record.
  if (points < 2 || !(margin > d0) || !sh->atomCodes) return wrongArguments();
  for (int i = 0; i < n; i++)
    if (codes[i] < 0 || codes[i] >= VK_ATOM_CODES) return wrongArguments();
  // Type 0 is kept for the atom codes that are not listed, so the given ones are numbered from 1
  // to n.
  const int t = n + 1;
  float** rows = newTable(t, points);
  if (!rows) return 0;
  // The old table goes only after the arguments are checked and the new one is allocated, so a
  // failure leaves the old one in use.
  freePmf();
  // Types of the former table are cleared first, since they could index beyond the new one.
  for (int k = 0; k < VK_ATOM_CODES; k++) sh->atomCodes[k].pmfType = 0;
  sh->pmf = rows;
  sh->npmfty = t;
  // npmfpt counts intervals, not samples; readers add 1. With d0 = 0, a margin of 8 and 24 points,
  // the step is 8/23 and the last sample lies on the margin.
  sh->npmfpt = points - 1;
  sh->pmfd0 = d0;
  sh->pmfdd = (margin - d0) / (points - 1);
  for (int i = 1; i <= n; i++) {
    S_ATCD& code = sh->atomCodes[codes[i - 1]];
    // A code listed twice ends with its later number.
    code.pmfType = static_cast<int16_t>(i);
    if (flags & PMF_DELETE) code.vdwType = 0;
    // Only the rows of a type with itself are filled; the others keep the zeros of the allocation,
    // so unlike types do not interact.
    float* row = rows[i + static_cast<long long>(t) * i];
    // The profile falls from energy at d0 to 0 at the margin when function is positive: for energy
    // -10, function 2 and 5 points, the samples are -10, -5.625, -2.5, -0.625 and 0.
    for (int j = 0; j < points; j++)
      row[j] = static_cast<float>(energy * std::pow(static_cast<double>(points - j - 1) / (points - 1), function));
  }
  if (settingOn("l_bug")) shPmf(0);
  if (settingOn("l_info"))
    wrou(" Info> %d pmf types (%d ..) set to max energy=%.1f and margin= %.1f ,function=%d (x^..) . %s\n", n,
         codes[0], energy, margin, function, flags & PMF_DELETE ? "Vw for the specified types deleted" : "");
  return 1;
}

int vkSetPmf() {
  S_VAIIAY* codes = gecmiiay();
  const int function = geopii1(cm_function, 2);
  // The default number of points depends on the function read just before: 4 for 1, 24 for 2, 36
  // for 3, and 30 for 0 or less.
  const int points = geopii1(cm_number, function <= 0 ? 30 : function == 1 ? 4 : 12 * function);
  unsigned long long flags = 0;
  if (!gecmop(cm_append)) flags |= PMF_REPLACE;
  if (gecmop(cm_help)) flags |= PMF_HELP;
  if (gecmop(cm_delete)) flags |= PMF_DELETE;
  const double margin = geopdb1(cm_margin, 8.0);
  const double energy = geopdb1(cm_energy, -10.0);
  // A missing code array is passed as null with size 0, which makes set_pmf print the syntax.
  return set_pmf(codes ? codes->pt : nullptr, codes ? codes->size : 0, points, function, flags, 0.0, margin,
                 energy);
}
