// The SMILES and SMARTS reader: SmartsParser turns one line of text into a
// new ChemicalData (atoms, bonds, query attributes, atom lists, recursive
// sub-queries, optional coordinates after "|") without perceiving anything;
// the chemical model's text constructors finish the result. Also the plain
// symbol lookup elemlookup and the count of "/" and "\" bonds.
#ifndef VKB_CHEM_SMILES_SMARTSPARSER_H
#define VKB_CHEM_SMILES_SMARTSPARSER_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"

// One ring closure opened and not yet closed.
struct SmartsRingInfo {
  int16_t atom = 0;     // the atom that opened it
  int16_t ring = 0;     // ring number, 8 bits ("%300" is "%44")
  uint8_t bondType = 0; // bond symbol before the opening digit; 6 none
  uint8_t serial = 0;   // openedRings after this opening
};

class SmartsParser {
public:
  // Prepares the text: compressed SMILES expanded, blanks trimmed, outer
  // parentheses removed.
  SmartsParser(const KivString& text, bool queryFlag);

  // A new chemical (reference count 1), or null with the first message in
  // error (which may be empty).
  ChemicalData* parse(bool prime);

  int smiles(ChemicalData* c, bool& aromatic);
  int at(ChemicalData* c, bool& aromatic);
  int fnsmtytr(ChemicalData* c, const char* p, S_KIV_AT& a, int& length, bool bracketed,
               bool& aromatic, ChemicalData*& sub, bool first);
  bool bt(S_BO& b);
  void getRingClosure(S_BO& b);
  bool bt_rng(ChemicalData* c, int atom, S_BO& b);
  bool open_close_ring(ChemicalData* c, int ring, int atom, S_BO& b);
  int add_branch(int atom, ChemicalData* c, bool aromatic);
  bool getLexem();

  KivString text;
  int32_t pos = 0;
  char lexem = 0;
  const char* data = nullptr;
  GVector<SmartsRingInfo> openRings;
  int32_t components = 0;
  int32_t closedRings = 0;
  int32_t openedRings = 0;
  bool queryFlag = false;
  KivString error;

  // Bounds of untrusted text: branch and sub-query nesting (together, so
  // the recursion stays shallow), sub-query levels and atoms (ring records
  // hold 16-bit atom indices).
  static constexpr int maxNesting = 1000;
  static constexpr int maxSubLevels = 20;
  static constexpr int maxAtoms = 32767;

private:
  char peek(int i) const { return i >= 0 && i < len_ ? data[i] : 0; }
  // Sets error unless an earlier message is kept.
  void fail(const KivString& message);
  int bracketAtom(ChemicalData* c, bool& aromatic);
  // One entry of a bracket with operators, its symbol's hydrogen count as a query.
  static S_KIV_AT_COMMON entryOf(const S_KIV_AT& w);
  int primitive(ChemicalData* c, int i, S_KIV_AT& a, bool& aromatic, ChemicalData*& sub,
                bool first);
  int subQuery(int i, ChemicalData*& sub);
  int property(ChemicalData* c, int i, S_KIV_AT& a, bool first, bool negated);
  int symbol(ChemicalData* c, int i, S_KIV_AT& a, bool& aromatic, bool first);
  int suffixes(int i, S_KIV_AT& a);
  int valued(int i, S_KIV_AT& a, char kind);
  int charge(int i, S_KIV_AT& a);
  bool storeSubQuery(ChemicalData* c, ChemicalData* sub, S_KIV_AT& a);
  int addAtom(ChemicalData* c, const S_KIV_AT& a);
  void readCoordinates(ChemicalData* c);

  int len_ = 0;
  int nesting_ = 0;     // branch and sub-query depth, inherited by sub-parsers
  int subLevel_ = 0;    // sub-query depth
  bool bounded_ = false; // failed on a bound: the message is passed upwards
};

// The fixed symbol switch behind S_KIV_AT::elementByName (same arguments):
// R labels, single letters and the two-letter symbols; -1 when none.
int fnMendel_(const char* text, int* length, KivString* error);

// Plain-atom symbols (outside brackets) at text: true with the element
// and the characters used.
bool elemlookup(const char* text, int& element, int& length);

// Bonds from first to the end whose flags carry "/" or "\".
int countCisTransBonds(const ChemicalData* c, int first);

#endif
