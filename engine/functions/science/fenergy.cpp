// The built-in function Energy: the sum of named terms as the last energy
// evaluation left them, the energies of the conformations of the loaded
// stack, a table of the active terms of one conformation, and the energy
// of each selected residue from an evaluation with residue shares over the
// terms given (or those active), optionally set off against the reference
// energies of the residue types.
#include "engine/functions/science/fenergy.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/energy.h"     // TM_*
#include "engine/forcefield/energy/pairlists.h"  // mksfli
#include "engine/forcefield/energy/residueenergy.h"
#include "engine/forcefield/energy/surface.h"  // vksfac
#include "engine/functions/objects/fnsel.h"     // fnSlotOf
#include "engine/functions/objects/ftable.h"    // tableResult
#include "engine/functions/science/reeyfu.h"
#include "engine/objects/build/ictree.h"      // vkcoat
#include "engine/objects/model/confstack.h"  // S_AK, S_CF
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // n_slat, fnNextRes
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"  // mkbfdbay
#include "engine/shell/interp/termsel.h"   // setEnergyTerms
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM, cm_*
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"

namespace fenergy {

const char* const kSyntax =
    "returns previously calculated energies. Syntax:\n  Energy( <s_terms> ) => r_energy, e.g. (\"el,gp\")\n  "
    "Energy( [<s_terms>] stack|conf ) => R_energies_ofAllConfs\n  Energy(stack|conf <i_conf> ) => "
    "T_tableWithEnergyTerms_for_i\n  Energy( rs_ [base|simple] )  => R_resEnergies. base: E-Emean, simple: "
    "normalized energies\n";

// The energy terms proper; the three totals follow them in the table.
const int kTerms = TM_FUNC;

int wrongArguments(const char* name) { return wrer("[1477] wrong arguments in %s. %s", name, kSyntax); }

bool delimiter(char c) { return c && std::strchr(" []{}:()=&^|+-*/<>,!~", c); }

// The entry whose code is the token, -1 when none.
int termOf(const std::string& token) {
  for (int t = 0; t <= TM_PNLT; t++)
    if (sh->terms[t].code && token == sh->terms[t].code) return t;
  return -1;
}

// Calls f(entry) for each term listed in text, left to right; 0 after
// [1470].
template <class F>
int forTerms(const char* name, const char* text, F f) {
  const char* p = text ? text : "";
  for (;;) {
    while (*p && !std::isalnum(static_cast<unsigned char>(*p))) p++;
    const char* start = p;
    while (*p && !delimiter(*p)) p++;
    if (p == start) return 1;
    const std::string token(start, static_cast<size_t>(p - start));
    const int t = termOf(token);
    if (t < 0) return wrer("[1470] Energy(s_terms): unrecognized term \"%s\" in  %s()", token.c_str(), name);
    f(t);
  }
}

// The sum of the last values of the terms listed in text; 0 after [1470].
int termSum(const char* name, const char* text, double* sum) {
  *sum = 0;
  return forTerms(name, text, [&](int t) { *sum += sh->terms[t].val; });
}

// ---- the conformation stack

const S_CF* conformation(const S_AK* stack, int i) {
  return reinterpret_cast<const S_CF*>(static_cast<const char*>(stack->data) +
                                       static_cast<long long>(i) * stack->blocks * CF_BLOCK);
}

bool stackLoaded() { return sh->ak && sh->ak->count > 0 && sh->ak->data; }

// A term's value in a conformation: the 26 terms are stored, the totals
// stand for the conformation's energy, the penalty for its further value.
double confTerm(const S_CF* cf, int t) {
  if (t < kTerms) return cf->terms[t];
  return t == TM_PNLT ? cf->further : cf->energy;
}

S_VADBAY* confArray(S_CMWD* w, const char* name) {
  S_VADBAY* r = mkbfdbay(sh->ak->count);
  if (!r) {
    wrongArguments(name);
    return nullptr;
  }
  w->type = WD_RARRAYCONST;
  w->value = r;
  return r;
}

// Energy( <s_terms> stack ): per conformation the sum of the listed terms.
int stackTermSums(S_CMWD* w, const char* name, const char* text) {
  if (!stackLoaded()) return wrer("[1471] stack is not loaded in function %s", name);
  S_VADBAY* r = confArray(w, name);
  if (!r) return 0;
  return forTerms(name, text, [&](int t) {
    for (int i = 0; i < r->size; i++) r->pt[i] += confTerm(conformation(sh->ak, i), t);
  });
}

// Energy( stack|conf ): the total energy of every conformation.
int stackTotals(S_CMWD* w, const char* name) {
  if (!stackLoaded()) return wrer("[1471] stack is not loaded in function %s", name);
  S_VADBAY* r = confArray(w, name);
  if (!r) return 0;
  for (int i = 0; i < r->size; i++) r->pt[i] = conformation(sh->ak, i)->energy;
  return 1;
}

// Energy( stack|conf <i> ): the active terms of conformation i.
int stackTable(S_CMWD* w, const char* name, int i) {
  if (!stackLoaded()) return wrer("[1472] stack is not loaded in function %s", name);
  const int n = sh->ak->count;
  if (i < 1 || i > n) return wrer("[1473] conf number (%d) is out of limits [1:%d] in function Energy()", i, n);
  const S_CF* cf = conformation(sh->ak, i - 1);
  KivStringVector codes;
  NumVector<double> values;
  for (int t = 0; t < kTerms; t++) {
    if (!sh->terms[t].active) continue;
    codes.append(KivString(sh->terms[t].code ? sh->terms[t].code : ""));
    values.append(cf->terms[t]);
  }
  if (codes.size() == 0) return wrer("[1474] no terms are active in function %s", name);
  VekTable table;
  table.makeInBuffer(codes.size());
  if (table.isNull() || !table.addSarrayColumn("hd", codes, -1, 0) || !table.addRarrayColumn("ey", values, -1, 0))
    return wrongArguments(name);
  return tableResult(w, table.record());
}

// The active flags of the energy terms pushed onto their saved bytes and
// cleared; popped back when the scope ends.
class SavedTerms {
public:
  explicit SavedTerms(bool save) : saved_(save) {
    if (!saved_) return;
    for (int t = 0; t < kTerms; t++) {
      S_TERM& e = sh->terms[t];
      e.saved = static_cast<unsigned char>(e.saved * 2 + (e.active ? 1 : 0));
      e.active = 0;
    }
  }
  ~SavedTerms() {
    if (!saved_ || !sh) return;
    for (int t = 0; t < kTerms; t++) {
      S_TERM& e = sh->terms[t];
      e.active = e.saved & 1u;
      e.saved = static_cast<unsigned char>(e.saved >> 1);
    }
  }
  SavedTerms(const SavedTerms&) = delete;
  SavedTerms& operator=(const SavedTerms&) = delete;

private:
  bool saved_;
};

bool on(int t) { return sh->terms[t].active != 0; }

// The three method preferences and the soft van der Waals cap of the
// reference evaluation, set to its values and put back when the scope ends.
class SavedMethods {
public:
  explicit SavedMethods(bool save) : saved_(save) {
    if (!saved_) return;
    for (int k = 0; k < 3; k++) {
      S_VAPREF* p = preference(k);
      choice_[k] = p ? p->current : 0;
      if (p && kReference[k] < p->nItems) p->current = kReference[k];
    }
    soft_ = settingReal("vwSoftMaxEnergy", 0);
  }
  ~SavedMethods() {
    if (!saved_ || !sh) return;
    for (int k = 0; k < 3; k++)
      if (S_VAPREF* p = preference(k)) p->current = choice_[k];
    setSettingReal("vwSoftMaxEnergy", soft_);
  }
  SavedMethods(const SavedMethods&) = delete;
  SavedMethods& operator=(const SavedMethods&) = delete;

private:
  // vwMethod "soft", ffMethod "ecepp", electroMethod "distance dependent".
  static constexpr int kReference[3] = {1, 0, 1};
  static S_VAPREF* preference(int k) {
    static const char* const kNames[3] = {"vwMethod", "ffMethod", "electroMethod"};
    return static_cast<S_VAPREF*>(settingRecord(kNames[k], WD_PREFERENCE));
  }
  bool saved_;
  int choice_[3] = {0, 0, 0};
  double soft_ = 0;
};

// Residue energies as they are, set off against the mean of the residue
// type, or normalised by its spread too.
enum { RE_PLAIN = 0, RE_BASE = 1, RE_SIMPLE = 2 };

// The energies of the residues of the current object; 1, or 0 when a
// set-up step failed (after its message).
int evaluate() {
  // fugd1 sets every residue energy of the object to 0 first.
  vkcoat();
  if (!mksfli(sh->slat1, sh->slat2, 0)) return 0;
  fugd1();
  if (on(TM_EN) || on(TM_SF)) {
    double total = 0;
    if (!vksfac(sh->slat1, sh->slat2, &total, 0)) return 0;
  }
  return 1;
}

// Energy( <a> [<s_terms>] ): the energy of every selected residue, its
// count in i_out and two norms of the values in r_out and r_2out.
int residueEnergies(S_CMWD* w, const char* name, int slot, const char* terms, int mode) {
  const int n = n_slat(LEVEL_RESIDUE, slot);
  if (n <= 0) return wrer("[1475] Energy(a..):  no residues selected");
  S_OB* ob = sh->cuob;
  if (!ob || ob->type != 0) return wrer("[1476] Energy(rs): cannot calculate residue energies for non-VEK objects");
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrongArguments(name);
  w->type = WD_RARRAYCONST;
  w->value = r;
  // A list that does not begin with a letter counts as no list.
  const bool list = terms && std::isalpha(static_cast<unsigned char>(terms[0]));
  SavedTerms saved(list || mode != RE_PLAIN);
  SavedMethods methods(mode != RE_PLAIN);
  if (mode != RE_PLAIN)
    for (int t : {TM_VW, TM_14, TM_HB, TM_EL, TM_TO, TM_EN, TM_SF}) sh->terms[t].active = 1;
  else if (list)
    setEnergyTerms(terms, TERMS_RESET);
  if (!evaluate()) return 0;
  if (mode != RE_PLAIN && on(TM_SS) && settingOn("l_warn"))
    wrwarn(" Warning> incompatible terms. Use set terms only \"vw,14,hb,el,to,sf,en\"\n");
  double sum = 0, squares = 0;
  int k = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < r->size; re = fnNextRes(re, slot), k++) {
    double e = re->ml && re->ml->ob == ob ? re->reey : 0;
    if (mode != RE_PLAIN) e -= reeyfu(re->name, 1);
    if (mode == RE_SIMPLE) e /= reeyfu(re->name, 0);
    r->pt[k] = e;
    sum += e;
    squares += e * e;
  }
  setSettingInteger("i_out", n);
  setSettingReal("r_out", sum / std::sqrt(static_cast<double>(n)));
  setSettingReal("r_2out", std::sqrt(squares / n));
  return 1;
}

}  // namespace fenergy

