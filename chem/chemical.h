// The handles of the chemical structure model: Chemical (a counted pointer
// to ChemicalData) and Reaction (reactant and product lists). This is the
// handle interface that the structure-model subsystem fills in; until then
// the packet, SMILES/SMARTS, Molfile and RXN readers report failure.
#ifndef VKB_CHEM_CHEMICAL_H
#define VKB_CHEM_CHEMICAL_H

#include "base/gvector.h"    // for the reaction's lists
#include "base/kivstring.h"  // for the texts the handles return

class KivStringVector;

// The shared structure record of chemicals; a plain reference count.
class ChemicalData {
public:
  int refCount = 0;
  // The line end the MOL, SD and reaction writers put after each line.
  static const char* newline;

  // The SMILES text of the structure; null while no writer is present.
  KivString smiles(unsigned options, int flags) const;
};

// Constants of the bond model.
struct S_BO {
  static const float defBondLength_;  // default bond length
};

// A handle on shared chemical data, or null: the empty chemical.
class Chemical {
public:
  Chemical() : d_(nullptr) {}
  // Takes one reference to the data (null: the empty chemical).
  explicit Chemical(ChemicalData* d);
  Chemical(const Chemical& o);
  Chemical& operator=(const Chemical& o);
  ~Chemical();

  ChemicalData* data() const { return d_; }
  bool isEmpty() const { return d_ == nullptr; }

  // The binary packet; it carries its own length information.
  KivString asBinString(bool compact) const;
  // Reads a packet of at most length bytes (-1: no limit) into this
  // chemical; the bytes used, 0 when it cannot be read.
  int from_bin_packet(const char* bytes, int length, int options, int flags);
  // SMILES or SMARTS text; true on success. error may be null.
  bool fromSmarts(const KivString& text, KivString* error, unsigned flags);
  // Molfile text; true on success. messages may be null.
  bool fromMol(const KivString& text, KivStringVector* messages);
  // The unique SMILES; the null string for an empty chemical.
  KivString usmiles() const;

private:
  void release();

  ChemicalData* d_;
};

// Reactants and products; copies share both lists.
class Reaction {
public:
  Reaction() {}

  // Declared in this order so that the products are released first.
  GVector<Chemical> reactants;
  GVector<Chemical> products;

  KivString asBinString(bool compact) const;
  // Reads a reaction packet of at most length bytes (-1: no limit); the
  // bytes used, 0 on failure.
  int from_bin_packet(const char* bytes, int length);
  bool fromRXN(const KivString& text);
  bool fromSmiles(const KivString& text, KivString* error, bool query);
  // Splits a sketch at its arrow text; error may be null.
  bool fromChemical(const Chemical& sketch, KivString* error);
  // The reaction drawn as one chemical with an arrow between its sides.
  Chemical toChemical(double bondLength) const;
  // Reactant SMILES joined by ".", ">>", product SMILES joined by ".".
  KivString smiles(unsigned options) const;
};

#endif
