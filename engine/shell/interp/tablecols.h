// Shell-table columns and array helpers of the interpreter: columns and
// headers found by name, flag or item kind; the plot header after a column
// rename; the chemical name column; the row assignment from a collection;
// qualified real arrays made sortable; small array conversions. The
// parray and string header makers are VekEnv's (engine/shell/interp/vekenv.h).
#ifndef VKB_ENGINE_SHELL_INTERP_TABLECOLS_H
#define VKB_ENGINE_SHELL_INTERP_TABLECOLS_H

#include "base/values/numvector.h"  // for ivectorToRangeString

class KivString;
class KivStringVector;
struct S_CMWD;
struct S_VADBAY;
struct S_VAPTAY;
struct S_VASTAY;
struct S_VATB;

// The index of the first column (headers false) or header (true) whose own
// name (after the table's name and its point) matches name, compared from
// the character after name's first point when it has one; exactly or as a
// prefix, by bytes or ignoring case. -1 for a null table or name or no match.
int columnIndexByName(const S_VATB* table, const char* name, bool headers, bool caseSensitive,
                      bool prefix);
int fntbay(const S_VATB* table, const char* name, bool headers, bool caseSensitive, bool prefix);
// The first column sharing a flag bit with mask whose word type is type (42:
// any); -1 when none.
int findColumnByMask(const S_VATB* table, unsigned int mask, int type);
// The chemical column named mol (kind 1), else the first parray column of
// the kind (0: any); -1 when none fits.
int findParrayColumn(const S_VATB* table, int kind);
// 1 when the table has a chemical column (*chemical) and then the first of
// the columns label, labels, name, names in *label (-1 without); else 0.
int isChemPatternsTable(const S_VATB* table, int* chemical, int* label);

// Rewrites "word=old" into "word=new" in the strings of the table's string
// array header "plot"; the number of strings changed.
int correctTableHeaders(S_VATB* table, const char* oldName, const char* newName);

// The name column of a chemical column: copied from the chemicals (row or
// -1 for all; create makes the column when missing), or into them.
void setChemNameFromParray(S_VAPTAY* chemicals, int row, bool create);
void setChemNameFromSarray(S_VASTAY* names, int row);
// The chemical view options of the parray's table from a feature text:
// replaced with flag 0x400000, cleared with 0x100, else added. 1, or 0
// after the message.
int setChemicalViewOptions(S_VAPTAY* chemicals, const char* text, unsigned int flags);

// table[index] = value with a collection value: the checks of the row
// assignment. 0 without effect unless the value is a parray of collections;
// 0 after the message of a failed check.
int tableAssign(S_VATB* table, const S_CMWD* index, const S_CMWD* value);
// Replaces the texts of a string array by copies of the vector's; 1, or 0
// when memory runs out.
int vector2stay(S_VASTAY* array, const KivStringVector& texts);
// A new temporary record of word type 6, 8, 10, 12, 14, 16, 18, 20 or 40
// (a parray of kind itemKind); null for any other type.
void* mkbfva(int type, int itemKind);
// Real values with qualifiers become plain values in the order they stand
// for (undetermined values last either way), and back.
void rarraySortPrepare(S_VADBAY* array, bool descending);
void rarraySortPost(S_VADBAY* array);
// "1:3,5,7:8" for 1, 2, 3, 5, 7, 8; "" for an empty vector.
KivString ivectorToRangeString(const NumVector<int>& values);

// ---- readers (engine/shell/interp/rdarrays.cpp)
// The read command's string array reader: the file named by the next
// string argument into the variable `name` (null: name= or the file's base
// name). 1, or 0 after the message; a failed read leaves no variable.
int rdSarray(const char* name);
// An XML (flag bit 59) or JSON file into a one-item collection variable.
int rdXmlOrJSON(const char* file, const char* name, unsigned long long flags);

#endif
