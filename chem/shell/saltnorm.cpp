// Normalisation of functional groups and removal of salt fragments over
// arrays of chemicals, with their progress lines. The rules and the salt
// dictionary come from the engine's data tables (read once per shell);
// the dictionary borrows the structures of those tables and of the
// user's list, so neither may change while a removal runs.
#include "chem/shell/saltnorm.h"

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/model/bondorders3d.h"  // NormRule, norm_rules
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemtables.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"  // findParrayColumn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace saltnorm_cpp {

const int kStep = 20;  // chemicals per progress step

// A rule's patterns parsed, and the elements its pattern names outright (a
// chemical lacking one of them cannot match it).
struct S_PARSED_RULE {
  Chemical from, to;
  std::bitset<128> elements;
};

S_PARSED_RULE parsedRule(const NormRule& rule) {
  S_PARSED_RULE r;
  r.from = Chemical(KivString(rule.pattern), nullptr);
  r.to = Chemical(KivString(rule.replacement ? rule.replacement : ""), nullptr);
  if (r.from.isNull()) return r;
  for (int i = 0; i < r.from->nAtoms(); i++) {
    const S_KIV_AT& a = r.from->atom(i);
    const int e = a.common.element;
    if (e > 1 && e < 104 && !a.alsIndex && !a.common.negate) r.elements.set(size_t(e));
  }
  return r;
}

// The built-in table never changes: parsed once, not per chemical array.
const std::vector<S_PARSED_RULE>& builtInRules() {
  static const std::vector<S_PARSED_RULE> parsed = [] {
    std::vector<S_PARSED_RULE> v;
    for (int r = 0; norm_rules[r].pattern; r++) v.push_back(parsedRule(norm_rules[r]));
    return v;
  }();
  return parsed;
}

std::bitset<128> elementsOf(const ChemicalData* c) {
  std::bitset<128> e;
  for (int i = 0; i < c->nAtoms(); i++) {
    const int x = c->atom(i).common.element;
    if (x > 0 && x < 128) e.set(size_t(x));
  }
  return e;
}

bool textColumn(const S_VATB* t, int k) {
  return (t->tbty[k] | 1) == WD_SARRAY && t->tb[k] && static_cast<const S_VASTAY*>(t->tb[k])->pt &&
         static_cast<const S_VASTAY*>(t->tb[k])->size >= t->nRow;
}

// The rules of the rule table when it has the one shape it may have: rows,
// and exactly three text columns (from, to, name). The texts stay the
// table's; empty when the shape differs.
GVector<NormRule> tableRules(const S_VATB* t) {
  GVector<NormRule> rules;
  if (!t || !t->tb || !t->tbty || t->nRow < 1 || t->nCol != 3) return rules;
  for (int k = 0; k < 3; k++)
    if (!textColumn(t, k)) return rules;
  const S_VASTAY* from = static_cast<const S_VASTAY*>(t->tb[0]);
  const S_VASTAY* to = static_cast<const S_VASTAY*>(t->tb[1]);
  const S_VASTAY* name = static_cast<const S_VASTAY*>(t->tb[2]);
  for (int i = 0; i < t->nRow; i++) {
    // A row without a pattern would end the list early; it has no group.
    if (!from->pt[i] || !*from->pt[i]) continue;
    rules.append(NormRule{from->pt[i], to->pt[i] ? to->pt[i] : "", name->pt[i], 1});
  }
  return rules;
}

// The texts of the matched dictionary entries joined by ".".
void writeMatches(const GVector<Chemical>& dictionary, const NumVector<int>& matched, S_VASTAY* smiles,
                  S_VASTAY* names, int position) {
  std::string s, m;
  for (int k = 0; k < matched.size(); k++) {
    int e = matched[k];
    if (e < 0 || e >= dictionary.size() || dictionary[e].isNull()) continue;
    ChemicalData* entry = dictionary[e].data();
    if (!s.empty() || !m.empty()) {
      s += ".";
      m += ".";
    }
    KivString text = entry->smiles(6, -1);
    if (!text.isNull()) s += text.c_str();
    m += entry->chemName().c_str();
  }
  if (position >= smiles->size || position >= names->size || !smiles->pt || !names->pt) return;
  char* a = msncpy(s.c_str(), -1);
  char* b = msncpy(m.c_str(), -1);
  if (!a || !b) {
    free(a);
    free(b);
    return;
  }
  if (smiles->pt[position] != sh->emptyText) free(smiles->pt[position]);
  if (names->pt[position] != sh->emptyText) free(names->pt[position]);
  smiles->pt[position] = a;
  names->pt[position] = b;
}

