// Least form of the default pharmacophore point types, until the
// pharmacophore family (fingerprints and pharmacophores) is built and
// replaces this file: the name, SMARTS and label of the eleven default
// rows, in table order, which is all that the SMARTS reading needs.
#include "chem/model/chemdata.h"
#include "chem/model/ph4types.h"

namespace ph4type_services_cpp {

struct Row {
  const char* name;
  const char* smarts;
  const char* code;
};

// Labels shared by several rows: readers take the first row's SMARTS.
const Row kRows[] = {
    {"Negative", "C(~[O;D1])~[O;D1]", "[Qn]"},
    {"Negative", "P(~[O;D1])(~[O;D1])(~[O;D1])~*", "[Qn]"},
    {"Negative", "S(~[O;D1])(~[O;D1])(~*)~*", "[Qn]"},
    {"Positive", "[N;D3;$(N(-[*;^3])(-[*;^3])-[*;^3])]", "[Qp]"},
    {"Positive", "[N;D2;$(N(-[*;^3])-[*;^3])]", "[Qp]"},
    {"Positive", "[N;D1;$(N-[*;^3])]", "[Qp]"},
    {"Positive", "C(~[N;D1])~[N;D1]", "[Qp]"},
    {"HBA", "[O,S&v2,N&^2&X2,N&^1&X1,N&^3&X3]", "[Qa]"},
    {"HBD", "[!C;!H0]", "[Qd]"},
    {"Aromatic", "a", "[Qm]"},
    {"Hydrophobic", "[C&!$(C=O)&!$(C#N),S&^3,#17,#15,#35,#53]", "[Qh]"},
    {nullptr, nullptr, nullptr},
};

}  // namespace ph4type_services_cpp

const GVector<Ph4TypeDesc>& ChemicalData::defaultPh4Types() {
  // Built on the first call, then the same for the rest of the process.
  static const GVector<Ph4TypeDesc> types = [] {
    GVector<Ph4TypeDesc> v;
    for (const ph4type_services_cpp::Row* r = ph4type_services_cpp::kRows; r->name; ++r) {
      Ph4TypeDesc t;
      t.name = r->name;
      t.smarts = r->smarts;
      t.code = r->code;
      v.append(t);
    }
    return v;
  }();
  return types;
}
