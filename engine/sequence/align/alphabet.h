// The residue alphabets of sequences: the abstract Alphabet, the generic
// 26-letter alphabet and its amino-acid and nucleotide forms with their
// frequency and property tables, random code vectors and the one-byte
// alphabet description of the binary form. The three instances are made on
// first use and live for the process, so that code run from any static
// initialiser finds them.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALPHABET_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALPHABET_H

#include "base/values/gvector.h"    // for the property tables
#include "base/values/numvector.h"  // for codes and frequencies

class KivString;
class OBinStream;
class IBinStream;

// What an alphabet encodes; any other value selects the generic alphabet.
enum SequenceType : int { SequenceGeneric = 0, SequenceAmino = 1, SequenceNucl = 2 };

class Alphabet {
public:
  explicit Alphabet(int type) : type(type) {}
  virtual ~Alphabet() {}
  Alphabet(const Alphabet&) = delete;
  Alphabet& operator=(const Alphabet&) = delete;

  virtual int size() const = 0;
  // The codes of the letters of the text, in order; length -1 means the
  // C-string length, any other negative length (or a null text) gives the
  // null vector. Bytes that are no letter are dropped.
  virtual NumVector<char> fromString(const char* text, int length) const = 0;
  // One character 'A' + code per code; the null vector gives "".
  virtual KivString toString(const NumVector<char>& codes) const = 0;
  // The running sums of the residue frequencies; null for the base.
  virtual NumVector<double> cumulativeFreq() const;
  virtual KivString printAlphabet() const = 0;

  // AlphabetAmino::a () for 1, AlphabetNucl::a () for 2, AlphabetU26::a ()
  // for every other value.
  static const Alphabet* findByType(int type);

  // n uniform codes in [0, size); null for n < 0.
  NumVector<char> randomIndepUniform(int n) const;
  // n codes drawn by the running sums (one per code, as cumulativeFreq
  // gives them); null for n < 0 or sums of another length.
  NumVector<char> randomIndepByFreq(int n, const NumVector<double>& sums) const;

  // The one byte of the binary form: the type.
  bool describeBinary(OBinStream* s) const;
  // The alphabet of that byte (unknown values give the generic one); null
  // only when the byte cannot be read.
  static const Alphabet* findByDescriptionBinary(IBinStream* s);

  int type;  // SequenceType
};

// The 26 letters A to Z with uniform frequencies.
class AlphabetU26 : public Alphabet {
public:
  explicit AlphabetU26(int type);

  int size() const override { return 26; }
  NumVector<char> fromString(const char* text, int length) const override;
  KivString toString(const NumVector<char>& codes) const override;
  NumVector<double> cumulativeFreq() const override { return frequencies; }
  KivString printAlphabet() const override;

  // The generic instance (type 0).
  static const AlphabetU26& a();

  NumVector<double> frequencies;  // running sums, one per code
};

// Amino acids: letters by code with their natural frequencies (percent) and
// residue properties; B, J, O, U, X and Z have zeros throughout.
class AlphabetAmino : public AlphabetU26 {
public:
  enum Property : int { Hydropathy = 0, Flexibility = 1, Mass = 2, PropertyCount = 4 };

  AlphabetAmino();

  static const AlphabetAmino& a();

  // [0] hydropathy (Kyte-Doolittle), [1] flexibility, [2] average residue
  // mass, [3] null; each indexed by code.
  GVector<NumVector<double> > properties;
};

// Nucleotides: the letters with uniform frequencies.
class AlphabetNucl : public AlphabetU26 {
public:
  AlphabetNucl() : AlphabetU26(SequenceNucl) {}

  static const AlphabetNucl& a();
};

#endif
