// The recognisers of the name generator: graph tests on the atom records
// (element, neighbour list, per-neighbour bond type, degree, ring count,
// hydrogen count). Families share one test with parameters; each member
// fixes them. The skeleton tests read the atoms in array order.
#include "chem/depict/namerecognisers.h"

#include <cstdint>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "chem/depict/namingtables.h"
#include "chem/model/chemdata.h"

namespace {

enum : int { H_ = 1, B_ = 5, C_ = 6, N_ = 7, O_ = 8, F_ = 9, P_ = 15, S_ = 16, Cl_ = 17,
             Br_ = 35, I_ = 53 };

int el(const S_KIV_AT* a) { return a->element(); }
// The raw count, given even when the neighbour list is missing; loops that index the list run on
// slots instead.
int deg(const S_KIV_AT* a) { return a->nNbr; }
// The neighbour slot's bond type with any mark taken off (5..8 read 1..4).
int typ(const S_KIV_AT* a, int k) {
  int t = a->nbrType(k);
  return t > 4 ? t - 4 : t;
}
// Null can mean a missing list or an empty slot, which is why the callers test the result before
// reading from it.
S_KIV_AT* nb(const S_KIV_AT* a, int k) { return a->nbr ? a->nbr[k] : nullptr; }
// Neighbour slots that hold an atom; a missing list counts none.
int slots(const S_KIV_AT* a) { return a->nbr ? a->nNbr : 0; }
bool isHalogenElement(int e) { return e == F_ || e == Cl_ || e == Br_ || e == I_; }
// Role 0 stands for any role of the group; otherwise the argument is a mask of the kRole bits.
bool wants(int role, int bit) { return role == 0 || (role & bit); }

// ---- carboxy family: C with a terminal X by a double and a Y by a single bond ----

bool carboxyC(S_KIV_AT* a, int X, int Y) {
  if (el(a) != C_ || slots(a) < 1) return false;
  int x = 0, y = 0;
  for (int k = 0; k < slots(a); ++k) {
    S_KIV_AT* n = nb(a, k);
    int t = typ(a, k);
    if (!n) return false;
    // Attachments are passed over without being counted, so a carbon with just X and Y, as in
    // formic acid, matches too. The test precedes the Y test, so a single-bonded ring atom is
    // taken as an attachment.
    if (t == 1 && isCarbonLikeConnectable(n)) continue;
    if (el(n) == Y && t == 1 && deg(n) == 1)
      ++y;
    else if (el(n) == X && t == 2 && deg(n) == 1)
      ++x;
    else
      return false;
  }
  return x == 1 && y == 1;
}

// The carbon of a terminal atom of element e bonded by type t; null otherwise.
S_KIV_AT* terminalOn(S_KIV_AT* a, int e, int t) {
  if (el(a) != e || slots(a) != 1 || typ(a, 0) != t) return nullptr;
  S_KIV_AT* c = nb(a, 0);
  return c && el(c) == C_ ? c : nullptr;
}

// The same group seen from its double-bonded atom: step to the carbon, then check what surrounds
// it. The attachment must be real carbon here, so an acid carbon on a ring nitrogen passes
// carboxyC while its oxygens fail.
bool carboxyX(S_KIV_AT* a, int X, int Y) {
  S_KIV_AT* c = terminalOn(a, X, 2);
  if (!c) return false;
  int x = 0, y = 0;
  for (int k = 0; k < slots(c); ++k) {
    S_KIV_AT* n = nb(c, k);
    int t = typ(c, k);
    if (!n) return false;
    if (el(n) == C_ && t == 1) continue;
    if (el(n) == Y && t == 1 && deg(n) == 1)
      ++y;
    else if (el(n) == X && t == 2)
      ++x;
    else
      return false;
  }
  return x == 1 && y == 1;
}

// Mirror of carboxyX, entered from the single-bonded atom; here the degree test moves to X, since
// terminalOn has covered Y.
bool carboxyY(S_KIV_AT* a, int X, int Y) {
  S_KIV_AT* c = terminalOn(a, Y, 1);
  if (!c) return false;
  int x = 0, y = 0;
  for (int k = 0; k < slots(c); ++k) {
    S_KIV_AT* n = nb(c, k);
    int t = typ(c, k);
    if (!n) return false;
    if (el(n) == C_ && t == 1) continue;
    if (el(n) == Y && t == 1)
      ++y;
    else if (el(n) == X && t == 2 && deg(n) == 1)
      ++x;
    else
      return false;
  }
  return y == 1 && x == 1;
}

// With role 0 each atom of the group answers true by its own path: in acetic acid the acid carbon
// through carboxyC, the =O through carboxyX and the OH through carboxyY.
bool checkCarboxyFamily(S_KIV_AT* a, int role, int X, int Y) {
  if (!a) return false;
  return (wants(role, kRoleC) && carboxyC(a, X, Y)) || (wants(role, kRoleX) && carboxyX(a, X, Y)) ||
         (wants(role, kRoleY) && carboxyY(a, X, Y));
}

// ---- ester ----

bool esterC(S_KIV_AT* a) {
  if (el(a) != C_ || slots(a) < 1) return false;
  int os = 0, od = 0;
  for (int k = 0; k < slots(a); ++k) {
    S_KIV_AT* n = nb(a, k);
    int t = typ(a, k);
    if (!n) return false;
    if (t == 1 && isCarbonLikeConnectable(n)) continue;
    // Degree 2 on the single-bonded oxygen is what separates an ester from an acid, whose OH has
    // degree 1 and is refused here.
    if (el(n) == O_ && t == 1 && deg(n) == 2)
      ++os;
    else if (el(n) == O_ && t == 2 && deg(n) == 1)
      ++od;
    else
      return false;
  }
  return os == 1 && od == 1;
}

// A carbonyl carbon with one carbon, one single oxygen of degree
// singleDegree (0 any) and one double oxygen of degree doubleDegree (0 any).
bool esterCarbon(S_KIV_AT* c, int singleDegree, int doubleDegree) {
  // Stricter than esterC: exactly one carbon neighbour is required, so a formate carbon, which has
  // none, passes esterC but not this test.
  if (!c || el(c) != C_) return false;
  int cc = 0, os = 0, od = 0;
  for (int k = 0; k < slots(c); ++k) {
    S_KIV_AT* n = nb(c, k);
    int t = typ(c, k);
    if (!n) return false;
    if (el(n) == C_ && t == 1)
      ++cc;
    else if (el(n) == O_ && t == 1 && (!singleDegree || deg(n) == singleDegree))
      ++os;
    else if (el(n) == O_ && t == 2 && (!doubleDegree || deg(n) == doubleDegree))
      ++od;
    else
      return false;
  }
  return cc == 1 && os == 1 && od == 1;
}

bool esterY(S_KIV_AT* a) {
  if (el(a) != O_ || slots(a) != 2 || typ(a, 0) != 1 || typ(a, 1) != 1) return false;
  // Either side may be the carbonyl, so the bridging oxygen of an anhydride passes as well. The
  // single-bonded degree is left open because that oxygen is a itself.
  return esterCarbon(nb(a, 0), 0, 1) || esterCarbon(nb(a, 1), 0, 1);
}

// ---- formyl family: terminal X bonded by type T to a carbon at a chain end ----

bool checkFormylFamily(S_KIV_AT* a, int role, int X, int T) {
  if (!a) return false;
  if (wants(role, kRoleX) && el(a) == X && slots(a) == 1 && typ(a, 0) == T) {
    S_KIV_AT* c = nb(a, 0);
    // A carbon whose sole neighbour is a also passes, so the oxygen of formaldehyde matches in
    // this role. The carbon role further down needs two neighbours and refuses formaldehyde's
    // carbon.
    if (c && el(c) == C_ && slots(c) <= 2) {
      bool ok = true;
      for (int k = 0; k < slots(c) && ok; ++k) {
        S_KIV_AT* n = nb(c, k);
        if (n == a) continue;
        ok = n && el(n) == C_ && typ(c, k) == 1;
      }
      if (ok) return true;
    }
  }
  // Exactly one carbon-like attachment and one terminal X bonded by T; with T = 3 this is the
  // carbon of a nitrile, with T = 2 that of an aldehyde.
  if (wants(role, kRoleC) && el(a) == C_ && slots(a) == 2) {
    int c = 0, x = 0;
    for (int k = 0; k < 2; ++k) {
      S_KIV_AT* n = nb(a, k);
      int t = typ(a, k);
      if (!n) return false;
      if (t == 1 && isCarbonLikeConnectable(n))
        ++c;
      else if (el(n) == X && deg(n) == 1 && t == T)
        ++x;
      else
        return false;
    }
    return c == 1 && x == 1;
  }
  return false;
}

// ---- sulfur acids ----

// A sulfur with one attachment, one single-bonded Y and `doubles`
// double-bonded X atoms: sulfino (one X) and sulfo (two oxygens) families.
bool checkSulfurAcid(S_KIV_AT* a, int X, int Y, int doubles) {
  // The neighbour count is fixed at 2 + doubles, so with three counters that must match there is
  // no room for an extra substituent.
  if (!a || el(a) != S_ || slots(a) != 2 + doubles) return false;
  int att = 0, y = 0, x = 0;
  for (int k = 0; k < 2 + doubles; ++k) {
    S_KIV_AT* n = nb(a, k);
    int t = typ(a, k);
    if (!n) return false;
    // The attachment is tested before Y, so a ring atom bonded singly counts as the attachment
    // even when its element is Y. The degree of Y is not looked at, and a substituted Y, as in a
    // sulfonate ester, still matches.
    if (t == 1 && isCarbonLikeConnectable(n))
      ++att;
    else if (el(n) == Y && t == 1)
      ++y;
    else if (el(n) == X && t == 2)
      ++x;
    else
      return false;
  }
  return att == 1 && y == 1 && x == doubles;
}

bool checkSulfinoFamily(S_KIV_AT* a, int X, int Y) { return checkSulfurAcid(a, X, Y, 1); }

bool checkSulfoFamily(S_KIV_AT* a, int Y) { return checkSulfurAcid(a, O_, Y, 2); }

// ---- oxo family: terminal X on a carbon-like atom without other multiple bonds ----

bool checkOxoFamily(S_KIV_AT* a, int X, int T) {
  if (!a || el(a) != X || slots(a) != 1 || typ(a, 0) != T) return false;
  S_KIV_AT* c = nb(a, 0);
  if (!c || !isCarbonLikeConnectable(c)) return false;
  int i = 0, kk = 0;
  for (int k = 0; k < slots(c); ++k) {
    S_KIV_AT* n = nb(c, k);
    if (n == a) continue;
    int t = typ(c, k);
    if (t == 1)
      ++i;
    else if (t == 2 && n && el(n) == C_)
      ++kk;
    else
      return false;
  }
  // Besides the bond to X, the carbon may have up to two single bonds, or one C=C and nothing
  // more. Acetone gives i = 2, kk = 0 and passes; so does the =O of an acid, which means this test
  // overlaps the carboxy family.
  return (kk == 0 && i <= 2) || (kk == 1 && i == 0);
}

// ---- halogen family: X on one carbon with m doubly bonded oxygens ----

bool checkHalogenesFamily(S_KIV_AT* a, int X, int m) {
  // The slot count and the two totals force one carbon and m oxygens: m = 0 is a plain halide, m =
  // 3 needs four neighbours. The attachment must be carbon, so a halogen on a ring nitrogen fails.
  if (!a || el(a) != X || slots(a) != m + 1) return false;
  int c = 0, o = 0;
  for (int k = 0; k < slots(a); ++k) {
    S_KIV_AT* n = nb(a, k);
    int t = typ(a, k);
    if (!n) return false;
    if (el(n) == C_ && t == 1)
      ++c;
    else if (el(n) == O_ && t == 2)
      ++o;
    else
      return false;
  }
  return c == 1 && o == m;
}

// Counts of a's neighbours of element e bonded by type t (0 any) with
// degree d (0 any).
int countNbr(const S_KIV_AT* a, int e, int t, int d) {
  // Empty slots are skipped here, whereas many of the loops above refuse the atom on finding one.
  int n = 0;
  for (int k = 0; k < slots(a); ++k) {
    S_KIV_AT* b = nb(a, k);
    if (b && el(b) == e && (!t || typ(a, k) == t) && (!d || deg(b) == d)) ++n;
  }
  return n;
}

// An oxygen with two single bonds, one to carbon; the other neighbour.
S_KIV_AT* oxyOther(S_KIV_AT* a) {
  if (el(a) != O_ || slots(a) != 2 || typ(a, 0) != 1 || typ(a, 1) != 1) return nullptr;
  S_KIV_AT* n0 = nb(a, 0);
  S_KIV_AT* n1 = nb(a, 1);
  if (!n0 || !n1) return nullptr;
  // When both neighbours are carbon the second is returned, so callers still have to check the
  // element they get back.
  if (el(n0) == C_) return n1;
  return el(n1) == C_ ? n0 : nullptr;
}

// a's two neighbours when a has exactly two, both carbon, one bonded
// singly and one doubly (either order): the double one in dbl.
bool singleDoubleCarbons(S_KIV_AT* a, S_KIV_AT*& sgl, S_KIV_AT*& dbl) {
  // The two outputs are written only on success; on a false return they keep the values the caller
  // gave them.
  if (slots(a) != 2) return false;
  S_KIV_AT* n0 = nb(a, 0);
  S_KIV_AT* n1 = nb(a, 1);
  if (!n0 || !n1 || el(n0) != C_ || el(n1) != C_) return false;
  int t0 = typ(a, 0), t1 = typ(a, 1);
  if (t0 == 1 && t1 == 2) {
    sgl = n0, dbl = n1;
  } else if (t0 == 2 && t1 == 1) {
    sgl = n1, dbl = n0;
  } else {
    return false;
  }
  return true;
}

// c has exactly two neighbours: one of element e1 and one of element e2
// bonded by type t2.
bool twoNeighbours(S_KIV_AT* c, int e1, int e2, int t2) {
  if (!c || slots(c) != 2) return false;
  // Both orders are tried. The bond type to the e1 neighbour is not checked, only the one to e2:
  // with S, N and 3 this is the carbon of S-C#N.
  for (int k = 0; k < 2; ++k) {
    S_KIV_AT* p = nb(c, k);
    S_KIV_AT* q = nb(c, 1 - k);
    if (p && q && el(p) == e1 && el(q) == e2 && typ(c, 1 - k) == t2) return true;
  }
  return false;
}

}  // namespace

