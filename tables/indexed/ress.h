// The field layout of a ZDB file: the field type codes, the file header
// (signature, version, field types, never-null bits, fixed string lengths,
// the size of the extra header), the per-row header (row signature, row
// size, presence bits of the nullable fields, lengths of the variable
// strings) and the index of row positions. All numbers are little-endian.
#ifndef VKB_TABLES_INDEXED_RESS_H
#define VKB_TABLES_INDEXED_RESS_H

#include <cstdio>  // for FILE

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"

class OBinStream;
class IBinStream;
class KivFindex;

// Field type codes, stored as one byte each in the file header.
enum RESS_FIELD_TYPE : unsigned char {
  RESS_NULL = 0,
  RESS_UINT1 = 1,
  RESS_UINT2 = 2,
  RESS_UINT4 = 3,
  RESS_UINT8 = 4,
  RESS_INT1 = 5,
  RESS_INT2 = 6,
  RESS_INT4 = 7,
  RESS_INT8 = 8,
  RESS_FLOAT4 = 9,
  RESS_FLOAT8 = 10,
  RESS_FSTRING1 = 41,   // fixed length, the length in 1 header byte
  RESS_FSTRING8 = 42,   // fixed length, the length in 8 header bytes
  RESS_VSTRING1 = 101,  // variable length, the length in 1 row byte
  RESS_VSTRING2 = 102,
  RESS_VSTRING4 = 103,
  RESS_VSTRING8 = 104
};

// Codes 101 to 104: the length of each value is stored in the row.
inline bool isVariableStringType(RESS_FIELD_TYPE t) { return t >= RESS_VSTRING1 && t <= RESS_VSTRING8; }

class RawEssence {
public:
  // Every reader answers one of these; 0 is success.
  enum ReadError : int {
    NoError = 0,
    ShortData = 1,         // the data ended before the item was complete
    SeekFailed = 2,
    BadSignature = 3,      // not a ZDB file
    BadRowSignature = 4,
    BadVersion = 5,        // the format version is not 1
    TooManyFields = 6,     // field count above 2147483647
    NegativeSize = 7,
    BadFieldType = 8,
    BadPresenceBits = 9,   // the presence bits do not cover the fields
    NoFile = 10,           // no file or no output vector
    Stopped = 11           // the progress callback asked to stop
  };
  // Progress: a title with the file size / 65536, "." with the position
  // reached / 65536 (non-zero stops), "\n" with -1 at the end.
  typedef int (*Progress)(const char* text, int value);

  static const unsigned int kFileSignature = 0x68B7A919u;
  static const unsigned int kRowSignature = 0x78B2A909u;
  // The largest row frame, extra header or string a reader takes: its
  // length must fit a signed 32-bit count.
  static const unsigned long kMaxBlock = 2147483646UL;

  RawEssence();
  ~RawEssence();

  // n fields of code 0, lengths 0, all present, none never-null.
  bool resize(int n);
  // Appends a field of width dfieldLen(type); no type check.
  bool addColumn(RESS_FIELD_TYPE type, bool nullable);
  // Appends a nullable fixed-length string field (codes 41 and 42 only).
  bool addFixedColumn(RESS_FIELD_TYPE type, unsigned long length);
  // Same field count, and per field the same type and never-null bit.
  bool isCompatibleWith(const RawEssence& o) const;
  // Starts a row: all present, variable lengths 0; returns rowDataSize.
  unsigned long newRow();
  void setNull(int i);
  unsigned long calcRowDataSize() const;

  // The header from the signature to the fixed lengths (everything before X).
  bool writeHeader(OBinStream& s) const;
  // Signature, version and field count, then resize.
  ReadError readSignature(IBinStream& s);
  // Field types, never-null bits, fixed lengths and X (x may be null).
  ReadError readHeaderBody(IBinStream& s, unsigned long* x);
  // Rewinds and reads the header up to and including X; the file is left
  // at the start of the extra header.
  ReadError readHeader(FILE* f, unsigned long* x);

  // Row signature, S, presence bits and variable-string lengths.
  bool writeRowHeader(OBinStream& s) const;
  // Row signature and S (s may be null); rowDataSize becomes S.
  ReadError readRowSignature(IBinStream& in, unsigned long* size);
  // The next 12 bytes of the file as a row signature; fewer than 12 at the
  // end of the file give error 0 and false.
  bool readNextRowSignature(FILE* f, unsigned long* size, ReadError* error);
  // Presence bits and variable lengths of a row whose signature was read.
  ReadError readRowHeaderBody(IBinStream& s);

  // Row start positions and the position behind the last row.
  ReadError createIndex(FILE* f, GVector<long>* offsets, long* end, Progress progress);
  // The same into a record index over the file.
  ReadError createIndex(FILE* f, KivFindex& index, Progress progress);

  static KivString fieldTypeAsString(RESS_FIELD_TYPE type);
  // "!" for a never-null field, the type's text, "[n]" or "[?]" beyond 1..10.
  KivString fieldAsString(int i) const;
  static int dfieldLen(RESS_FIELD_TYPE type);
  static int dfieldLenLen(RESS_FIELD_TYPE type);
  // The single exit of every read failure.
  static ReadError readError(ReadError e);

  GVector<RESS_FIELD_TYPE> types;
  GVector<unsigned long> fieldLengths;
  KivBitSet notNull;
  KivBitSet present;
  unsigned long fullRowSize;
  unsigned long rowDataSize;
};

#endif
