// The molecular formula of an engine molecule in Hill order, over its
// heavy atoms, all atoms or the atoms of a selection mask.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_CHEMFORMULA_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_CHEMFORMULA_H

#include <map>
#include <string>

struct S_ML_;
struct S_AT_;

// Modes of chemFormula; any other mode is a selection mask.
enum : unsigned int { FORMULA_HEAVY = 3, FORMULA_ALL = 7 };

// The formula of the molecule's atoms that the mode admits: C, then H
// (not for heavy atoms), then each capital letter alone and with its
// lower-case letters a to z; a count of 2 or more follows its symbol.
// Appended to out when given; otherwise a text of its own, valid until the
// next call. Symbols of another shape (the virtual atom's v) are left out.
const char* chemFormula(const S_ML_* molecule, unsigned int mode, std::string* out = nullptr);

// The element symbol of an atom's type, first letter upper-cased; "" for
// none.
std::string formulaSymbol(const S_AT_* atom);
// Appends the Hill-order text of symbol counts (H left out unless withH).
void hillFormula(const std::map<std::string, long>& counts, bool withH, std::string* out);

#endif
