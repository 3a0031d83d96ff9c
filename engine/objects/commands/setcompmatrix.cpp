// The set comp_matrix form: elements of the residue comparison matrix for
// the letter pairs a two-symbol pattern matches, and its average trace.
#include "engine/objects/commands/settable.h"

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/wildcard.h"

namespace setcompmatrix {

// Symbols of a pattern, a bracket class counting as one; -1 for an
// unclosed class.
int symbols(const char* p) {
  int n = 0;
  for (; *p; p++, n++) {
    if (*p != '[') continue;
    // A ']' right after the opening (or after '!') belongs to the class.
    const char* q = p + 1;
    if (*q == '!') q++;
    if (*q == ']') q++;
    while (*q && *q != ']') q++;
    if (!*q) return -1;
    p = q;
  }
  return n;
}

bool matches(const char* pattern, char x, char y) {
  char text[3] = {x, y, 0};
  return pn_new_match(pattern, text) > 0;
}

bool scored(int letter) { return letter != 'B' - 'A' && letter != 'X' - 'A' && letter != 'Z' - 'A'; }

}  // namespace setcompmatrix

int vkSetaacmmt() {
  using setcompmatrix::matches;
  int add = gecmop(cm_add);
  const char* pattern = gecmst("??");
  if (setcompmatrix::symbols(pattern) != 2)
    return wrer("[2653] pattern '%s' has invalid length (must be 2 symbols, as in \"KR\" or \"[DE]?\")", pattern);
  S_CMWD* value = gecmnu();
  if (!value) return wrer("[2654] increment not defined");
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("residue comparison matrix is not loaded");
  float v = static_cast<float>(value->real);
  S_CMMT* m = sh->cmmt[0];
  int count = 0;
  for (int x = 0; x < 26; x++)
    for (int y = x; y < 26; y++) {
      if (!matches(pattern, static_cast<char>('A' + x), static_cast<char>('A' + y)) &&
          !matches(pattern, static_cast<char>('A' + y), static_cast<char>('A' + x)))
        continue;
      m->m[x][y] = m->m[y][x] = add ? m->m[x][y] + v : v;
      count++;
    }
  double trace = 0;
  for (int a = 0; a < 26; a++)
    if (setcompmatrix::scored(a)) trace += sh->fqaa[a] * m->m[a][a];
  if (trace == 0) {
    wrer("[2655] zero average trace in residue comparison matrix from file %s", sh->cmmtName);
    trace = 1.0;
  }
  sh->cmIdentity = trace;
  if (settingOn("l_info"))
    wrou(" Info> %d matrix elements %s\n", count, add ? "incremented" : "set to the new value");
  return 1;
}
