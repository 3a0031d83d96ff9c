// Least forms of the services of later subsystems that the selection
// language calls: the selected-display test, the
// molecular formula, the class letter of a torsion type and the model-view
// matrix of the display.
#include "engine/objects/model/selection_services.h"

#include <cstdio>
#include <cstring>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"

namespace selection_services {

struct Element {
  char symbol[4];
  int count;
};

// Hill order: carbon first, hydrogen second, then alphabetical.
int hillRank(const char* symbol) {
  if (!std::strcmp(symbol, "C")) return 0;
  if (!std::strcmp(symbol, "H")) return 1;
  return 2;
}

bool hillBefore(const Element& a, const Element& b) {
  int ra = hillRank(a.symbol), rb = hillRank(b.symbol);
  if (ra != rb) return ra < rb;
  return std::strcmp(a.symbol, b.symbol) < 0;
}

}  // namespace selection_services

using namespace selection_services;

bool isDisplaySelected(const S_OB*) { return false; }

char* chemFormula(const S_ML* molecule, int, int) {
  enum { MAX_ELEMENTS = 64 };
  Element elements[MAX_ELEMENTS];
  int n = 0;
  for (const S_RE* re = molecule->firstRes; re; re = re->next)
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      if (!a->code || isVirtual(a) || !a->code->element[0]) continue;
      char symbol[4] = {0};
      std::memcpy(symbol, a->code->element, 3);
      int k = 0;
      while (k < n && std::strcmp(elements[k].symbol, symbol)) k++;
      if (k == n) {
        if (n == MAX_ELEMENTS) continue;
        std::memcpy(elements[n].symbol, symbol, sizeof symbol);
        elements[n++].count = 0;
      }
      elements[k].count++;
    }
  for (int i = 1; i < n; i++)  // insertion sort: a handful of elements
    for (int j = i; j > 0 && hillBefore(elements[j], elements[j - 1]); j--) {
      Element t = elements[j];
      elements[j] = elements[j - 1];
      elements[j - 1] = t;
    }
  char* text = bsnew(static_cast<size_t>(n) * 14);
  if (!text) return nullptr;
  char* p = text;
  *p = 0;
  for (int i = 0; i < n; i++) {
    p += std::sprintf(p, "%s", elements[i].symbol);
    if (elements[i].count > 1) p += std::sprintf(p, "%d", elements[i].count);
  }
  return text;
}

char torsionClass(int tNum) {
  if (!sh->toty || tNum < 0 || tNum >= FF_TOTY_START) return '-';
  const S_TOTY& t = sh->toty[tNum];
  // The force field keeps the type's class in its reference character.
  return t.defined && t.reference ? t.reference : '-';
}

bool currentModelView(double*) { return false; }
