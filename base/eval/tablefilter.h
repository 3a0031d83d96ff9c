// Row filters: a small shared tree whose leaves are conditions on one
// column (Mass > 300) and whose inner nodes join their children with AND or
// OR, together with the column names and types it refers to. The tree is
// edited node by node, answers which kinds of condition suit a column type
// and writes itself back as an expression text.
#ifndef VKB_BASE_EVAL_TABLEFILTER_H
#define VKB_BASE_EVAL_TABLEFILTER_H

#include <cstdint>  // for the node's count

#include "base/eval/mapping.h"          // for the filterable columns
#include "base/values/gvector.h"          // for children and types
#include "base/values/kivpointer.h"       // for URefPointer
#include "base/values/kivstring.h"        // for texts
#include "base/values/kivstringvector.h"  // for the column names
#include "base/values/kivvariant.h"       // for condition values

// The kind of an operation node; -1: none.
enum E_FL_OP : int { FL_OP_NONE = -1, FL_OP_AND = 0, FL_OP_OR = 1 };

// The kind of a condition; -1: none.
enum E_FL_TY : int {
  FL_TY_NONE = -1,
  FL_TY_SET = 0,      // != null
  FL_TY_NOT_SET = 1,  // == null
  FL_TY_EQ = 2,
  FL_TY_NEQ = 3,
  FL_TY_GT = 4,
  FL_TY_GTE = 5,
  FL_TY_LS = 6,
  FL_TY_LSE = 7,
  FL_TY_STARTS = 8,
  FL_TY_NOT_STARTS = 9,
  FL_TY_ENDS = 10,
  FL_TY_NOT_ENDS = 11,
  FL_TY_CONTAINS = 12,
  FL_TY_NOT_CONTAINS = 13,
  FL_TY_MATCH = 14,
  FL_TY_NOT_MATCH = 15,
  FL_TY_IN = 16,
  FL_TY_NOT_IN = 17
};

// How filter kinds are offered to a user: style 0 also offers "value is
// set" for every column type.
typedef int FilterStyle;

class TableFilterBase {
public:
  explicit TableFilterBase(int op) : operation(op), refCount(0) {}
  virtual ~TableFilterBase();
  TableFilterBase(const TableFilterBase&) = delete;
  TableFilterBase& operator=(const TableFilterBase&) = delete;

  virtual void negate() = 0;
  virtual int maxDepth() const = 0;
  // A new node of the same content, held by no one yet.
  virtual TableFilterBase* makeCopy() const = 0;

  bool isCondition() const { return operation < 0; }

  int operation;  // E_FL_OP; -1 for a condition
  int32_t refCount;
};

typedef URefPointer<TableFilterBase> TableFilterRef;

class TableFilterOperation : public TableFilterBase {
public:
  explicit TableFilterOperation(int kind) : TableFilterBase(kind) {}

  // AND and OR trade places and every child is negated; shared children
  // are copied first, so only this tree changes.
  void negate() override;
  int maxDepth() const override;
  // Shares the children vector.
  TableFilterBase* makeCopy() const override;

  // & for AND, | for OR, -1 otherwise; and back.
  static int toEvalOperation(int kind);
  static int fromEvalOperation(int op);

  GVector<TableFilterRef> children;
};

class TableFilterCondition : public TableFilterBase {
public:
  TableFilterCondition()
      : TableFilterBase(-1), filterType(FL_TY_NONE), negated(false), valid(true), column(-1) {}

  void negate() override { negated = !negated; }
  int maxDepth() const override { return 0; }
  TableFilterBase* makeCopy() const override;

  // The kind of the comparison operator (with the value deciding between
  // set and equal); stored as filterType.
  E_FL_TY setFilterFromEvalOperation(int op);
  // The operator of a kind; kinds 0 and 1 set value to null. -1 unknown.
  static int toEvalFormat(int kind, KivVariant& value);
  // Takes the text converted to the column type (or a pattern) as value;
  // stored as valid.
  bool setValueAndValidate(const KivString& text, KivVariantType columnType);

  E_FL_TY filterType;
  bool negated;
  bool valid;
  int column;
  KivVariant value;
};

class TableFilter {
public:
  void setColumnInfo(const KivStringVector& names, const GVector<KivVariantType>& types);

  static GVector<E_FL_TY> listSupportedFiltersForType(KivVariantType type, FilterStyle style);
  static bool isSupportedFilterForType(KivVariantType type, int kind, FilterStyle style);
  static E_FL_TY defaultFilterForType(KivVariantType type);
  static TableFilterOperation* newOperation(int kind, TableFilterBase* first);

  // The operation whose children hold node, with the child's position.
  TableFilterOperation* findParentIn(TableFilterBase* start, const TableFilterBase* node,
                                     int* index) const;
  TableFilterOperation* findParentOf(const TableFilterBase* node, int* index) const;
  void addAndConditionToNode(TableFilterBase* node, TableFilterBase* condition);
  void removeNode(TableFilterBase* node);

  // Null without a root or without column names.
  KivString toFilterString() const;
  KivString toFilterString(const TableFilterBase* node) const;

  TableFilterRef root;
  KivStringVector columnNames;
  GVector<KivVariantType> columnTypes;
  Mapping filterableColumns;

private:
  bool pathTo(TableFilterBase* from, const TableFilterBase* node,
              GVector<TableFilterBase*>& path) const;
  void makePathPrivate(GVector<TableFilterBase*>& path, int last);
  void replaceAt(GVector<TableFilterBase*>& path, int i, TableFilterBase* by);
};

#endif
