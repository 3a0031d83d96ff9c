// Shell tables of chemicals and reactions read by the table readers of
// structure files, looked at in tests: a table by name, its shape and the
// cells of one column as texts.
#ifndef VKB_TESTS_ENGINE_IO_READ_CHEMTABLEFIXTURE_H
#define VKB_TESTS_ENGINE_IO_READ_CHEMTABLEFIXTURE_H

#include <cstdio>
#include <cstring>
#include <string>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/io/read/rdtextfixture.h"

namespace chemtablefixture {

class ChemTableReaderTest : public rdtextfixture::ReaderTest {
protected:
  S_VATB* table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  // "rows: name:kind ..." with kinds P (chemicals), X (reactions), I, R, S.
  std::string shape(const char* name) {
    const S_VATB* t = table(name);
    if (!t) return "none";
    std::string s = std::to_string(t->nRow) + ":";
    for (int k = 0; k < t->nCol; k++) {
      const S_VAANY* v = static_cast<const S_VAANY*>(t->tb[k]);
      const char* dot = std::strchr(v->name, '.');
      s += std::string(" ") + (dot ? dot + 1 : v->name) + ":";
      switch (t->tbty[k]) {
        case WD_PARRAYCONST:
          s += static_cast<const S_VAPTAY*>(v)->itemKind == PT_REACTION ? "X" : "P";
          break;
        case WD_IARRAYCONST: s += "I"; break;
        case WD_RARRAYCONST: s += "R"; break;
        case WD_SARRAYCONST: s += "S"; break;
        default: s += "?"; break;
      }
    }
    return s;
  }
  // The cells of column col joined by "|": "%g" numbers ("ND" for a real
  // not determined), texts ("(null)" for none), "#n" the atom count of a
  // chemical, "r>p" the reactant and product counts of a reaction, "-" for
  // no item; "no column" when the table has none of that name.
  std::string cells(const char* name, const char* col) {
    const S_VATB* t = table(name);
    for (int k = 0; t && k < t->nCol; k++) {
      const S_VAANY* v = static_cast<const S_VAANY*>(t->tb[k]);
      const char* dot = std::strchr(v->name, '.');
      if (std::strcmp(dot ? dot + 1 : v->name, col) != 0) continue;
      std::string s;
      for (int i = 0; i < t->nRow; i++) {
        if (i) s += "|";
        s += cell(t->tbty[k], v, i);
      }
      return s;
    }
    return "no column";
  }

private:
  static std::string cell(int type, const S_VAANY* v, int i) {
    char b[64];
    switch (type) {
      case WD_IARRAYCONST: return std::to_string(static_cast<const S_VAIIAY*>(v)->pt[i]);
      case WD_RARRAYCONST: {
        const S_VADBAY* a = static_cast<const S_VADBAY*>(v);
        if (a->spec && a->spec[i] == 1) return "ND";
        std::snprintf(b, sizeof b, "%g", a->pt[i]);
        return b;
      }
      case WD_SARRAYCONST: {
        const char* c = static_cast<const S_VASTAY*>(v)->pt[i];
        return c ? c : "(null)";
      }
      case WD_PARRAYCONST: {
        const S_VAPTAY* p = static_cast<const S_VAPTAY*>(v);
        if (!p->pt[i]) return "-";
        if (p->itemKind == PT_REACTION) {
          const Reaction* r = static_cast<const Reaction*>(p->pt[i]);
          return std::to_string(r->reactants.size()) + ">" + std::to_string(r->products.size());
        }
        const ChemicalData* d = static_cast<const ChemicalData*>(p->pt[i]);
        return d->atoms ? "#" + std::to_string(d->atoms->count) : "-";
      }
    }
    return "";
  }
};

}  // namespace chemtablefixture

#endif
