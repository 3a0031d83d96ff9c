// The set term form and the term row of the delete command: active flags
// of the energy terms switched by their two-letter codes, the data that dc
// and xr need checked, and the active set stored in s_out and told.
#include "engine/shell/vars/setterm.h"

#include <cstring>  // for strcspn, strlen, strncmp
#include <string>

#include "engine/forcefield/energy/energy.h"  // TM_DC, TM_XR
#include "engine/objects/commands/settable.h"    // currentFactorTable
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/termsel.h"    // s_energyTerms
#include "engine/shell/interp/varcounts.h"  // append2sout
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace setterm {

enum { N_ENERGY_TERMS = 26 };  // the rows after them are the totals

// A map's stored block: a 1024-byte header, then the grid values.
enum { MAP_HEADER_FLOATS = 256 };

const char kSeparators[] = " []{}:()=&^|+-*/<>,!~";

const char kSyntax[] =
    " Syntax:\n set term [only] \"xx,yy,zz,..\"\n  e.g. set terms \"gc\" # adds \"gc\" term\n"
    "  terms \"gc,ge,gh,gb,..dc,gp\" require m_gc,m_ge.. maps\n";

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void switchAll(unsigned char on) {
  for (int i = 0; i < N_ENERGY_TERMS; i++) sh->terms[i].active = on;
}

// The energy term whose code is the n characters at word; -1 for none.
int termOf(const char* word, size_t n) {
  for (int i = 0; i < N_ENERGY_TERMS; i++) {
    const char* code = sh->terms[i].code;
    if (std::strlen(code) == n && std::strncmp(word, code, n) == 0) return i;
  }
  return -1;
}

// Sets the flag of each code of text; the codes before an unknown one
// keep their new flag.
int switchCodes(const char* text, unsigned char on) {
  const char* p = text;
  while (*p) {
    while (*p && !isAlnum(*p)) p++;
    if (!*p) break;
    size_t n = std::strcspn(p, kSeparators);
    int term = termOf(p, n);
    if (term < 0)
      return wrer("[2603] unrecognized term \"%s\" in \"%s %s\" command", std::string(p, n).c_str(), "set", "term");
    sh->terms[term].active = on;
    p += n;
  }
  return 1;
}

// The next map word, taken, when it is a stored map variable: a map value
// made for this command (a function's result) goes with the command and
// cannot stay the current map.
S_VAMP* mapArgument() {
  S_CMWD* w = gecmar(WD_MAPCONST);
  if (!w) w = gecmar(WD_MAP);
  S_VAMP* m = w ? static_cast<S_VAMP*>(w->value) : nullptr;
  for (int i = 0; m && i < sh->nMaps; i++)
    if (m == &sh->vamp[i]) return m;
  return nullptr;
}

// dc correlates with the current map (a named map argument replaces it)
// through a float work array kept with the map, made here on first use.
int checkDensityTerm() {
  if (!sh->terms[TM_DC].active) return 1;
  if (S_VAMP* given = mapArgument()) sh->currentMap = given;
  S_VAMP* m = sh->currentMap;
  if (!m) {
    sh->terms[TM_DC].active = 0;
    wrer("[2604] No map (specified or current) for active \"dc\" term");
    return 1;
  }
  if (m->buffer1) return 1;
  // A block shorter than its header gives a negative count, which fails.
  long long n = m->bytes / 4 - MAP_HEADER_FLOATS;
  void* work = vkNNew(sizeof(float), n, "float", __FILE__, __LINE__);
  if (!work) return 0;
  m->buffer1 = work;
  return 1;
}

// xr needs the current structure-factor table (read factor, make factor or
// set factor choose it).
int checkXrayTerm() {
  if (!sh->terms[TM_XR].active || currentFactorTable()) return 1;
  sh->terms[TM_XR].active = 0;
  wrer("[2605] No struct.factors (specified or current) for active \"xr\" or \"rf\" terms");
  return 1;
}

int reportActive() {
  const char* list = s_energyTerms(0);
  if (!append2sout(nullptr)) return 0;
  if (*list && !append2sout(list)) return 0;
  if (settingOn("l_info")) {
    int n = 0;
    for (int i = 0; i < N_ENERGY_TERMS; i++) n += sh->terms[i].active ? 1 : 0;
    wrou(" Info> \"%s\" term%s currently active\n", list, n == 1 ? " is" : "s are");
  }
  return 1;
}

}  // namespace setterm

int vkSetTerm(int on, int only, const char* text) {
  const unsigned char flag = on ? 1 : 0;
  if (text) {
    if (on && only) setterm::switchAll(0);
    if (!setterm::switchCodes(text, flag)) return 0;
  } else if (on) {
    return wrer("terms not specified\n%s", setterm::kSyntax);
  } else {
    setterm::switchAll(0);
  }
  if (!setterm::checkDensityTerm()) return 0;
  setterm::checkXrayTerm();
  return setterm::reportActive();
}