// ---- shared tests ----

int bondBetween(S_KIV_AT* a, S_KIV_AT* b) {
  // Looks only in a's list, and 0 means that b is not there; marked bond types come back as their
  // plain 1 to 4 value.
  if (!a || !b) return 0;
  for (int k = 0; k < slots(a); ++k)
    if (nb(a, k) == b) return typ(a, k);
  return 0;
}

bool areNeighbours(S_KIV_AT* a, S_KIV_AT* b) {
  if (!a || !b) return false;
  for (int k = 0; k < slots(a); ++k)
    if (nb(a, k) == b) return true;
  return false;
}

// A ring atom of whatever element counts as carbon here, so groups attached to a ring nitrogen are
// recognised like those on carbon. Null gives false.
bool isCarbonLikeConnectable(S_KIV_AT* a) { return a && (el(a) == C_ || a->ringSize(0) != 0); }

// ---- role recognisers ----

bool isCarboxy(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, O_, O_); }
// The third argument is the double-bonded element and the fourth the single-bonded one: this is
// C(=S)OH, and the next one, with the two swapped, is C(=O)SH.
bool isThioCarboxyO(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, S_, O_); }
bool isThioCarboxyS(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, O_, S_); }
bool isDiThioCarboxy(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, S_, S_); }
bool isFluoroCarbonyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, O_, F_); }
bool isFluoroCarbonoThioyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, S_, F_); }
bool isChloroCarbonyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, O_, Cl_); }
bool isChloroCarbonoThioyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, S_, Cl_); }
bool isBromoCarbonyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, O_, Br_); }
bool isBromoCarbonoThioyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, S_, Br_); }
bool isIodoCarbonyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, O_, I_); }
bool isIodoCarbonoThioyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, S_, I_); }
bool isCarbamoyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, O_, N_); }
bool isCarbamoThioyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, S_, N_); }
// Both elements are nitrogen, so only the bond type tells the two apart inside the family tests.
bool isCarbamimidoyl(S_KIV_AT* a, int r) { return checkCarboxyFamily(a, r, N_, N_); }

