// The sites that carry one value per residue: the secondary-structure site
// (segments with a kind character each, to and from strings such as
// "__HHHH___EEE_") and the surface-accessibility site (a value 0 to 250
// per covered position, to and from the shell's accessibility strings).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_RESIDUESITES_H
#define VKB_ENGINE_SEQUENCE_ALIGN_RESIDUESITES_H

#include "base/values/gvector.h"    // for the values
#include "base/values/numvector.h"  // for the kinds
#include "engine/sequence/align/asite.h"

// Kind 1. kinds[k] is the character of segment k; '_' (no structure) is
// never stored.
class ASite_SStruct : public ASite {
public:
  enum : char { NoStructure = '_' };

  ASite_SStruct() : ASite(SStruct) {}
  // Removes the kind of the segment of point i with the range.
  void removeRange(int i) override;
  ASite* makeCopy() const override { return new ASite_SStruct(*this); }
  bool writeBinaryExtra(OBinStream* s) const override;
  // Refuses kinds that are not one per segment.
  bool readBinaryExtra(IBinStream* s) override;

  // Rebuilds the site from a per-residue string (length -1: C-string
  // length): every run of a character other than '_' is a segment.
  bool fromSeqLenString(const char* text, int length);
  // n characters: the kinds over the segments, '_' elsewhere.
  bool writeToSeqLenString(char* buffer, int n) const;
  // The segment covering position p, or -1.
  int segmByPoint(int p) const;
  // The kind at position p, '_' outside every segment.
  char typeByIndex(int p) const;
  // Appends the segment start..end (one point when equal) after the
  // existing ones; a kind of '_' appends nothing.
  void appendSStruct_h(char kind, int start, int end);

  NumVector<char> kinds;
};

// Kind 2. values holds one value per covered position, in position order;
// 250 stands for a relative accessibility of 1.
class ASite_Surface : public ASite {
public:
  enum : int { MaxValue = 250 };

  ASite_Surface() : ASite(Surface) {}
  ASite* makeCopy() const override { return new ASite_Surface(*this); }
  bool writeBinaryExtra(OBinStream* s) const override;
  // Refuses values that are not one per covered position.
  bool readBinaryExtra(IBinStream* s) override;

  // The range 0..n-1 with values from the accessibility characters.
  bool fromVekAccessibility(const char* text, int n);
  // The range 0..n-1 with values from relative accessibilities.
  bool setAccessibility(int n, const double* x);
  // n characters, '!' where the site has no value.
  bool writeVekAccessibility(char* buffer, int n) const;

  // After the positions were shifted by a residue edit (n positions
  // inserted or deleted at p): the values follow their positions, and an
  // inserted position that the site now covers gets 0.
  void followShift(const RangeList<int>& before, int p, int n, bool inserted);

  static unsigned char valueOfChar(unsigned char c);
  static unsigned char valueOfReal(double x);
  // Characters '!' (0) to 127 (250 and above).
  static char charOfValue(unsigned char v);

  GVector<unsigned char> values;

private:
  // Empties the site; unless nothing is given (or n <= 0), covers 0..n-1
  // and returns the n values to fill.
  unsigned char* coverFirst(int n, bool given);
};

#endif
