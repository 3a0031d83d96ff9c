// KivVariantRowEval: the expression evaluator over one table row. Names of
// columns become column references whose values come from the current row,
// and a parsed expression that has the shape of a row filter turns into a
// TableFilter tree, or is refused with the reason in words.
#ifndef VKB_BASE_EVAL_KIVVARIANTROWEVAL_H
#define VKB_BASE_EVAL_KIVVARIANTROWEVAL_H

#include "base/eval/kiveval.h"
#include "base/eval/tablefilter.h"
#include "base/values/kivstringvector.h"

class KivVariantRowEval : public KivEval {
public:
  KivVariantRowEval(const KivStringVector& names, const GVector<KivVariantType>& types);

  // The first column whose name equals name byte for byte; -1 otherwise.
  int columnIndexByName(const KivString& name) const;

  // The value of column index in row.
  KivVariant funcI(int index, const KivVariantVector& args) const override;
  // A column's index with its type; UnknownName, BadArgumentCount for a
  // column written as a call, IndexTooLarge beyond the own index range.
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;

  // What a leaf of the parsed expression names: a column (column >= 0) or
  // a constant (value); false for a built-in call or an unknown leaf.
  bool noopNodeValue(const KivEvalNode* node, int& column, KivVariant& value,
                     bool allowColumnNames) const;
  // The filter node for an expression node, filling current; null with
  // the reason in *error (when given).
  TableFilterRef evalNodeToFilter(TableFilter& filter, TableFilterBase* current,
                                  const KivEvalNode* node, KivString* error,
                                  bool allowColumnNames);
  TableFilterRef evalOperationNodeToFilter(TableFilter& filter, TableFilterBase* current,
                                           const KivEvalNode* node, KivString* error);
  // The filter of the parsed expression; false (root null) when it has none.
  bool initializeFilter(TableFilter& filter, KivString* error);

  KivStringVector columnNames;
  GVector<KivVariantType> columnTypes;
  KivVariantVector row;  // the current row's values, one per column
  bool namesAsColumns;   // named constants and built-ins may name columns

private:
  static TableFilterBase* nodeToFill(TableFilterBase* current);
  TableFilterRef comparisonToFilter(TableFilter& filter, TableFilterBase* current,
                                    const KivEvalNode* node, KivString* error);
  TableFilterRef leafToFilter(TableFilterBase* current, const KivEvalNode* node,
                              KivString* error, bool allowColumnNames);
};

#endif
