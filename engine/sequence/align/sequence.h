// Sequence: the value of one biological sequence: residue codes over an
// alphabet, its sites and its texts (name, description, accessions), each
// shared with copies until written. Declares the counting, naming,
// comparison, distance, site, editing, structure-string and binary
// operations and the readers of database records; they live in
// sequence.cpp, sequence_sites.cpp, siteeval.cpp, residuesites.cpp,
// sequence_binary.cpp and sequence_records.cpp.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQUENCE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQUENCE_H

#include "base/io/kivfileformat.h"    // for the record kinds and FILE
#include "base/values/gvector.h"          // for the site vector
#include "base/values/kivpointer.h"       // for URefPointer
#include "base/values/kivstringvector.h"  // for the texts
#include "base/values/numvector.h"        // for the codes

class Alphabet;
class ASite;
class KivBitSet;
class KivFindex;
class KivString;
class OBinStream;
class IBinStream;
template <class I, class T> class SparseVector;

class Sequence {
public:
  // Entries of texts.
  enum : int { TextName = 0, TextDescription = 1, TextAccessions = 2, TextCount = 3 };

  // The generic alphabet, null codes, no sites, no texts.
  Sequence();
  // Shares the codes; the alphabet is taken as given.
  Sequence(const Alphabet* alphabet, const NumVector<char>& codes);
  // Copies share codes, sites and texts.
  Sequence(const Sequence& o);
  Sequence& operator=(const Sequence& o);
  ~Sequence();

  // ---- value (sequence.cpp) ----

  // The number of codes, 0 when null.
  int length() const { return codes.size(); }
  bool isNull() const { return codes.isNull(); }
  // A null alphabet is ignored; the codes stay as they are.
  void setAlphabet(const Alphabet* a);
  // codes := the alphabet's codes of the text; whether they are not null.
  bool fromString(const KivString& text);
  // Codes, sites and texts become null; the alphabet stays.
  void clearSequenceData();
  // texts[i], the null string when missing.
  KivString text(int i) const;

  // Counts over codes 0 to K-1 (K the alphabet's size); a code outside
  // that range is not counted.
  NumVector<int> countContent() const;
  // K*K counters of the pairs (c[i-d-1], c[i]): d residues between the two.
  // Null for a negative d.
  NumVector<int> pairCount(int d) const;
  // The pairCount vectors for d = from..to appended; null for from > to,
  // a negative from or a dimension beyond the int range.
  SparseVector<int, int> pairCountRange(int from, int to) const;
  // The same divided by its Euclidean norm (unscaled when the norm is 0).
  SparseVector<int, double> pairCountRangeNormalized(int from, int to) const;
  // K*L bits, bit i*K + c[i] set; an empty set for a null sequence, a null
  // one when K*L passes the int range.
  KivBitSet bitCodes() const;
  // w[c[i]] for every position when w has K entries (0 for a code outside
  // the alphabet), otherwise the null vector.
  NumVector<double> weightsAlong(const NumVector<double>& w) const;
  // The names of the bits of bitCodes for length n: the position from 1,
  // zero-padded to the digits of n, then the letter ("01A" ... "12Z").
  static KivStringVector bitCodeNames(const Alphabet* a, int n);
  // The names of the elements of pairCountRange: letter, d asterisks,
  // letter ("AA" ... "Z***Z").
  static KivStringVector pairCountRangeNames(const Alphabet* a, int from, int to);

  // Lengths first, then the codes as unsigned bytes: <0, 0 or >0.
  static int cmpSequence(const Sequence& a, const Sequence& b);
  // The edit distance with unit costs; memory linear in the lengths.
  static int distanceAlignedMismatch(const Sequence& a, const Sequence& b);
  // The inner product of the pair counts for separations 0 to 3.
  static double fastSimilarity(const Sequence& a, const Sequence& b);

  // ---- sites (sequence_sites.cpp, siteeval.cpp) ----

  // Appends the site, shared; null adds nothing (true). A site with a
  // point outside 0..L-1 is refused (false), and deleted when no handle
  // holds it.
  bool addSite(ASite* site);
  // A plain site from a range text counted from 1 ("3:17,20") with the
  // description; false when the text does not parse.
  bool setSite(const KivString& rangeText, const KivString& description);
  // The index of the first site of the kind, name (texts[0]) or category
  // (texts[2]), or -1.
  int findSiteByType(int kind) const;
  int findSiteByName(const KivString& name) const;
  int findSiteByCategory(const KivString& category) const;
  // Every site's print text with "\n"; null without sites.
  KivString sitesAll() const;
  // The print texts of the sites covering position p; null when none does.
  KivString sitesAt(int p) const;
  // One bit per site, set where the site expression is true.
  KivBitSet filterSites(const KivString& expression) const;
  // Drops the sites with a point outside 0..L-1; how many.
  int removeIncorrectSites();
  // In every site a range whose ends are equal becomes one point.
  void makeSingletons();
  // Every site point at or after p moves up by n.
  void insertSpaceToSites(int p, int n);
  // Positions p..p+n-1 leave every site, later points move down by n.
  void deleteSpaceFromSites(int p, int n);

  // ---- residue editing (sequence_sites.cpp) ----

  // Edit the letters and shift the sites by the counts given, whether or
  // not the alphabet kept the characters.
  void insertChar(int position, char c);
  void delChars(int position, int count);
  void insertString(int position, const KivString& text);

  // ---- secondary structure (residuesites.cpp) ----

  // The structure string of the first structure site; null without one.
  KivString getSStructureString() const;
  // Rebuilds the first structure site in place (earlier copies see it) or
  // adds one; false when the length is not L.
  bool setSStructureString(const KivString& s);

  // ---- database records (sequence_records.cpp) ----

  // Receives one message text; its result is ignored. Null: no messages.
  typedef int (*RecordMessage)(const char* text);
  // Switches to the amino-acid alphabet, then parses the record of the
  // file kind (SWISS-PROT, GenBank or FASTA); false for any other kind.
  bool fromRecord(KivFileFormat kind, const KivString& record, RecordMessage message);
  // Each empties the sequence first (the alphabet stays) and fills name,
  // description and accessions as found; the SWISS-PROT form adds the
  // feature table as plain sites. False for a malformed record; the
  // sequence then holds what was read so far.
  bool fromSwissprotRecord(const KivString& record, RecordMessage message);
  bool fromNcbiGenbankRecord(const KivString& record, RecordMessage message);
  bool fromFastaRecord(const KivString& record, RecordMessage message);
  // Guesses the kind of the open file (stored in *kind when given) and
  // indexes its entries for a SWISS-PROT, GenBank or FASTA file: the
  // index's result. Any other kind: *kind 0, result 0.
  static int buildIndex(KivFindex& index, FILE* f, int (*progress)(const char* text, int value),
                        KivFileFormat* kind);

  // ---- binary form (sequence_binary.cpp) ----

  bool writeBinary(OBinStream* s) const;
  bool readBinary(IBinStream* s);
  // An int32 count and that many site records.
  bool writeBinarySites(OBinStream* s) const;
  bool readBinarySites(IBinStream* s);

  const Alphabet* alphabet;  // not owned
  // Declared in this order so that the texts are released first, then the
  // sites, then the codes.
  NumVector<char> codes;
  GVector<URefPointer<ASite> > sites;
  KivStringVector texts;

private:
  // The site at index i copied for a change, in the detached vector.
  ASite* siteForChange(int i);
};

#endif
