// chemFormula: the Hill-order formula of a molecule, counted over the
// element symbols of its atoms' types.
#include "engine/functions/science/chemformula.h"

#include <cctype>
#include <map>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms

namespace chemformula {

// Any mode other than the two named ones is a bit mask, and one bit shared with the atom's selMask
// is enough.
bool counts(const S_AT* a, unsigned int mode) {
  if (mode == FORMULA_ALL) return true;
  if (mode == FORMULA_HEAVY) return a->name[0] != 'h' && a->name[0] != 'H';
  return (a->selMask & mode) != 0;
}

}  // namespace chemformula

// The type's symbol with its first letter upper-cased ("v" stays).
std::string formulaSymbol(const S_AT* a) {
  // An atom without a type or symbol gives an empty text, which chemFormula leaves uncounted.
  if (!a->code || !a->code->element[0]) return std::string();
  const char* e = a->code->element;
  if (e[0] == 'v' && (!e[1] || e[1] == ' ')) return "v";
  std::string s(1, static_cast<char>(std::toupper(static_cast<unsigned char>(e[0]))));
  if (e[1] && e[1] != ' ') s += static_cast<char>(std::tolower(static_cast<unsigned char>(e[1])));
  return s;
}

// Appends to out and works on a copy, because each written symbol is erased: C 2, H 6, O 1 gives
// "C2H6O", and the alphabetical pass cannot repeat C or H.
void hillFormula(const std::map<std::string, long>& counts, bool withH, std::string* out) {
  std::map<std::string, long> n = counts;
  auto put = [&](const std::string& s) {
    auto it = n.find(s);
    if (it == n.end() || it->second == 0) return;
    *out += s;
    if (it->second > 1) *out += std::to_string(it->second);
    n.erase(it);
  };
  put("C");
  if (withH) put("H");
  // Each single letter precedes its two-letter symbols; keys without an upper-case first letter,
  // such as "v", are never written.
  for (char c = 'A'; c <= 'Z'; c++) {
    put(std::string(1, c));
    for (char d = 'a'; d <= 'z'; d++) put(std::string(1, c) + d);
  }
}

// With out given, the formula is appended to its present text; otherwise the result lies in a
// static string that the next such call overwrites.
const char* chemFormula(const S_ML_* molecule, unsigned int mode, std::string* out) {
  using namespace chemformula;
  static std::string own;
  std::string& t = out ? *out : own;
  if (!out) own.clear();
  if (!molecule) return t.c_str();
  std::map<std::string, long> n;
  for (const S_RE* re = molecule->firstRes; re; re = re->next)
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (counts(a, mode)) {
        const std::string s = formulaSymbol(a);
        if (!s.empty()) n[s]++;
      }
  hillFormula(n, mode != FORMULA_HEAVY, &t);
  return t.c_str();
}