bool isOxyCarbonyl(S_KIV_AT* a, int role) {
  if (!a) return false;
  // In the X role terminalOn has to run first: it establishes that slot 0 holds a carbon. The
  // degree of the double-bonded oxygen is left open there because it is a itself, while the
  // single-bonded one must have degree 2.
  return (wants(role, kRoleC) && esterC(a)) ||
         (wants(role, kRoleX) && terminalOn(a, O_, 2) && esterCarbon(nb(a, 0), 2, 0)) ||
         (wants(role, kRoleY) && esterY(a));
}

bool isFormyl(S_KIV_AT* a, int r) { return checkFormylFamily(a, r, O_, 2); }
bool isThioFormyl(S_KIV_AT* a, int r) { return checkFormylFamily(a, r, S_, 2); }
bool isCyano(S_KIV_AT* a, int r) { return checkFormylFamily(a, r, N_, 3); }

// ---- sulfur acids and their halides and amides ----

bool isSulfino(S_KIV_AT* a) { return checkSulfinoFamily(a, O_, O_); }
// As in the carboxy family, the element with the double bond is passed first: this is S(=S) with a
// single-bonded O, the next one S(=O) with a single-bonded S.
bool isSulfinoThioO(S_KIV_AT* a) { return checkSulfinoFamily(a, S_, O_); }
bool isSulfinoThioS(S_KIV_AT* a) { return checkSulfinoFamily(a, O_, S_); }
bool isSulfinoDiThio(S_KIV_AT* a) { return checkSulfinoFamily(a, S_, S_); }
bool isSulfinamoyl(S_KIV_AT* a) { return checkSulfinoFamily(a, O_, N_); }
bool isSulfinamothioyl(S_KIV_AT* a) { return checkSulfinoFamily(a, S_, N_); }
bool isFluoroSulfinyl(S_KIV_AT* a) { return checkSulfinoFamily(a, O_, F_); }
bool isFluoroSulfinoThioyl(S_KIV_AT* a) { return checkSulfinoFamily(a, S_, F_); }
bool isChloroSulfinyl(S_KIV_AT* a) { return checkSulfinoFamily(a, O_, Cl_); }
bool isChloroSulfinoThioyl(S_KIV_AT* a) { return checkSulfinoFamily(a, S_, Cl_); }
bool isBromoSulfinyl(S_KIV_AT* a) { return checkSulfinoFamily(a, O_, Br_); }
bool isBromoSulfinoThioyl(S_KIV_AT* a) { return checkSulfinoFamily(a, S_, Br_); }
bool isIodoSulfinyl(S_KIV_AT* a) { return checkSulfinoFamily(a, O_, I_); }
bool isIodoSulfinoThioyl(S_KIV_AT* a) { return checkSulfinoFamily(a, S_, I_); }
bool isSulfo(S_KIV_AT* a) { return checkSulfoFamily(a, O_); }
bool isSulfoThio(S_KIV_AT* a) { return checkSulfoFamily(a, S_); }
bool isFluoroSulfonyl(S_KIV_AT* a) { return checkSulfoFamily(a, F_); }
bool isChloroSulfonyl(S_KIV_AT* a) { return checkSulfoFamily(a, Cl_); }
bool isBromoSulfonyl(S_KIV_AT* a) { return checkSulfoFamily(a, Br_); }
bool isIodoSulfonyl(S_KIV_AT* a) { return checkSulfoFamily(a, I_); }
// Because the family does not test the degree of Y, the nitrogen may carry substituents of its
// own.
bool isSulfamoyl(S_KIV_AT* a) { return checkSulfoFamily(a, N_); }

