// The handles of the chemical structure model: Chemical (a counted pointer
// to a shared ChemicalData body, chem/model/chemdata.h) and Reaction
// (reactant and product lists). Handles share bodies and do not copy on
// write: code that needs a private structure calls makeCopy or detach.
#ifndef VKB_CHEM_MODEL_CHEMICAL_H
#define VKB_CHEM_MODEL_CHEMICAL_H

#include <cstddef>

#include "base/values/gvector.h"    // for the reaction's lists
#include "base/values/kivstring.h"  // for the texts the handles return

class KivStringVector;
class KivIn;
class KivOut;
class ChemicalData;
struct S_KIV_AT;
struct S_BO;
struct S_ALS;
struct S_TEXT_ENTRY;
template <class T> class FastArray;
template <class T> class Array;
template <class T> class NumVector;
template <class T, class U> struct KivPair;
class KivVariant;

// A handle on shared chemical data, or null: the empty chemical.
class Chemical {
public:
  Chemical() : d_(nullptr) {}
  // Adopts the body's reference (a new body counts 1); null: the empty chemical.
  explicit Chemical(ChemicalData* d) : d_(d) {}
  // A new body over the arrays (taken over; any may be null).
  Chemical(FastArray<S_KIV_AT>* atoms, FastArray<S_BO>* bonds,
           const GVector<KivPair<KivString, KivVariant>>& props, Array<S_ALS>* lists, int dim,
           bool chiral);
  // SMILES or SMARTS text, perceived; null when it does not parse (error may be null).
  Chemical(const KivString& text, KivString* error);
  // A chemical holding one sketch text only.
  explicit Chemical(const S_TEXT_ENTRY& entry);
  Chemical(const Chemical& o);
  Chemical& operator=(const Chemical& o);
  ~Chemical();

  ChemicalData* data() const { return d_; }
  ChemicalData* operator->() const { return d_; }
  bool isEmpty() const { return d_ == nullptr; }
  bool isNull() const { return d_ == nullptr; }

  // An independent deep copy; null for the null chemical.
  Chemical makeCopy() const;
  // Makes the body private to this handle (copies it when shared).
  void detach();
  // A topology query of the atoms marked with flag bits 13 to 16 (chem/model/
  // selections.cpp); null for the null chemical.
  Chemical asTopology() const;

  // The binary packet (chem/model/chempacket.h), coordinates left out with
  // noCoords; the null string for a chemical the packet cannot hold. A body
  // this handle alone holds is marked as ChemicalData::asBinString marks
  // it; a shared one is left as it is. Null: the packet of an empty chemical.
  KivString asBinString(bool noCoords) const;
  // Reads a packet of at most length bytes (-1: no limit) into a new body,
  // perceived; the bytes used, 0 when it cannot be read (the handle then
  // holds an empty chemical). fragFilter and compatFlags as for
  // ChemicalData::from_bin_packet.
  int from_bin_packet(const char* bytes, int length, int fragFilter, int compatFlags);
  // The same read of a packet of length bytes, but for the property list
  // when it is the packet's last section: its offset goes to *propsAt (0
  // when there is nothing left to read), and readDeferredProps on the
  // same bytes reads it later, as from_bin_packet would have. A search
  // decodes every screened row but needs the list of its hits only.
  int from_bin_packet_deferring(const char* bytes, int length, size_t* propsAt);
  void readDeferredProps(const char* bytes, int length, size_t propsAt);
  // SMILES or SMARTS text; true on success. error may be null.
  bool fromSmarts(const KivString& text, KivString* error, unsigned flags);
  // SMARTS in which pharmacophore labels ("[Qn]") stand for their types'
  // SMARTS; true on success. error may be null.
  bool fromSmartsPh4(const KivString& text, KivString* error);
  // Molfile text holding one record; true on success. names (may be
  // null) gets the data item names.
  bool fromMol(const KivString& text, KivStringVector* messages);
  // The unique SMILES; the null string for an empty chemical.
  KivString usmiles() const;
  // The SMILES text of the body by the writer options; the null string
  // for an empty handle (chem/shell/chemmembers.cpp).
  KivString smiles(unsigned options) const;
  // The SMILES text (flags of ChemicalData::smiles) of a private copy
  // without salts and explicit hydrogens; empty for a null chemical
  // (chem/model/hydrogens.cpp).
  KivString uniqueKeySmiles(unsigned flags) const;
  // Deep copies of the list's chemicals with atoms merged into target (a
  // null target gets a body), each placed spacing to the right of what is
  // there and centred on it vertically; spacing 0 merges them in place
  // (chem/model/reaction.cpp).
  static void concat(Chemical& target, const GVector<Chemical>& list, double spacing);

