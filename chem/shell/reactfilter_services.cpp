// Least form of the product filter of reactions over arrays: without the
// chemical expression evaluator every expression is refused, so a run
// with a filter ends before its first combination.
#include "chem/shell/reactfilter_services.h"

#include "base/values/kivstring.h"
#include "chem/model/chemical.h"

struct ReactFilter {
  GVector<Chemical> rgroups;
};

ReactFilter* reactFilterCompile(const char*, KivString* error) {
  if (error) *error = KivString("filter expressions are not supported");
  return nullptr;
}

GVector<Chemical>* reactFilterRgroups(ReactFilter* f) { return f ? &f->rgroups : nullptr; }

bool reactFilterAccepts(ReactFilter*, ChemicalData*) { return true; }

void reactFilterFree(ReactFilter* f) { delete f; }