// ---- oxo and halogen families ----

bool isOxo(S_KIV_AT* a) { return checkOxoFamily(a, O_, 2); }
bool isThiOxo(S_KIV_AT* a) { return checkOxoFamily(a, S_, 2); }
// The family wants a terminal atom, so a nitrogen with a substituent besides the double bond is
// not matched.
bool isImino(S_KIV_AT* a) { return checkOxoFamily(a, N_, 2); }
bool isFluoro(S_KIV_AT* a) { return checkHalogenesFamily(a, F_, 0); }
bool isChloro(S_KIV_AT* a) { return checkHalogenesFamily(a, Cl_, 0); }
bool isBromo(S_KIV_AT* a) { return checkHalogenesFamily(a, Br_, 0); }
bool isIodo(S_KIV_AT* a) { return checkHalogenesFamily(a, I_, 0); }
bool isPerchloryl(S_KIV_AT* a) { return checkHalogenesFamily(a, Cl_, 3); }
bool isChloryl(S_KIV_AT* a) { return checkHalogenesFamily(a, Cl_, 2); }
bool isChlorosyl(S_KIV_AT* a) { return checkHalogenesFamily(a, Cl_, 1); }
bool isIodyl(S_KIV_AT* a) { return checkHalogenesFamily(a, I_, 2); }
bool isIodosyl(S_KIV_AT* a) { return checkHalogenesFamily(a, I_, 1); }

// ---- single tests ----

bool isPhosphono(S_KIV_AT* a) {
  if (!a || el(a) != P_ || slots(a) != 4) return false;
  int att = 0, s = 0, d = 0;
  for (int k = 0; k < 4; ++k) {
    S_KIV_AT* n = nb(a, k);
    int t = typ(a, k);
    if (!n) return false;
    // The !att condition lets one carbon-like neighbour in; a second one falls through to the
    // final else and refuses the atom. Methylphosphonic acid ends with att = 1, s = 2, d = 1.
    if (!att && t == 1 && isCarbonLikeConnectable(n))
      ++att;
    else if (el(n) == O_ && deg(n) == 1 && t == 1)
      ++s;
    else if (el(n) == O_ && deg(n) == 1 && t == 2)
      ++d;
    else
      return false;
  }
  return att == 1 && s == 2 && d == 1;
}

// The atom asked about is the bridging oxygen. The nitrogen behind it must be drawn with one
// single and one double terminal oxygen; a drawing with two double bonds gives d = 2 and fails.
bool isNitrooxy(S_KIV_AT* a) {
  S_KIV_AT* n = a ? oxyOther(a) : nullptr;
  if (!n || el(n) != N_ || slots(n) != 3) return false;
  int s = 0, d = 0;
  for (int k = 0; k < 3; ++k) {
    S_KIV_AT* o = nb(n, k);
    if (o == a) continue;
    int t = typ(n, k);
    if (o && el(o) == O_ && deg(o) == 1 && t == 1)
      ++s;
    else if (o && el(o) == O_ && deg(o) == 1 && t == 2)
      ++d;
    else
      return false;
  }
  return s == 1 && d == 1;
}