  // ---- replacement (chem/smiles/replacement.cpp) ----
  // A deep copy after ChemicalData::replace, repeated until no occurrence
  // is left; null for the null chemical (count and bounded 0).
  Chemical replace(const Chemical& pattern, const Chemical& replacement, int* count,
                   int* bounded) const;

  // ---- mmCIF components (chem/model/chemcif.cpp) ----
  // One chemical component (a data block of a component dictionary) into a
  // fresh body: atoms from _chem_comp_atom with ideal or model coordinates
  // (fallback: the other set when it is complete and the chosen one is
  // not), bonds from _chem_comp_bond by atom name. message (may be null)
  // gets each message; with keys and values both given they get the
  // descriptive pairs in file order. problems (may be null) gets the count
  // of "?" values, unknown elements and bond orders on success. False on a
  // fatal fault; the body then holds what was read, unperceived.
  bool fromMMCIF(const KivString& text, int (*message)(const char*), bool useIdeal,
                 bool fallback, KivStringVector* keys, KivStringVector* values, int* problems);

  // ---- Molfile and SD reader (chem/model/molreader.cpp) ----
  // Progress of a read: a text and a number (not called by the SD reader).
  typedef void (*SdfProgress)(const char* text, int value);
  // Every record of an SD or Molfile stream appended to out; msg and
  // progress may be null. False when a record is malformed; the
  // chemicals read before it stay in out.
  static bool readSDF(KivIn& in, GVector<Chemical>& out, KivString* msg, SdfProgress progress);
  // Progress of a MOL2 read: a text and a number; non-zero stops the read.
  typedef int (*Mol2Progress)(const char* text, int value);
  // Every molecule of a MOL2 stream appended to out (chem/model/mol2reader.cpp);
  // msg and progress may be null. False, with "stopped at line N" in msg,
  // for a data line before the first record; earlier molecules stay.
  static bool readMol2(KivIn& in, GVector<Chemical>& out, KivString* msg, Mol2Progress progress);

private:
  void release();
  int readPacket(const char* bytes, int length, int fragFilter, int compatFlags, size_t* propsAt);

  ChemicalData* d_;
};

// Reactants and products; copies share both lists.
class Reaction {
public:
  Reaction() {}

  // Declared in this order so that the products are released first.
  GVector<Chemical> reactants;
  GVector<Chemical> products;

  // ---- reactions (chem/model/reaction.cpp) ----
  // The reaction packet: kind byte 7, the two counts, one chemical packet
  // per reactant, then per product.
  KivString asBinString(bool noCoords) const;
  // Appends the chemicals of a reaction packet of at most length bytes
  // (-1: not known); the bytes used, 0 on failure.
  int from_bin_packet(const char* bytes, int length);
  // One reaction of RXN text; true also without any "$RXN" line.
  bool fromRXN(const KivString& text);
  bool fromRXN(KivIn& in);
  // Every RXN record of the stream appended to out; false on a malformed
  // record or when no "$RXN" line was seen.
  static bool fromMultipleRXN(KivIn& in, GVector<Reaction>& out);
  // The RXN text: header, counts, one "$MOL" block per chemical; true.
  bool toRXN(KivOut& out) const;
  KivString asString() const;
  // "A>B>C" or "A>>B"; the agents are dropped. error may be null.
  bool fromSmiles(const KivString& text, KivString* error, bool make2D);
  // Reactant SMILES joined by ".", ">>", product SMILES joined by ".".
  KivString smiles(unsigned options) const;
  // Splits a sketch at its last arrow text; error may be null.
  bool fromChemical(const Chemical& sketch, KivString* error);
  // The reaction drawn as one chemical: reactants, an arrow, products.
  Chemical toChemical(double spacing) const;
  // Each side drawn alone, pieces 1.4 apart.
  Chemical reactantsChemical() const;
  Chemical productsChemical() const;
  // False, with the message in error (may be null), when an R-group
  // number repeats among the reactants or among the products.
  bool checkReaction(KivString* error) const;
  // R labels renumbered back: each R atom whose number is the second of a
  // pair takes the first (the first such pair).
  void restoreRgroupMap(const GVector<KivPair<int, int>>& pairs);

  // ---- reaction application (chem/model/reactionapply.cpp) ----
  // R-group transfer: each R-labelled reactant template matched onto its
  // reactant, the cut substituents enumerated into the product templates.
  // False, with the message in err (may be null), on a count mismatch or a
  // reactant its template does not match.
  bool apply(const GVector<Chemical>& reactantsIn, const NumVector<int>& keyAtoms,
             GVector<Chemical>& productsOut, GVector<Chemical>* rgroupsOut, KivString* err,
             int matchMode, int flags);
  // Renumbers the reactants' R labels to 1, 2, 3 ... without gaps; the
  // (old, new) pairs, empty when nothing changed.
  GVector<KivPair<int, int>> reorderRgroups();
};

#endif
