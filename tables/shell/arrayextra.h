// Column display extras: the record ArrayExtra that an array (and so every
// table column) carries once an operation needs one — display name, colour
// text, width, format, component names and expression texts —
// with its life operations, its versioned binary form (version 4 written,
// 0 to 4 read). The colours of row marks (VekTable::labelColor) are
// defined beside them.
#ifndef VKB_TABLES_SHELL_ARRAYEXTRA_H
#define VKB_TABLES_SHELL_ARRAYEXTRA_H

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"

class OBinStream;
class IBinStream;

// A colour object that the display derives from colorSpec and caches.
class ArrayExtraColor {
public:
  virtual ~ArrayExtraColor() {}
};

class ArrayExtra {
public:
  enum { VERSION = 4, EXPRESSIONS = 5 };
  enum { GENERATING_EXPRESSION = 0, FILTER_EXPRESSION = 1 };

  ArrayExtra();
  ~ArrayExtra();
  ArrayExtra(const ArrayExtra&) = delete;
  ArrayExtra& operator=(const ArrayExtra&) = delete;

  // Destroys both caches and nulls the colour text.
  void clearColors();
  bool writeBinary(OBinStream* s) const;
  // Reads a form of version 0 to 4; fields the version lacks keep their
  // defaults, and expressions always ends with five entries.
  bool readBinary(IBinStream* s);

  static const KivString emptyString;

  ArrayExtraColor* colorCache1;  // owned, never copied or stored
  ArrayExtraColor* colorCache2;
  KivString displayName;
  KivString colorSpec;
  int width;                     // 0: not set
  KivString format;
  KivStringVector elementNames;  // shared with copies
  KivStringVector expressions;   // shared with copies
  int spare1;
  int spare2;
  signed char spareByte;
};

// The extras held in an array record's `extra` field. Those of an array in
// the scratch buffer are released with the buffer's part that holds it
// (releaseBufferArrayExtras), as the buffer runs no destructors.
ArrayExtra* demandArrayExtraField(void*& extra);
void freeArrayExtraField(void*& extra);
// Gives an array record's empty `extra` field the extras e (a copy the field
// then owns), kept for release like those demandArrayExtraField makes.
void setArrayExtraField(void*& extra, ArrayExtra* e);
// Deletes the extras of scratch arrays whose part of the buffer was given
// back; the command loop asks after it resets the buffer.
void releaseBufferArrayExtras();
// The extras of scratch arrays still held.
int bufferArrayExtraCount();
template <class A>
ArrayExtra* demandArrayExtra(A* array) {
  return demandArrayExtraField(array->extra);
}
template <class A>
void freeArrayExtra(A* array) {
  if (array) freeArrayExtraField(array->extra);
}
template <class A>
void clearColumnWidth(A* array) {
  if (array && array->extra) static_cast<ArrayExtra*>(array->extra)->width = 0;
}

// A copy for a new array (texts copied, vectors shared, no caches); null
// for null.
ArrayExtra* copyArrayExtra(const ArrayExtra* extra);

// The binary form in a new malloc'd block with its length, or null.
char* array_extra_as_bin(const ArrayExtra* extra, unsigned int* length);
// New extras read from the bytes, or null when they do not hold a form.
ArrayExtra* array_extra_from_bin(const char* bytes, unsigned int length);

#endif