bool isNitrosooxy(S_KIV_AT* a) {
  S_KIV_AT* n = a ? oxyOther(a) : nullptr;
  if (!n || el(n) != N_ || slots(n) != 2) return false;
  // Picks whichever slot of the nitrogen does not lead back to a.
  int k = nb(n, 0) == a ? 1 : 0;
  S_KIV_AT* o = nb(n, k);
  return o && el(o) == O_ && typ(n, k) == 2;
}

bool isHydrazinyl(S_KIV_AT* a) {
  if (!a || el(a) != N_ || slots(a) != 2 || typ(a, 0) != 1 || typ(a, 1) != 1) return false;
  S_KIV_AT* n0 = nb(a, 0);
  S_KIV_AT* n1 = nb(a, 1);
  if (!n0 || !n1) return false;
  // One neighbour must be a terminal nitrogen and the other must not be nitrogen, so the middle
  // atom of a three-nitrogen chain is refused.
  return (el(n0) == N_ && deg(n0) == 1 && el(n1) != N_) ||
         (el(n1) == N_ && deg(n1) == 1 && el(n0) != N_);
}

bool isHydroxy(S_KIV_AT* a) {
  if (!a || el(a) != O_ || slots(a) != 1 || typ(a, 0) != 1) return false;
  S_KIV_AT* c = nb(a, 0);
  // The missing =O on the neighbour keeps the OH of a carboxylic acid from also being read as a
  // hydroxy group.
  return c && isCarbonLikeConnectable(c) && countNbr(c, O_, 2, 0) == 0;
}

// Decided by the hydrogen count, not by the neighbour list as in most of the tests around it.
bool isMercapto(S_KIV_AT* a) { return a && el(a) == S_ && a->H(true) > 0; }

bool isAmino(S_KIV_AT* a) {
  if (!a || el(a) != N_) return false;
  // An empty neighbour list passes, as do one, two or three single-bonded attachments, so ammonia
  // and tertiary amines both count. An empty slot refuses the atom, since null is not carbon-like.
  for (int k = 0; k < slots(a); ++k)
    if (typ(a, k) != 1 || !isCarbonLikeConnectable(nb(a, k))) return false;
  return true;
}

bool isPhosphino(S_KIV_AT* a) { return a && el(a) == P_ && slots(a) == 1; }
// Neither the neighbours nor the bond types are examined, so ester, peroxide and nitrooxy oxygens
// satisfy this test too.
bool isEther(S_KIV_AT* a) { return a && el(a) == O_ && slots(a) >= 2; }

// This test and the two after it share one shape and differ in the number of =O neighbours, 0, 2
// and 1, so at most one of them holds for a given sulfur.
bool isSulfanyl(S_KIV_AT* a) {
  return a && el(a) == S_ && countNbr(a, O_, 2, 0) == 0 && a->bondOrderSum < 7;
}
bool isSulfonyl(S_KIV_AT* a) {
  return a && el(a) == S_ && countNbr(a, O_, 2, 0) == 2 && a->bondOrderSum < 7;
}
bool isSulfinyl(S_KIV_AT* a) {
  return a && el(a) == S_ && countNbr(a, O_, 2, 0) == 1 && a->bondOrderSum < 7;
}

bool isNitro(S_KIV_AT* a) {
  if (!a || el(a) != N_ || slots(a) != 3) return false;
  // Three slots and three distinct kinds counted once each leave no slot unexplained. The nitro
  // group must be drawn with one single and one double oxygen bond.
  return countNbr(a, C_, 1, 0) == 1 && countNbr(a, O_, 1, 0) == 1 && countNbr(a, O_, 2, 0) == 1;
}

bool isNitroso(S_KIV_AT* a) {
  if (!a || el(a) != N_ || slots(a) != 2) return false;
  return countNbr(a, C_, 1, 0) == 1 && countNbr(a, O_, 2, 0) == 1;
}

bool isHydroperoxy(S_KIV_AT* a) {
  if (!a || el(a) != O_ || slots(a) != 2) return false;
  S_KIV_AT* n0 = nb(a, 0);
  // If the first neighbour is carbon the second is taken as the outer oxygen; otherwise the first
  // is, and the second is not examined. The outer oxygen must be terminal, which excludes a
  // dialkyl peroxide.
  S_KIV_AT* o = n0 && el(n0) == C_ ? nb(a, 1) : n0;
  return o && el(o) == O_ && deg(o) == 1;
}

bool isThiocyanato(S_KIV_AT* a) {
  if (!a || el(a) != S_ || slots(a) != 2 || countNbr(a, C_, 1, 0) != 2) return false;
  // Both neighbours are carbons, so either may be the one that carries the triple-bonded nitrogen.
  return twoNeighbours(nb(a, 0), S_, N_, 3) || twoNeighbours(nb(a, 1), S_, N_, 3);
}

bool isIsothiocyanato(S_KIV_AT* a) {
  S_KIV_AT *s = nullptr, *d = nullptr;
  if (!a || el(a) != N_ || !singleDoubleCarbons(a, s, d)) return false;
  return twoNeighbours(s, N_, S_, 2) || twoNeighbours(d, N_, S_, 2);
}

bool isAzido(S_KIV_AT* a) {
  if (!a || el(a) != N_ || slots(a) != 2) return false;
  S_KIV_AT* n0 = nb(a, 0);
  S_KIV_AT* n1 = nb(a, 1);
  if (!n0 || !n1) return false;
  int t0 = typ(a, 0), t1 = typ(a, 1);
  bool shape = (el(n0) == C_ && t0 == 1 && el(n1) == N_ && t1 == 2) ||
               (el(n1) == C_ && t1 == 1 && el(n0) == N_ && t0 == 2);
  if (!shape) return false;
  // The middle nitrogen must have exactly two neighbours, both nitrogen by double bonds, so the
  // group is recognised in its N=N=N drawing and not when the outer bond is drawn triple.
  for (S_KIV_AT* n : {n0, n1})
    if (slots(n) == 2 && countNbr(n, N_, 2, 0) == 2) return true;
  return false;
}

