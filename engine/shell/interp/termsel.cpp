// Switching force-field energy terms on from a text of term codes and group
// words ("mmff", "map", ...), and the text of the terms that are on.
#include "engine/shell/interp/termsel.h"

#include <cstring>
#include <initializer_list>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/interp/vkwords.h"

namespace {

// Bounds every loop over sh->terms in this file, so the totals are never switched or listed.
enum { N_ENERGY_TERMS = 26 };  // the entries after them are totals
// Values are positions in sh->terms and must follow its order: T_BS is 7, T_SS jumps to 9, and
// T_GH to T_GP run from 13 to 18.
enum { T_VW = 0, T_14, T_HB, T_EL, T_TO, T_AF, T_BB, T_BS, T_SS = 9, T_GH = 13, T_GC, T_GB,
       T_GE, T_GS, T_GP };

const char kSeparators[] = " []{}:()=&^|+-*/<>,!~";

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The word is not terminated, so the lengths must agree first: "ecep" does not match "ecepp".
bool same(const char* word, size_t n, const char* text) {
  return std::strlen(text) == n && std::strncmp(word, text, n) == 0;
}

bool isMap(const char* name) { return fnimna(name, nullptr) == WD_MAP; }

void switchOn(int term) { sh->terms[term].active = 1; }

// Effects add up and nothing is switched off here. "mmff" sets positions 0 to 4 and 9 as a basic
// group, then 5 to 7 below; an unknown word changes nothing and gives no message.
void applyWord(const char* word, size_t n) {
  for (int i = 0; i < N_ENERGY_TERMS; i++)
    if (same(word, n, sh->terms[i].code)) switchOn(i);
  static const char* const kBasicGroups[] = {"ey", "ecepp", "ecep", "mmff", "energy"};
  for (const char* g : kBasicGroups)
    if (same(word, n, g)) {
      for (int t : {T_VW, T_14, T_HB, T_EL, T_TO, T_SS}) switchOn(t);
      break;
    }
  // A grid term goes on only if its map variable exists; for T_GP one of five maps is enough.
  if (same(word, n, "map") || same(word, n, "mp")) {
    static const struct { int term; const char* map; } kGrids[] = {
        {T_GH, "m_gh"}, {T_GC, "m_gc"}, {T_GB, "m_gb"}, {T_GE, "m_ge"}, {T_GS, "m_gs"},
        {T_GP, "m_g1"}, {T_GP, "m_g2"}, {T_GP, "m_g3"}, {T_GP, "m_g4"}, {T_GP, "m_g5"}};
    for (const auto& g : kGrids)
      if (isMap(g.map)) switchOn(g.term);
  }
  if (same(word, n, "mmff"))
    for (int t : {T_BS, T_BB, T_AF}) switchOn(t);
}

}  // namespace

// The reset comes before the null check, so a null text with TERMS_RESET leaves every term off.
int setEnergyTerms(const char* text, int flags) {
  if (flags & TERMS_RESET)
    for (int i = 0; i < N_ENERGY_TERMS; i++) sh->terms[i].active = 0;
  if (!text) return 1;
  const char* p = text;
  while (*p) {
    while (*p && !isAlnum(*p)) p++;
    if (!*p) break;
    // At least 1, because p stands on a letter or digit and no separator is one; the loop
    // therefore always advances.
    size_t n = std::strcspn(p, kSeparators);
    applyWord(p, n);
    p += n;
    if (*p) p++;
  }
  return 1;
}

char* s_energyTerms(int) {
  static char buffer[81];
  size_t used = 0;
  buffer[0] = 0;
  for (int i = 0; i < N_ENERGY_TERMS; i++) {
    if (!sh->terms[i].active) continue;
    size_t n = std::strlen(sh->terms[i].code);
    // 26 two-letter codes with 25 commas fill 77 bytes: the check is a guard.
    if (used + (used ? 1 : 0) + n >= sizeof buffer) break;
    if (used) buffer[used++] = ',';
    std::memcpy(buffer + used, sh->terms[i].code, n);
    used += n;
    buffer[used] = 0;
  }
  return buffer;
}
