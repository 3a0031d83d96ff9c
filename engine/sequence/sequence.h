// The Sequence handle (alphabet, shared residue codes, sites and strings)
// and the residue alphabets. This is the handle interface that the sequence
// subsystem fills in; until then the binary form reports failure and the
// default alphabet encodes only its 26 letters.
#ifndef VKB_ENGINE_SEQUENCE_SEQUENCE_H
#define VKB_ENGINE_SEQUENCE_SEQUENCE_H

#include "base/gvector.h"          // for the site vector
#include "base/kivpointer.h"       // for URefPointer
#include "base/kivstringvector.h"  // for the string vector
#include "base/numvector.h"        // for the residue codes

class OBinStream;
class IBinStream;

// Maps residue letters to codes, the code being the letter's position in
// the alphabet's letter table; letters are matched without regard to case.
class Alphabet {
public:
  explicit Alphabet(const char* letters) : letters_(letters) {}
  virtual ~Alphabet() {}

  // The codes of the first length bytes of text; a null vector when a byte
  // is no letter of the alphabet.
  NumVector<char> fromString(const char* text, int length) const;
  // The letters of the codes; a code outside the table gives "?".
  KivString toString(const NumVector<char>& codes) const;

private:
  const char* letters_;
};

// The built-in default alphabet of the 26 letters A to Z.
class AlphabetU26 : public Alphabet {
public:
  AlphabetU26() : Alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZ") {}
  static const AlphabetU26 a;
};

// A feature site of a sequence, shared by counted pointers.
class SequenceSite {
public:
  int refCount = 0;
  virtual ~SequenceSite() {}
};

class Sequence {
public:
  Sequence();
  // Copies and assignment share the three vectors.

  const Alphabet* alphabet;
  // Declared in this order so that the strings are released first, then the
  // sites, then the residues.
  NumVector<char> residues;
  GVector<URefPointer<SequenceSite> > sites;
  KivStringVector strings;

  bool writeBinary(OBinStream* s) const;
  bool readBinary(IBinStream* s);
};

#endif
