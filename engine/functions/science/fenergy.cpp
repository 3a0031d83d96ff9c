// The built-in function Energy: the sum of named terms as the last energy
// evaluation left them, and the energy of each selected residue from an
// evaluation with residue shares over the terms given (or those active).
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
#include "engine/objects/build/ictree.h"      // vkcoat
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // n_slat, fnNextRes
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"  // mkbfdbay
#include "engine/shell/interp/termsel.h"   // setEnergyTerms
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM, cm_*
#include "engine/shell/vars/vkvars.h"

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

// The sum of the last values of the terms listed in text; 0 after [1470].
int termSum(const char* name, const char* text, double* sum) {
  *sum = 0;
  const char* p = text ? text : "";
  for (;;) {
    while (*p && !std::isalnum(static_cast<unsigned char>(*p))) p++;
    const char* start = p;
    while (*p && !delimiter(*p)) p++;
    if (p == start) return 1;
    const std::string token(start, static_cast<size_t>(p - start));
    const int t = termOf(token);
    if (t < 0) return wrer("[1470] Energy(s_terms): unrecognized term \"%s\" in  %s()", token.c_str(), name);
    *sum += sh->terms[t].val;
  }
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
int residueEnergies(S_CMWD* w, const char* name, int slot, const char* terms) {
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
  SavedTerms saved(list);
  if (list) setEnergyTerms(terms, TERMS_RESET);
  if (!evaluate()) return 0;
  double sum = 0, squares = 0;
  int k = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < r->size; re = fnNextRes(re, slot), k++) {
    const double e = re->ml && re->ml->ob == ob ? re->reey : 0;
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
  // The conformation-stack forms need the stacks of the energy terms.
  if (gefuar(0, "D(sc)", &text, &c))
    return c->code == cm_stack ? notSupported() : fe::wrongArguments(called.c_str());
  if (gefuar(0, "D(c)", &c) || gefuar(0, "T(ci)", &c, &i))
    return c->code == cm_conf || c->code == cm_stack ? notSupported() : fe::wrongArguments(called.c_str());
  if (gefuar(0, "D(a)", &a)) return fe::residueEnergies(w, called.c_str(), fnSlotOf(a), nullptr);
  if (gefuar(0, "D(as)", &a, &text)) return fe::residueEnergies(w, called.c_str(), fnSlotOf(a), text);
  // The normalised forms need the residue-type energy statistics.
  if (gefuar(0, "D(ac)", &a, &c))
    return c->code == cm_base || c->code == cm_simple ? notSupported() : fe::wrongArguments(called.c_str());
  return fe::wrongArguments(called.c_str());
}
