// The table record's three homes and its handle VekTable: a shell table in
// the table store, a table in the result buffer (freed with the buffer) and
// a free-standing heap table (flag 0x200000, freed by kill); the handle's
// life operations, lookups of columns and headers by name, and the rules
// for good column names.
#ifndef VKB_ENGINE_SHELL_VEKTABLE_H
#define VKB_ENGINE_SHELL_VEKTABLE_H

#include "base/gvector.h"          // for columnTypes
#include "base/kivstring.h"
#include "base/kivstringvector.h"  // for the name lists

struct S_VAANY;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAPTAY;
struct S_VADB;
struct S_VATB;

// A table record with room for nCol + nHeader descriptors (left for the
// caller to fill) and nRow row words of 1: in the result buffer, or on the
// heap marked free-standing. Null when the record cannot be had.
S_VATB* newTable(bool inBuffer, int nCol, int nHeader, int nRow);
// The text after the first point of text, or text itself (not a copy).
const char* checkcolname(const char* text);

// A handle on a table record; it owns nothing, and every operation answers
// false, null, 0 or -1 for a null handle.
class KivColor;

class VekTable {
public:
  static const char* const molecularNameColumn;          // "Molecule Name"
  static const char* const molecularNameColumnInternal;  // "NAME_"

  VekTable() : t(nullptr) {}
  explicit VekTable(S_VATB* record) : t(record) {}

  S_VATB* record() const { return t; }
  bool isNull() const { return t == nullptr; }

  // Life.
  void make(int nRow);           // a new free-standing table
  void makeInBuffer(int nRow);   // a new result-buffer table
  // The table variable `name`: a new one, or the existing table emptied of
  // its descriptors; null after the variable machinery's refusal.
  void makeInShell(const KivString& name, int nRow, bool unused);
  bool isInBuffer() const;
  // Frees a free-standing table and nulls the handle; other homes stay.
  void kill();
  // Deletes the shell table variable holding the record, descriptors too.
  static void killInShell(VekTable table);
  // Gives a table without rows and columns its rows; false otherwise.
  bool resizeEmptyTable(int nRow);

  // Checks and indices.
  bool assertCorrectness() const;
  int descIndex(const S_VAANY* record) const;

  // Lookups: the first descriptor of the name decides; a different type
  // (or item kind) gives null. The parray lookups set *index even then.
  S_VAIIAY* findIarrayColumnByName(const char* name, int* index = nullptr) const;
  S_VADBAY* findRarrayColumnByName(const char* name, int* index = nullptr) const;
  S_VASTAY* findSarrayColumnByName(const char* name, int* index = nullptr) const;
  S_VAPTAY* findParrayColumnByName(const char* name, int kind, int* index = nullptr) const;
  S_VADB* findRHeaderByName(const char* name, int* index = nullptr) const;
  S_VAPTAY* findParrayHeaderByName(const char* name, int kind, int* index = nullptr) const;
  // Headers whose name begins with name, ignoring case.
  S_VAPTAY* findParrayHeaderByNameStart(const char* name, int kind, int* index = nullptr) const;
  // The first string column flagged 0x200000, else the first string column.
  int findNameColumn() const;
  bool isEmptySarrayColumn(int col) const;
  int maxColLength() const;

  // Column names.
  KivString validColumnName(const KivString& text) const;
  // A good name whose full name is free for a variable of word type type;
  // *index gets the index of such a variable of that name, else -1.
  KivString validNewColumnName(const KivString& text, int type, int* index) const;
  static KivString& addValidColumnName(int prefixLength, KivStringVector& names,
                                       const KivString& text);
  static KivStringVector makeValidNames(int prefixLength, const KivStringVector& texts);
  KivStringVector columnNames(bool shortNames) const;
  GVector<int> columnTypes() const;

  // True when most of the first 20 strings parse as SMILES (f / n <= 0.3
  // in single precision, n the whole count).
  static bool isSmiles(const S_VASTAY* array);
  // The colour of row mark `mark`: 0x010101 (no colour) for 0, else piece
  // mark - 1 of the setting GUI.tableRowMarkColors (engine/shell/arrayextra.cpp).
  static KivColor labelColor(int mark);

private:
  int findTyped(const char* name, bool headers, int type, int* index) const;
  S_VAPTAY* findParray(int i, int kind, int* index) const;

  S_VATB* t;
};

#endif
