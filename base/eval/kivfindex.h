// KivFindex: the byte-offset index of the entries of an open text file
// (molecules of SD files, lines of SMILES or delimited text, sequence
// entries, mmCIF data blocks, entries between caller-given markers), so that
// any entry can be read by number without scanning again. The file is
// scanned once in 64 KiB blocks; BufferedRegexMatcher is the state of the
// block-wise marker scanner behind the pattern indexes.
#ifndef VKB_BASE_EVAL_KIVFINDEX_H
#define VKB_BASE_EVAL_KIVFINDEX_H

#include <cstdio>  // for FILE

#include "base/io/kivfileformat.h"  // for the entry kinds
#include "base/io/kivregex.h"       // for the gap pattern of the marker scanner
#include "base/values/kivstring.h"      // for the entry text
#include "base/values/numvector.h"      // for the offsets

class KivFindex {
public:
  // Progress: once with a title and the file size / 65536, after blocks
  // with "." and the position reached / 65536 (non-zero stops the build),
  // once at the end with "\n" and -1.
  typedef int (*Progress)(const char* text, int value);
  // Receives the warnings of the pattern scan.
  typedef int (*MessageCallback)(const char* text);
  static constexpr int kBlockSize = 65536;

  KivFindex() : fileEnd(0), file(nullptr), current(-1), messageCallback(nullptr) {}

  // Positions the reader at entry i; false (current -1) outside the index.
  bool begin(int i);
  // Reads entry current into record from the present file position and
  // moves on; false without a current entry, for an entry of 2147483647
  // bytes or more, or when the file gives fewer bytes.
  bool readRecord();
  // Indexes the file by its kind: SWISS-PROT, GenBank, FASTA and mmCIF by
  // their start markers, SD and SMILES files by their end markers, CSV
  // (with or without a header line) by lines. maxEntries -1: no limit. Any
  // other kind, or a null file, fails and leaves the index as it was.
  bool buildIndex(KivFileFormat format, FILE* f, Progress progress, int maxEntries);
  // Indexes the lines of a delimited file; maxLines -1: all of them.
  bool buildCsvIndex(FILE* f, char separator, Progress progress, int maxLines);
  // The line index alone; either output may be null.
  static bool makeCsvIndex(FILE* f, char separator, NumVector<long>* offsetsOut, long* endOut,
                           Progress progress, int maxLines);
  // Indexes the entries that begin with the separator end + begin (the
  // virtual text end + tail in front of the file lets the first entry start
  // at byte 0); extra is "gap/tail" as for makeFilePatternIndex.
  bool makePatternIndex(FILE* f, const KivString& begin, const KivString& end, Progress progress,
                        int maxEntries, const KivString& extra);
  // The pattern index alone. afterEnd false: an entry starts where a
  // separator end + begin is found; true: an entry starts behind each
  // separator, its gap (the part of extra before the first slash, a regular
  // expression anchored there) and its tail (the part after the slash,
  // backslash escapes decoded). endOut must not be null; offsetsOut may be.
  // Both markers empty: false.
  static bool makeFilePatternIndex(FILE* f, const KivString& begin, const KivString& end,
                                   NumVector<long>* offsetsOut, long* endOut, Progress progress,
                                   MessageCallback message, int maxEntries,
                                   const KivString& extra, bool afterEnd);

  int count() const { return offsets.size(); }

  NumVector<long> offsets;          // start of each entry, ascending
  NumVector<long> lengths;          // bytes of each entry; null unless loaded from an index file
  long fileEnd;                     // just behind the last entry
  FILE* file;                       // the caller's; never closed here
  int current;                      // the entry readRecord reads next; -1: none
  KivString record;                 // the text of the entry read last
  MessageCallback messageCallback;  // warnings of the pattern scan; null: none
};

// The state of the marker scan over the virtual text V = prefix + file,
// read in blocks that keep the last len(separator) - 1 bytes of the block
// before. positions are file positions of the entry starts found so far,
// ascending: a boundary that does not lie beyond the one before (a
// separator found again inside its own gap or tail) starts nothing.
class BufferedRegexMatcher {
public:
  BufferedRegexMatcher(const KivString& begin, const KivString& end, const KivString& extra,
                       int maxCount);

  // Scans the buffer [buf, buf + n), whose first byte is V position base
  // and whose bytes from fresh on are newly read. Stops at the limit.
  void scan(const char* buf, int n, long base, int fresh, bool afterEnd);
  // The file has ended at file position size: a boundary held back at the
  // end of the last buffer is recorded there.
  void finish(long size);

  bool limitReached;
  KivString separator;  // end followed by begin
  KivString prefix;     // end followed by tail: V's bytes before the file
  NumVector<long> positions;
  int maxCount;         // -1: no limit
  bool heldBack;        // a boundary waits for the next block
  KivRegex gapPattern;  // "^" + gap, option 2; uncompiled without extra
  KivString tail;

private:
  // An end-marker boundary being decided: inside the gap, or with tailDone
  // bytes of the tail matched; value once decided.
  struct Pending {
    long value;
    bool decided;
    bool inGap;
    int tailDone;
  };
  // Records one entry start; reaching maxCount + 1 sets limitReached.
  void record(long filePosition);
  // Goes on deciding p from buffer index at; false while the buffer ends
  // first.
  bool advance(Pending& p, const char* buf, int n, int at, long base) const;
  // Records the decided boundaries at the front of the queue, in order.
  void flush();

  bool gapOn_;                // gapPattern compiled
  long searchFrom_;           // V position where the next search starts
  GVector<Pending> pending_;  // boundaries not yet recorded, in file order
  int pendingFrom_;           // first element of pending_ not yet recorded
  RegexLiteralFinder finder_;  // the separator of two or more bytes
};

#endif
