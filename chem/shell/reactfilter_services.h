// Least form of the product filter that reactions over arrays apply: an
// expression compiled once, the reactant parts it names R1, R2 ..., and
// its verdict on one product. The chemical expression evaluator is not in
// the engine yet, so no expression compiles.
#ifndef VKB_CHEM_SHELL_REACTFILTER_SERVICES_H
#define VKB_CHEM_SHELL_REACTFILTER_SERVICES_H

#include "base/values/gvector.h"

class Chemical;
class ChemicalData;
class KivString;
struct ReactFilter;

// The compiled expression text, or null with the evaluator's error text
// in error (empty when it has none).
ReactFilter* reactFilterCompile(const char* text, KivString* error);
// The filter's R-group values: value k is the chemical named R(k+1).
GVector<Chemical>* reactFilterRgroups(ReactFilter* f);
// Whether the expression is true for product.
bool reactFilterAccepts(ReactFilter* f, ChemicalData* product);
void reactFilterFree(ReactFilter* f);

#endif