// The salt dictionary of the options: the user's list first, then the
// system file's structures unless the list stands alone.
GVector<Chemical> dictionary(const S_VAPTAY* saltList, int options) {
  GVector<Chemical> d;
  if (options & SALT_SIMPLE) return d;
  if (saltList) d = parray2chemarray(saltList, false, -1);
  if (saltList && !(options & SALT_ADD)) return d;
  S_VATB* t = rdGetTable(settingText("s_vekhome"), "SALTDICT.sdf", true, nullptr, SYSTABLE_READ | SYSTABLE_QUIET_MISSING, "sys_");
  int column = t ? findParrayColumn(t, 1) : -1;
  if (column < 0) {
    if (settingOn("l_warn")) wrou(" Warning> cannot find SALTDICT.sdf file. Switching to simple mode\n");
    return d;
  }
  GVector<Chemical> system = parray2chemarray(static_cast<const S_VAPTAY*>(t->tb[column]), false, t->nRow);
  for (int k = 0; k < system.size(); k++)
    if (!system[k].isNull()) d.append(system[k]);
  return d;
}

}  // namespace saltnorm_cpp

int ChemContainer<ChemicalData*>::normalize(uint32_t mask, ChemicalData* const* chemicals, int n,
                                            const NormRule* rules, int nRules,
                                            int (*progress)(const char*, int)) {
  using saltnorm_cpp::kStep;
  if (n < 0 || !chemicals) n = 0;
  if (nRules < 0) {
    nRules = 0;
    while (rules && rules[nRules].pattern) nRules++;
  }
  if (!rules) nRules = 0;
  if (progress) progress(" Normalizing", int((long long)nRules * n / kStep));
  int total = 0;
  long long p = 0;
  const bool builtIn = rules == norm_rules;
  std::vector<std::bitset<128>> present(static_cast<size_t>(n));
  for (int i = 0; i < n; i++)
    if (chemicals[i]) present[i] = saltnorm_cpp::elementsOf(chemicals[i]);
  for (int r = 0; r < nRules; r++) {
    const NormRule& rule = rules[r];
    if (!(rule.ruleFlags & mask) || !rule.pattern) continue;
    const saltnorm_cpp::S_PARSED_RULE own = builtIn ? saltnorm_cpp::S_PARSED_RULE() : saltnorm_cpp::parsedRule(rule);
    const saltnorm_cpp::S_PARSED_RULE& parsed = builtIn ? saltnorm_cpp::builtInRules()[r] : own;
    const Chemical& from = parsed.from;
    const Chemical& to = parsed.to;
    for (int i = 0; i < n; i++) {
      ChemicalData* c = chemicals[i];
      if (c) {
        const bool may = (parsed.elements & ~present[i]).none();
        int k = !may || from.isNull() || to.isNull() ? 0 : c->replaceExact(from, to, 0, false);
        if (k > 0) present[i] = saltnorm_cpp::elementsOf(c);
        if (k > 0) c->processChemical_new(true);
        total += k;
        if (progress && p % kStep == 0 && progress(".", int(p / kStep))) break;
      }
      p++;
    }
  }
  if (progress) progress("Done\n", -1);
  return total;
}

int chemical_normalize(ChemicalData* const* chemicals, int n) {
  S_VATB* t = rdGetTable(settingText("s_vekhome"), "CHEMNORMRULES.tab", false, nullptr, SYSTABLE_READ | SYSTABLE_QUIET_MISSING, "sys_");
  GVector<NormRule> rules = saltnorm_cpp::tableRules(t);
  if (rules.size() > 0)
    return ChemContainer<ChemicalData*>::normalize(1, chemicals, n, &rules[0], rules.size(), rdots);
  return ChemContainer<ChemicalData*>::normalize(1, chemicals, n, norm_rules, -1, rdots);
}

int chemical_remove_salt(ChemicalData* const* chemicals, int n, const S_VAIIAY* rows, const S_VAPTAY* saltList,
                         S_VASTAY* outSmiles, S_VASTAY* outNames, int options) {
  using saltnorm_cpp::kStep;
  if (n < 0 || !chemicals) n = 0;
  GVector<Chemical> salts = saltnorm_cpp::dictionary(saltList, options);
  bool outputs = outSmiles && outNames;
  bool info = settingOn("l_info");
  int count = rows ? (rows->pt ? rows->size : 0) : n;
  if (info) rdots(" Removing salts ..", count / kStep);
  int changed = 0;
  NumVector<int> matched;
  for (int k = 0; k < count; k++) {
    if (info && k % kStep == 0 && rdots(".", k / kStep)) break;
    long long position = rows ? (long long)rows->pt[k] - 1 : k;
    if (position < 0 || position >= n) continue;
    ChemicalData* c = chemicals[position];
    matched.clear();
    if (c && c->removeSalts(salts, outputs ? &matched : nullptr)) changed++;
    if (outputs) saltnorm_cpp::writeMatches(salts, matched, outSmiles, outNames, int(position));
  }
  if (info) rdots("Done\n", -1);
  return changed;
}