bool isHydrosulfonyl(S_KIV_AT* a) {
  // Three neighbours, one carbon and two oxygens, leave no fourth attachment; that is what
  // separates this from the sulfo family, which needs four.
  if (!a || el(a) != S_ || slots(a) != 3) return false;
  return countNbr(a, C_, 1, 0) == 1 && countNbr(a, O_, 2, 0) == 2;
}

bool isIsocyano(S_KIV_AT* a) {
  if (!a || el(a) != N_ || slots(a) != 2) return false;
  S_KIV_AT* n0 = nb(a, 0);
  S_KIV_AT* n1 = nb(a, 1);
  return n0 && n1 && el(n0) == C_ && el(n1) == C_ && (deg(n0) == 1 || deg(n1) == 1);
}

bool isDiazo(S_KIV_AT* a) {
  // The two cumulated double bonds of C=N=N are required on the middle nitrogen, and the nitrogen
  // beyond it must be terminal.
  if (!a || el(a) != N_ || slots(a) != 2 || typ(a, 0) != 2 || typ(a, 1) != 2) return false;
  S_KIV_AT* n0 = nb(a, 0);
  S_KIV_AT* n1 = nb(a, 1);
  if (!n0 || !n1) return false;
  return (el(n0) == N_ && deg(n0) == 1 && el(n1) == C_) ||
         (el(n1) == N_ && deg(n1) == 1 && el(n0) == C_);
}

bool isCyanato(S_KIV_AT* a) {
  if (!a || el(a) != O_ || slots(a) != 2) return false;
  S_KIV_AT* n0 = nb(a, 0);
  S_KIV_AT* n1 = nb(a, 1);
  if (!n0 || !n1 || el(n0) != C_ || el(n1) != C_) return false;
  for (S_KIV_AT* c : {n0, n1})
    if (slots(c) == 2 && countNbr(c, N_, 3, 1) == 1 && areNeighbours(c, a)) return true;
  return false;
}

bool isIsocyanato(S_KIV_AT* a) {
  S_KIV_AT *s = nullptr, *d = nullptr;
  if (!a || el(a) != N_ || !singleDoubleCarbons(a, s, d)) return false;
  // Only the double-bonded carbon can carry the =O of N=C=O, so the single-bonded one is not
  // tried.
  return twoNeighbours(d, N_, O_, 2);
}

bool isHalogene(S_KIV_AT* a) {
  // Unlike isFluoro and its siblings, this accepts a halogen on an atom of whatever element.
  return a && isHalogenElement(el(a)) && slots(a) == 1 && typ(a, 0) == 1;
}

const char* isHalogeneLike(S_KIV_AT* a) {
  static const struct {
    bool (*test)(S_KIV_AT*);
    const char* prefix;
  } rows[] = {{isNitro, "nitro"},           {isNitroso, "nitroso"},
              {isHydroperoxy, "hydroperoxy"}, {isThiocyanato, "thiocyanato"},
              {isIsothiocyanato, "isothiocyanato"}, {isAzido, "azido"},
              {isHydrosulfonyl, "hydrosulfonyl"}, {isIsocyano, "isocyano"}};
  // Rows are tried in order and the first match gives the prefix. No match, or a null atom, yields
  // an empty string rather than a null pointer, so the result can be appended as it is.
  for (const auto& r : rows)
    if (r.test(a)) return r.prefix;
  return "";
}

// ---- skeleton recognisers ----

