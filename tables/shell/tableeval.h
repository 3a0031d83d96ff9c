// The row evaluator of column expressions: an expression over the cells of
// one row (column short names, LABEL, ROW, SHELLVAR) evaluated for every
// row of a table; generated columns recomputed in dependency order; the
// build column command.
#ifndef VKB_TABLES_SHELL_TABLEEVAL_H
#define VKB_TABLES_SHELL_TABLEEVAL_H

#include "base/eval/kiveval.h"
#include "base/eval/subset.h"
#include "tables/shell/vektable.h"

class KivBitSet;
template <class T> class NumVector;

class VekTableEval : public KivEval {
public:
  explicit VekTableEval(const VekTable& table);
  VekTableEval(const VekTable& table, unsigned int rowMask);
  ~VekTableEval() override;

  KivStringVector supportedFunctions() const override;
  KivVariant funcI(int index, const KivVariantVector& args) const override;
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;

  // The value for every row as a collection; rows outside the mask hold a
  // copy of row 0's value.
  KivVariant evalEachRow();
  // The rows whose value of evalEachRow is true, read straight from the
  // cells when the expression compares an integer or real column with a
  // constant; false, with rows untouched, for any other expression.
  bool simpleRowTruths(KivBitSet& rows);

  SubSet dependencies;  // the columns the parsed expression names
  // The key of the inputs of the last evalEachRow, taken in its pass
  // (columnInputsKey); 0 for an expression that is not keyed.
  uint64_t inputsKey;
  VekTable table;
  unsigned int rowMask;
  int currentRow;
  int selfColumn;
  // Off: the simple shapes go through the tree walk like any other
  // expression (their results are the same).
  bool simpleShapes;
};

// Column col recomputed from its generating expression for the rows of
// rowMask, its inputs as they stand; 1, or 0 after a message (0 without one
// for col -1 or a null table).
int recalculateColumnValues(S_VATB* table, int col, unsigned int rowMask);
// Column col recomputed after the columns it depends on; state holds one
// byte per column (0 not visited, 2 being computed, 1 done).
bool recalculateColumnValuesInBatch(VekTable& table, NumVector<unsigned char>& state, int col,
                                    unsigned int rowMask);
// build column: the handler; syntax is the build command's whole text.
int vkBuildColumn(const char* syntax);

#endif
