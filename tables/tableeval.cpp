// The row evaluator of column expressions and the generated columns.
#include "tables/tableeval.h"

#include "base/kivvariant.h"
#include "base/kivvariantvector.h"
#include "base/numvector.h"

// Binds an evaluator to a table and a row mask, with mask 1 as the default. It resolves no
// function names and yields null variants, and the recalculation and build functions return 0 or
// false without touching their arguments.
VekTableEval::VekTableEval(const VekTable& t) : VekTableEval(t, 1) {}
VekTableEval::VekTableEval(const VekTable& t, unsigned int mask)
    : table(t), rowMask(mask), currentRow(-1), selfColumn(-1) {}
// No row or column is current after construction; both indices start at -1.
VekTableEval::~VekTableEval() {}
KivStringVector VekTableEval::supportedFunctions() const { return KivStringVector(); }
KivVariant VekTableEval::funcI(int, const KivVariantVector&) const { return KivVariant(); }
int VekTableEval::funcHash(const KivString&, int, KivVariantType&) { return UnknownName; }
KivVariant VekTableEval::evalEachRow() { return KivVariant(); }
int recalculateColumnValues(S_VATB*, int, unsigned int) { return 0; }
bool recalculateColumnValuesInBatch(VekTable&, NumVector<unsigned char>&, int, unsigned int) { return false; }
int vkBuildColumn(const char*) { return 0; }