namespace {

bool allCarbon(Array<S_KIV_AT*>& atoms, int n) {
  // The array has to hold exactly n atoms, so a fragment inside a larger chain does not pass.
  if (atoms.count != n) return false;
  for (int i = 0; i < n; ++i)
    if (!atoms[i] || el(atoms[i]) != C_) return false;
  return true;
}

// A terminal atom whose one bond has type t.
bool terminalBy(S_KIV_AT* a, int t) { return a && slots(a) == 1 && typ(a, 0) == t; }

bool checkIsobutaneFamily(Array<S_KIV_AT*>& atoms, int n) {
  if (!allCarbon(atoms, n)) return false;
  int centres = 0, ends = 0;
  for (int i = 0; i < n; ++i) {
    // A star skeleton: one atom with n - 1 neighbours and n - 1 terminal atoms. For n = 4 that is
    // a centre with three; a further substituent on the centre makes it 4, and centres stays 0.
    if (slots(atoms[i]) == n - 1)
      ++centres;
    else if (terminalBy(atoms[i], 1))
      ++ends;
  }
  return centres == 1 && ends == n - 1;
}

// The branch atom B (three neighbours) and the link D (two) of a
// five-carbon skeleton with three terminal atoms.
bool pentaneClasses(Array<S_KIV_AT*>& atoms, S_KIV_AT*& b, S_KIV_AT*& d) {
  if (!allCarbon(atoms, 5)) return false;
  int nb3 = 0, nb2 = 0, nb1 = 0;
  for (int i = 0; i < 5; ++i) {
    int k = slots(atoms[i]);
    // The comma keeps the assignment under the same if as the count. Should two atoms have three
    // neighbours, b holds the last one, but the totals below then refuse the array.
    if (k == 3) ++nb3, b = atoms[i];
    else if (k == 2) ++nb2, d = atoms[i];
    else if (k == 1) ++nb1;
  }
  // Neighbour counts 3, 2, 1, 1, 1 fit the branched skeleton; straight pentane has 2, 2, 2, 1, 1
  // and neopentane 4, 1, 1, 1, 1.
  return nb3 == 1 && nb2 == 1 && nb1 == 3;
}

// B's neighbours are D by a single bond, a terminal atom by a single bond
// and one by bond type t; D's other neighbour is terminal by type dt.
bool checkIsopentaneFamily(Array<S_KIV_AT*>& atoms, int t, int dt) {
  S_KIV_AT *b = nullptr, *d = nullptr;
  if (!pentaneClasses(atoms, b, d)) return false;
  int toD = 0, single = 0, other = 0;
  for (int k = 0; k < 3; ++k) {
    S_KIV_AT* n = nb(b, k);
    int bt = typ(b, k);
    if (n == d) {
      if (bt != 1) return false;
      ++toD;
    } else if (n && slots(n) == 1 && bt == 1 && (t != 1 || single == 0)) {
      // With t = 1 both terminal neighbours look alike: the first is counted here and the second
      // must fall through to other. Without the single == 0 condition both would land here and
      // other would stay 0.
      ++single;
    } else if (n && slots(n) == 1 && bt == t) {
      ++other;
    } else {
      return false;
    }
  }
  if (toD != 1 || single != 1 || other != 1) return false;
  // D has two neighbours, so the slot that does not hold B leads to the far end. For isoprene that
  // end is double-bonded, dt = 2.
  int k = nb(d, 0) == b ? 1 : 0;
  S_KIV_AT* e = nb(d, k);
  return e && e != b && slots(e) == 1 && typ(d, k) == dt;
}

// 1: an acid carbon (one terminal -O, one terminal =O, one carbon, nothing
// else); -1: a carboxyl with anything more, which refuses the array; 0.
int acidCarbon(S_KIV_AT* a, int Y) {
  if (!a) return -1;
  int ys = 0, od = 0, c = 0, other = 0;
  for (int k = 0; k < slots(a); ++k) {
    S_KIV_AT* n = nb(a, k);
    int t = typ(a, k);
    if (!n) return -1;
    if (el(n) == Y && t == 1 && deg(n) == 1)
      ++ys;
    else if (el(n) == O_ && t == 2 && deg(n) == 1)
      ++od;
    else if (el(n) == C_ && t == 1)
      ++c;
    else
      ++other;
  }
  // Atoms without both oxygens leave with 0 before the refusal below; otherwise an ordinary chain
  // carbon with two carbon neighbours would refuse the whole array.
  if (ys == 0 || od == 0) return 0;
  if (c > 1 || other > 0) return -1;
  return ys == 1 && od == 1 && c == 1 ? 1 : 0;
}

// The number of acid carbons (acyl halide carbons for Y a halogen) of the
// array; -1 when one atom refuses it.
int countAcidCarbons(Array<S_KIV_AT*>& atoms, int n, int Y) {
  if (atoms.count != n) return -1;
  int acids = 0;
  for (int i = 0; i < n; ++i) {
    int r = acidCarbon(atoms[i], Y);
    // A single refusal settles the array, so -1 cannot be lost in the sum. Malonic acid adds 1 + 0
    // + 1 = 2.
    if (r < 0) return -1;
    acids += r;
  }
  return acids;
}

// An aldehyde carbon: two neighbours, a terminal =O and a carbon by a single bond.
bool aldehydeCarbon(S_KIV_AT* a) {
  // Two slots are needed, so the carbon of formaldehyde, with its oxygen alone, is not counted.
  return a && slots(a) == 2 && countNbr(a, O_, 2, 1) == 1 && countNbr(a, C_, 1, 0) == 1;
}

int countAldehydes(Array<S_KIV_AT*>& atoms) {
  int n = 0;
  for (int i = 0; i < atoms.count; ++i) n += aldehydeCarbon(atoms[i]);
  return n;
}

bool checkAcetylHalogenesFamily(Array<S_KIV_AT*>& atoms, int X) {
  // One of the two atoms must be the acyl halide carbon; the other merely must not refuse, so
  // substituents on it do not prevent a match.
  return countAcidCarbons(atoms, 2, X) == 1;
}

// The bond type between atoms i and j of the array (0-based).
int arrayBond(Array<S_KIV_AT*>& atoms, int i, int j) { return bondBetween(atoms[i], atoms[j]); }

}  // namespace

bool isIsobutane(Array<S_KIV_AT*>& atoms) { return checkIsobutaneFamily(atoms, 4); }
bool isNeopentane(Array<S_KIV_AT*>& atoms) { return checkIsobutaneFamily(atoms, 5); }
bool isIsopentane(Array<S_KIV_AT*>& atoms) { return checkIsopentaneFamily(atoms, 1, 1); }
bool isIsoprene(Array<S_KIV_AT*>& atoms) { return checkIsopentaneFamily(atoms, 2, 2); }

bool isAceticAcid(Array<S_KIV_AT*>& atoms) { return countAcidCarbons(atoms, 2, O_) == 1; }
bool isMalonicAcid(Array<S_KIV_AT*>& atoms) { return countAcidCarbons(atoms, 3, O_) == 2; }

bool isSuccinicAcid(Array<S_KIV_AT*>& atoms) {
  // The single middle bond tells succinic acid from the butenedioic acids. It is read between
  // indices 1 and 2, so the array must follow the chain.
  return countAcidCarbons(atoms, 4, O_) == 2 && arrayBond(atoms, 1, 2) == 1;
}

bool isAcrylicAcid(Array<S_KIV_AT*>& atoms) {
  // The acid carbon may be at either end of the array, so both bonds are tried. Its own C-C bond
  // is single by the acidCarbon test, so the double bond found is the other one.
  return countAcidCarbons(atoms, 3, O_) == 1 &&
         (arrayBond(atoms, 0, 1) == 2 || arrayBond(atoms, 1, 2) == 2);
}

bool isAcetaldehyde(Array<S_KIV_AT*>& atoms) {
  return atoms.count == 2 && countAldehydes(atoms) == 1;
}

bool isAcrylaldehyde(Array<S_KIV_AT*>& atoms) {
  // Here the double bond is looked for at one place, so the aldehyde carbon has to be the first
  // atom of the array.
  return atoms.count == 3 && countAldehydes(atoms) == 1 && arrayBond(atoms, 1, 2) == 2;
}

