// What the interpreter needs of the shell variables and expressions until
// that subsystem is built: itbiop, which fills the shell's table of binary
// operators. Bit n of biop[left][right] admits operator code n between a
// left operand of word type `left` and a right operand of type `right`.
#include "engine/shell/shellvars_services.h"

#include <cstring>  // for memset

#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"

namespace {

// Operator codes as masks.
unsigned int op(int code) { return 1u << code; }
const unsigned int LOGIC = op(13) | op(14) | op(15);            // | ^ &
const unsigned int CMP = op(17) | op(18) | op(19) | op(20) | op(21) | op(22);
const unsigned int EQNE = op(17) | op(22);                       // == !=
const unsigned int MATCH = op(23) | op(24);                      // ~ !~
const unsigned int APPEND = op(25);                              // //
const unsigned int PLUS = op(26), MINUS = op(27), MUL = op(28), DIV = op(29);
const unsigned int ARITH = PLUS | MINUS | MUL | DIV;

const int II = WD_INTCONST, DB = WD_REALCONST, ST = WD_STRCONST,
          IA = WD_IARRAYCONST, RA = WD_RARRAYCONST, SA = WD_SARRAYCONST,
          LO = WD_LOGCONST, MT = WD_MATRIXCONST, SE = WD_SEQCONST,
          AL = WD_ALIGNCONST, PF = WD_PROFCONST, MP = WD_MAPCONST,
          GR = WD_GROBCONST, TB = WD_TABLECONST, PR = WD_PREFCONST,
          AS = WD_ASELCONST, VS = WD_VSELCONST, PT = WD_PARRAYCONST;

// One row of the admission table: the left type, the right types (ended by
// -1) and the operators admitted for each of those pairs.
struct BiopRule {
  int left;
  int right[5];
  unsigned int ops;
};

const BiopRule kRules[] = {
    {II, {II, -1}, LOGIC | CMP | APPEND | ARITH},
    {II, {DB, -1}, CMP | APPEND | ARITH},
    {II, {IA, RA, -1}, ARITH},
    {II, {MT, MP, -1}, PLUS | MINUS | MUL},
    {II, {GR, -1}, MUL},
    {DB, {II, DB, -1}, CMP | APPEND | ARITH},
    {DB, {IA, RA, -1}, ARITH},
    {DB, {MT, MP, -1}, PLUS | MINUS | MUL},
    {DB, {GR, -1}, MUL},
    {ST, {II, DB, -1}, APPEND | PLUS},
    {ST, {ST, -1}, CMP | MATCH | APPEND | PLUS},
    {ST, {PT, -1}, PLUS},
    {IA, {II, DB, -1}, APPEND | ARITH},
    {RA, {II, DB, -1}, APPEND | ARITH},
    {IA, {IA, RA, -1}, CMP | APPEND | ARITH},
    {RA, {IA, RA, -1}, CMP | APPEND | ARITH},
    {IA, {MT, -1}, PLUS | MINUS | MUL},
    {RA, {MT, -1}, PLUS | MINUS | MUL},
    {IA, {GR, -1}, MUL},
    {RA, {GR, -1}, MUL},
    {SA, {II, DB, IA, RA, -1}, APPEND | PLUS},
    {SA, {ST, -1}, EQNE | MATCH | APPEND | PLUS},
    {SA, {SA, -1}, CMP | MATCH | APPEND | PLUS | MINUS},
    {LO, {LO, -1}, LOGIC | EQNE},
    {MT, {II, DB, -1}, ARITH},
    {MT, {IA, RA, -1}, PLUS | MINUS | MUL},
    {MT, {MT, -1}, CMP | APPEND | PLUS | MINUS | MUL},
    {SE, {ST, -1}, MATCH},
    {SE, {SE, -1}, CMP | APPEND},
    {AL, {AL, -1}, EQNE | APPEND},
    {PF, {PF, -1}, APPEND | PLUS},
    {MP, {II, DB, MP, -1}, ARITH},
    {GR, {II, DB, -1}, MUL | DIV},
    {GR, {IA, RA, -1}, ARITH},
    {GR, {GR, -1}, APPEND},
    {TB, {TB, -1}, LOGIC},
    {PR, {II, ST, -1}, EQNE},
    {AS, {ST, SE, -1}, LOGIC},
    {AS, {RA, -1}, op(15)},
    {AS, {AS, -1}, LOGIC | CMP | MINUS},
    {AS, {VS, -1}, LOGIC | CMP},
    {VS, {ST, SE, -1}, LOGIC},
    {VS, {AS, VS, -1}, LOGIC | CMP},
    {PT, {II, -1}, APPEND | PLUS | MINUS},
    {PT, {DB, ST, -1}, APPEND | PLUS},
    {PT, {IA, RA, SA, -1}, APPEND},
    {PT, {PT, -1}, EQNE | MATCH | APPEND | PLUS | MINUS},
};

int countBits(unsigned int m) {
  int n = 0;
  for (; m; m &= m - 1) n++;
  return n;
}

// The value of the logical setting of that name; false when there is none.
bool sysLogical(const char* name) {
  int type = 0;
  void* rec = fnimnaValue(name, &type);
  return type == WD_LOGICAL && rec && static_cast<S_VALO*>(rec)->value != 0;
}

}  // namespace

int itbiop() {
  memset(sh->biop, 0, sizeof sh->biop);
  for (const BiopRule& rule : kRules)
    for (const int* r = rule.right; *r >= 0; r++) sh->biop[rule.left][*r] |= rule.ops;
  if (sysLogical("l_bug")) {
    int n = 0;
    for (int i = 0; i < BIOP_TYPES; i++)
      for (int j = 0; j < BIOP_TYPES; j++) n += countBits(sh->biop[i][j]);
    wrou(" Info> %d different binary operations available\n", n);
  }
  return 1;
}