int f_eNERGY(S_CMWD* w) {
  namespace fe = fenergy;
  const char* name = static_cast<const char*>(w->value);
  const std::string called = name ? name : "Energy";
  const char* text = nullptr;
  S_CMWD* c = nullptr;
  S_VASLAT* a = nullptr;
  int i = 0;
  if (gefuar(0, "d(s)", &text)) {
    double sum = 0;
    if (!fe::termSum(called.c_str(), text, &sum)) return 0;
    w->real = sum;
    w->code = 0;
    return 1;
  }
  if (gefuar(0, "D(sc)", &text, &c))
    return c->code == cm_stack ? fe::stackTermSums(w, called.c_str(), text) : fe::wrongArguments(called.c_str());
  if (gefuar(0, "D(c)", &c))
    return c->code == cm_conf || c->code == cm_stack ? fe::stackTotals(w, called.c_str())
                                                     : fe::wrongArguments(called.c_str());
  if (gefuar(0, "T(ci)", &c, &i))
    return c->code == cm_conf || c->code == cm_stack ? fe::stackTable(w, called.c_str(), i)
                                                     : fe::wrongArguments(called.c_str());
  if (gefuar(0, "D(a)", &a)) return fe::residueEnergies(w, called.c_str(), fnSlotOf(a), nullptr, fe::RE_PLAIN);
  if (gefuar(0, "D(as)", &a, &text))
    return fe::residueEnergies(w, called.c_str(), fnSlotOf(a), text, fe::RE_PLAIN);
  if (gefuar(0, "D(ac)", &a, &c)) {
    if (c->code == cm_base) return fe::residueEnergies(w, called.c_str(), fnSlotOf(a), nullptr, fe::RE_BASE);
    if (c->code == cm_simple) return fe::residueEnergies(w, called.c_str(), fnSlotOf(a), nullptr, fe::RE_SIMPLE);
    return fe::wrongArguments(called.c_str());
  }
  return fe::wrongArguments(called.c_str());
}