bool isAcetylFluoride(Array<S_KIV_AT*>& atoms) { return checkAcetylHalogenesFamily(atoms, F_); }
bool isAcetylChloride(Array<S_KIV_AT*>& atoms) { return checkAcetylHalogenesFamily(atoms, Cl_); }
bool isAcetylBromide(Array<S_KIV_AT*>& atoms) { return checkAcetylHalogenesFamily(atoms, Br_); }
bool isAcetylIodide(Array<S_KIV_AT*>& atoms) { return checkAcetylHalogenesFamily(atoms, I_); }

bool isCarbamicAcid(Array<S_KIV_AT*>& atoms) {
  if (atoms.count != 1 || !atoms[0] || slots(atoms[0]) != 3) return false;
  S_KIV_AT* c = atoms[0];
  // The degree of the nitrogen is left open, so a substituted nitrogen passes, while both oxygens
  // must be terminal.
  return countNbr(c, N_, 1, 0) == 1 && countNbr(c, O_, 1, 1) == 1 && countNbr(c, O_, 2, 1) == 1;
}

bool isCarbonicHalogene(Array<S_KIV_AT*>& atoms) {
  if (atoms.count != 1 || !atoms[0] || slots(atoms[0]) != 3) return false;
  S_KIV_AT* c = atoms[0];
  int ch = 0, hal = 0;
  for (int k = 0; k < 3; ++k) {
    S_KIV_AT* n = nb(c, k);
    // The three neighbours must all be terminal: one =O or =S and two halogens, which may differ,
    // as in C(=O)ClF.
    if (!n || deg(n) != 1) return false;
    int t = typ(c, k), e = el(n);
    if ((e == O_ || e == S_) && t == 2)
      ++ch;
    else if (isHalogenElement(e) && t == 1)
      ++hal;
    else
      return false;
  }
  return ch == 1 && hal == 2;
}

bool isVinyl(Array<S_KIV_AT*>& atoms) {
  return allCarbon(atoms, 2) && arrayBond(atoms, 0, 1) == 2;
}

bool isAllyl(Array<S_KIV_AT*>& atoms) {
  // The double bond must lie between the first two atoms, which fixes the reading direction, and
  // the last test rules out a three-membered ring.
  return allCarbon(atoms, 3) && arrayBond(atoms, 0, 1) == 2 && arrayBond(atoms, 1, 2) == 1 &&
         !areNeighbours(atoms[0], atoms[2]);
}

// ---- group atoms kept out of chains ----

void markSpecific(ChemicalData* chem, KivBitSet& mask, bool parent) {
  // Bits are set and not cleared, so marks already in the mask survive. Without parent a match in
  // an active kind 1 row marks the atom; with parent it takes a row of seniority 41 while
  // structtype differs from 41.
  if (!chem) return;
  int n = mask.size() < chem->nAtoms() ? mask.size() : chem->nAtoms();
  int lo = ig_min < 0 ? 0 : ig_min;
  // The upper bound is inclusive, so it is clamped to the last row. If the range comes out empty,
  // no atom is marked.
  int hi = ig_max < kUpacGroupRows ? ig_max : kUpacGroupRows - 1;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT* a = &chem->atom(i);
    for (int r = lo; r <= hi; ++r) {
      const S_UPAC_GROUP& g = groups[r];
      if (!g.kind) break;
      // Role 0 asks for the group as a whole, so each atom that the row's recogniser accepts in
      // some role is marked, not just the central one.
      if (!g.state || g.kind != 1 || !g.recognise || !g.recognise(a, 0)) continue;
      if (!parent || (g.seniority == 41 && structtype != 41)) mask.setBit(i);
    }
  }
}

// ---- SMARTS anchored at an atom ----

bool matchStringFromAtom(ChemicalData* chem, S_KIV_AT* atom, unsigned flags,
                         const KivString& smarts, unsigned matchFlags, NumVector<int>* mapping,
                         NumVector<int>* mapping2, GVector<Chemical>& cache, int count) {
  // Tries the dot-separated parts of smarts in turn, as alternatives, and stops at the first that
  // matches from the atom. Parsed parts are kept in cache by their index alone, so one cache has
  // to stay with one smarts string.
  if (!chem || !atom || smarts.length() == 0 || chem->nAtoms() == 0) return false;
  // The atom must be one of chem's own: compared as addresses, not by a
  // subtraction that means nothing for another chemical's atom.
  std::uintptr_t first = reinterpret_cast<std::uintptr_t>(&chem->atom(0));
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(atom);
  // The order matters: the address must be known to be at or above the first atom before the
  // unsigned subtraction, which would otherwise wrap round to a huge value.
  if (at < first || (at - first) % sizeof(S_KIV_AT) != 0 ||
      (at - first) / sizeof(S_KIV_AT) >= std::uintptr_t(chem->nAtoms()))
    return false;
  int index = int((at - first) / sizeof(S_KIV_AT));
  const char* s = smarts.c_str();
  int n = smarts.length();
  int start = 0;
  // A count of -1 means no limit on the number of parts. In "C.N" the starts are 0 and 2, and then
  // 4 > 3 ends the loop.
  for (int i = 0; start <= n && (count == -1 || i < count); ++i) {
    int end = start;
    while (end < n && s[end] != '.') ++end;
    // Since i grows by one from 0 and an entry is added whenever it is missing, cache[i] stays in
    // step with part i, even for an empty part.
    if (i >= cache.size()) {
      KivString error;
      cache.append(Chemical(KivString(s + start, end - start), &error));
    }
    ChemicalData* q = cache[i].data();
    // A part that yielded no atoms is passed over, and the search goes on with the next one.
    if (q && q->nAtoms() > 0 &&
        chem->matchFromAtom(index, flags, q, matchFlags, mapping, mapping2))
      return true;
    start = end + 1;
  }
  return false;
}
