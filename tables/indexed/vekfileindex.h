// VekFileIndex: entry positions and entry texts of a text database read
// through a loaded index table (the S_IXHD of a table with flag 0x2000).
// Failures print their message and close both files.
#ifndef VKB_TABLES_INDEXED_VEKFILEINDEX_H
#define VKB_TABLES_INDEXED_VEKFILEINDEX_H

struct S_VATB;
class KivFindex;
class KivString;
template <class T>
class NumVector;

class VekFileIndex {
public:
  VekFileIndex();
  ~VekFileIndex();
  VekFileIndex(const VekFileIndex&) = delete;
  VekFileIndex& operator=(const VekFileIndex&) = delete;

  // Opens the index file of an index table; false for a null table, one
  // without the index flag, without a header or without database files,
  // and after the message when the file does not open.
  bool openIndex(S_VATB* table);
  void closeIndex();
  // The position and length of entry (0-based) from its record; false
  // after the message.
  bool readEntryPos(int entry, long long* position, long long* length);
  // Directory + file name + extension of database file fileNo; the null
  // string for a null table, one without a header or a number outside.
  static KivString databaseFilename(const S_VATB* table, int fileNo);
  // The text of entry; the null string after the message.
  KivString readEntry(int entry);
  // Prints what failed (the database file or the index file, or
  // "Interrupted") and closes both files; false.
  bool fileError(bool database);
  // The positions and lengths of the listed entries given to index, with
  // fileEnd 0; false (index unchanged) after a failed read.
  static bool makeIndex(S_VATB* table, KivFindex* index, const NumVector<int>& entries);

private:
  int indexFd_;
  int dataFd_;
  int dataFileNo_;
  S_VATB* table_;
};

#endif
