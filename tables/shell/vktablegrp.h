// Group aggregates VKTableGrp: one output column of a group-by, bound to a
// source column with an operation; it collects the cells of one group,
// computes the group's result and is cleared for the next group.
#ifndef VKB_TABLES_SHELL_VKTABLEGRP_H
#define VKB_TABLES_SHELL_VKTABLEGRP_H

#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"

enum VKTableGrpOp {
  GRP_UNIQ = 0,
  GRP_MEAN = 1,
  GRP_MIN = 2,
  GRP_MAX = 3,
  GRP_FIRST = 4,
  GRP_LAST = 5,
  GRP_RMSD = 6,
  GRP_SUM = 7,
  GRP_REFMIN = 8,
  GRP_REFMAX = 9,
  GRP_COUNT = 10
};

class VKTableGrp {
public:
  VKTableGrp() = default;
  ~VKTableGrp();
  VKTableGrp(VKTableGrp&& o) noexcept;
  VKTableGrp& operator=(VKTableGrp&& o) noexcept;
  VKTableGrp(const VKTableGrp&) = delete;
  VKTableGrp& operator=(const VKTableGrp&) = delete;

  // Binds column col of the table of store index table, with the default
  // operation of its kind and its own name.
  void setIndex(int table, int col);
  // False (nothing changed) for an unknown name or one refused for the
  // source kind.
  bool setOperation(const KivString& text);
  bool setName(const KivString& text);

  void addValue(int value, int row);
  void addValue(const KivVariant& value, int row);
  // A real cell with its qualifier (E_DBSPEC).
  void addReal(double value, int qualifier, int row);
  void addValue(const char* text, int row);
  void addValue(const void* item, int row);
  // The cells rows[0..n-1] of source column array (a shell array of
  // srcType), as n calls of the addValue of its kind in that order.
  void addRows(const void* array, const int* rows, int n);

  int calc_ii();
  // The 64-bit sum of the collected integers (sum only).
  long long calcSum64() const;
  KivVariant calc_db();
  KivString calc_st(const char* separator);
  void* calc_pt();
  void clear();

  std::vector<const char*> strings;  // texts of the source table's cells
  std::vector<int> ints;
  // Collected reals with their qualifiers, side by side.
  std::vector<double> values;
  std::vector<unsigned char> qualifiers;
  std::vector<void*> items;           // owned copies
  int counted = 0;                    // cells seen (count only)
  int srcType = 42;
  int itemKind = 0;
  int resultType = 42;
  int column = -1;
  int* minPos = nullptr;
  int* maxPos = nullptr;
  VKTableGrpOp operation = GRP_UNIQ;
  KivString name = KivString("");

private:
  int compareValues(size_t a, size_t b) const;
  KivVariant valueAt(size_t i) const;
  int handedOut = -1;  // the item calc_pt gave away
};

#endif
