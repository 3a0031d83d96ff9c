// KivFindex: the byte-offset index of the records of an open text file, so
// that any record can be read by number without scanning again. So far it
// indexes delimited text (one record per line, quoted fields may span
// lines) and the sequence files whose entries begin with a start marker;
// the other record kinds join it later.
#ifndef VKB_BASE_KIVFINDEX_H
#define VKB_BASE_KIVFINDEX_H

#include <cstdio>  // for FILE

#include "base/kivfileformat.h"  // for the record kinds
#include "base/kivstring.h"      // for the record text
#include "base/numvector.h"      // for the offsets

class KivFindex {
public:
  // Progress: once with a title and the file size / 65536, after each block
  // with "." and the bytes read / 65536 (non-zero stops the build), once at
  // the end with "\n" and -1.
  typedef int (*Progress)(const char* text, int value);
  static constexpr int kBlockSize = 65536;

  KivFindex() : fileEnd(0), file(nullptr), current(-1) {}

  // Positions the reader at record i; false (current -1) outside the index.
  bool begin(int i);
  // Reads record current into record and moves on; false after the last.
  bool readRecord();
  // Indexes the entries of a file of the start-marker kinds: SWISS-PROT
  // ("ID   "), GenBank ("LOCUS ") and FASTA (">"). An entry begins at the
  // file start or after a line end followed by the marker and runs to the
  // next one (the last to the file end); text before the first is skipped.
  // maxEntries -1: no limit. Any other kind, or a null file, fails and
  // leaves the index as it was (kivfindex_services.cpp).
  bool buildIndex(KivFileFormat format, FILE* f, Progress progress, int maxEntries);
  // Indexes the lines of a delimited file; maxLines -1: all of them.
  bool buildCsvIndex(FILE* f, char separator, Progress progress, int maxLines);
  // The line index alone; either output may be null.
  static bool makeCsvIndex(FILE* f, char separator, NumVector<long>* offsetsOut, long* endOut,
                           Progress progress, int maxLines);

  int count() const { return offsets.size(); }

  NumVector<long> offsets;  // start of each record, ascending
  long fileEnd;             // just behind the last record
  FILE* file;               // the caller's; never closed here
  int current;              // the record readRecord reads next; -1: none
  KivString record;         // the text of the record read last
};

#endif
