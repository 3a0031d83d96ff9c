// The binary-operator table and the admission of one operator word. Bit n
// of biop[left][right] admits operator code n between a left operand of
// word type `left` and a right operand of type `right`; only constant
// (even) types have entries.
#include "engine/shell/vars/optable.h"

#include <cstring>  // for memset

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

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

bool isArrayType(int t) {
  return t == WD_IARRAYCONST || t == WD_RARRAYCONST || t == WD_SARRAYCONST;
}

// A virtual array: element count -1, a view of a database column.
bool isVirtual(const S_CMWD* w) {
  return isArrayType(w->type) && w->value && static_cast<const S_VAAY*>(w->value)->size == -1;
}

// Whether the word is an array of that constant type that is a column of
// a shell table.
bool isColumn(const S_CMWD* w, int type) {
  if (w->type != type || !w->value) return false;
  int column = -1;
  return vkfntbel(static_cast<const char*>(w->value), &column) >= 0 && column >= 0;
}
bool isNumberColumn(const S_CMWD* w) { return isColumn(w, IA) || isColumn(w, RA); }

bool isNumber(int t) { return t == II || t == DB; }
bool isUndefinedReal(const S_CMWD* w) { return w->type == DB && w->notDetermined == DB_ND; }
bool isValueType(int t) { return t >= WD_INTCONST && t <= WD_PARRAY; }

bool isDateParray(const S_CMWD* w) {
  return w->type == PT && w->value && static_cast<const S_VAPTAY*>(w->value)->itemKind == PT_DATE;
}

// Step 1: the pair is in the table; virtual arrays are admitted only as
// the views allow.
bool admittedByTable(const S_CMWD* l, const S_CMWD* r, int c) {
  if (isVirtual(l)) {
    if (l->type != SA) return true;
    return (r->type == ST || r->type == SA) && (c == 17 || c == 22 || c == 23 || c == 24);
  }
  return !isVirtual(r);
}

// Step 2: comparisons and matches outside the table.
bool admittedComparison(const S_CMWD* l, const S_CMWD* r, int c) {
  if (c < 17 || c > 24) return false;
  bool eqne = c == 17 || c == 22;
  if (eqne && isValueType(l->type) && isValueType(r->type) && (isUndefinedReal(l) || isUndefinedReal(r)))
    return true;
  if (isNumber(l->type) && isNumberColumn(r)) return true;
  if (l->type == ST && isColumn(r, SA)) return true;
  if (isNumberColumn(l) && (isNumber(r->type) || r->type == IA || r->type == RA)) return true;
  if (isColumn(l, SA) && (r->type == ST || r->type == SA)) return true;
  if (isColumn(l, PT) && (isNumber(r->type) || r->type == ST || r->type == PT)) return true;
  return isDateParray(l) && isDateParray(r);
}

}  // namespace

bool ckbiop2(const S_CMWD* op) {
  const S_CMWD* l = op ? op->prev : nullptr;
  const S_CMWD* r = op ? op->next : nullptr;
  if (!l || !r || op->type != WD_ARITH || op->code < 0 || op->code > 31) return false;
  int c = static_cast<int>(op->code);
  bool inTable = l->type >= 0 && l->type < BIOP_TYPES && r->type >= 0 && r->type < BIOP_TYPES &&
                 ((sh->biop[l->type][r->type] >> c) & 1);
  return inTable ? admittedByTable(l, r, c) : admittedComparison(l, r, c);
}

bool check_op(int diff, int code) {
  switch (code) {
    case 17: return diff == 0;
    case 18: return diff > 0;
    case 19: return diff >= 0;
    case 20: return diff < 0;
    case 21: return diff <= 0;
    case 22: return diff != 0;
    default: return false;
  }
}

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
