// The data-field columns of the chemical table readers (RD and mol2): one
// integer, real or string column per field name met, typed by its first
// value, found again without regard to case, and added to the table after
// the structure column once every record is read.
#ifndef VKB_CHEM_SHELL_TABLEFIELDS_H
#define VKB_CHEM_SHELL_TABLEFIELDS_H

#include <string>
#include <vector>

class KivVariant;
class VekTable;

class FieldColumns {
public:
  explicit FieldColumns(int rows) : rows_(rows) {}
  // A column name taken by the structure column: fields of that name are
  // skipped, whatever their value.
  void reserve(const char* name);
  // value into row of the column name (any case), added by the value's
  // kind when new; converted to the kind of an existing column.
  void store(const char* name, int row, const KivVariant& value);
  // The columns added to t in the order they were met; string cells
  // never left null. False when one could not be added.
  bool addTo(VekTable& t) const;

private:
  enum { INT, REAL, TEXT, RESERVED };
  struct Column {
    std::string name;
    int kind;
    std::vector<int> ints;
    std::vector<double> reals;
    std::vector<std::string> texts;
  };
  int find(const char* name) const;
  int rows_;
  std::vector<Column> columns_;
};

#endif
