// The plain records of a chemical structure: the element-and-query part of
// an atom (S_KIV_AT_COMMON), the atom (S_KIV_AT), the bond (S_BO) with its
// SMARTS primitives, the query atom list (S_ALS), the small per-atom records
// kept beside the atoms, and the flag bits and codes they carry. The records
// have no virtual members: editing code works on the arrays directly and
// perceives again (chem/model/chemdata.h).
#ifndef VKB_CHEM_MODEL_CHEMRECORDS_H
#define VKB_CHEM_MODEL_CHEMRECORDS_H

#include <cstdint>

#include "base/io/wgeometry.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"

class ChemicalData;
struct S_KIV_AT;
struct S_BO;

// ---- atom flag bits (S_KIV_AT::flags) ----
enum : uint32_t {
  AT_AROMATIC = 1u << 0,
  AT_MARKED = 1u << 1,           // the usual selection bit
  AT_APO = 1u << 3,              // attachment point
  AT_IN_MATCH = 1u << 4,         // matcher: in the substructure of the stereo check
  AT_AVAILABLE = 1u << 5,        // matcher: may be matched
  AT_SMILES_AROMATIC = 1u << 6,  // given as aromatic (lower case, aromatic bond)
  // Marks of automatic bond typing (chem/model/bondorders3d.cpp): two
  // neighbours nearly in line, a ring atom with flat surroundings, an atom
  // of a ring that may be aromatic, an atom judged sp2 from geometry.
  AT_BT_LINEAR = 1u << 4,
  AT_BT_FLAT_RING = 1u << 7,
  AT_BT_ARO_RING = 1u << 8,
  AT_BT_PLANAR = 1u << 9,
  AT_VISITED = 1u << 8,          // scratch: fragment marking, extraction, sites
  AT_MARK9 = 1u << 9,            // scratch of single algorithms
  AT_MAPPED = 1u << 9,           // matcher: mapped in the current or an accepted mapping
  AT_FROM_QUERY = 1u << 10,      // matcher: copied from query atoms to their target atoms
  AT_CHARGE_GIVEN = 1u << 12,
  // Topology levels of Chemical::asTopology: any atom of the same
  // hybridisation, of the same substitution, the atom as it is, any atom.
  AT_TOPO_HYB = 1u << 13,
  AT_TOPO_SUBST = 1u << 14,
  AT_TOPO_EXACT = 1u << 15,
  AT_TOPO_ANY = 1u << 16,
  AT_ARO_DONOR = 1u << 17,
  AT_CHIR_S = 1u << 18,
  AT_CHIR_R = 1u << 19,
  AT_IS_LIST = 1u << 20,
  AT_KEEP_TARGET = 1u << 20,     // replacement atom of the matcher: keep the target atom
  AT_RADICAL_SHIFT = 21,         // bits 21-22: 0 none, 1 singlet, 2 doublet, 3 triplet
  AT_RADICAL_MASK = 3u << 21,
  AT_STEREO_GIVEN = 1u << 29,
  // Marks of attachment and R-point folding (attachpoints.cpp, rgroups.cpp).
  AT_ATTACHED = 1u << 5,         // came from the other chemical of the last attachment
  AT_R_NEIGHBOUR = 1u << 7,      // neighbour of a merged R atom; carried a folded "*"
  AT_KEEP = 1u << 8,             // transient: survives a removal pass
  AT_RPOINT = 1u << 10,          // received an R point in the last normalisation
};

// ---- bond flag bits (S_BO::flags) ----
enum : uint32_t {
  BO_AROMATIC = 1u << 0,
  BO_MARKED = 1u << 1,
  BO_NEGATED = 1u << 2,          // negated query bond
  BO_SWAP_ENDS = 1u << 3,
  BO_WRITTEN = 1u << 3,          // the SMILES writer's mark of a written bond
  BO_RGROUP_RING = 1u << 3,      // matcher: ring bond at an R-group or attachment atom
  BO_ARO_IMPLICIT = 1u << 4,
  BO_AVAILABLE = 1u << 5,        // matcher: may be matched
  BO_HALF_ORDER = 1u << 6,
  BO_TREE = 1u << 7,             // spanning-tree bond
  BO_WAS_AROMATIC = 1u << 8,     // extraction: aromatic in the source chemical
  BO_RING_PICK = 1u << 8,        // scratch: ring bonds taken out as ring systems
  BO_TOPO_ANY_CHAIN = 1u << 13,  // topology query: any bond, chain when not in a ring
  BO_TOPO_AROMATIC = 1u << 14,   // topology query: aromatic bond
  BO_TOPO_EXACT = 1u << 15,      // topology query: kept as it is
  BO_TOPO_ANY = 1u << 16,        // topology query: any bond
  BO_DIR_UP = 1u << 9,           // SMILES "/"
  BO_NOT_CLOSURE = 1u << 10,
  BO_DIR_DOWN = 1u << 11,        // SMILES "\"
  BO_STEREO_EITHER = 1u << 20,
  BO_SINGLE_OR_ARO = 1u << 21,   // written without symbol, read as single
  BO_SMILES_ARO = 1u << 22,
  BO_TAUTOMERIC = 1u << 23,      // in a conjugated system of tautomer enumeration
  BO_CT_CIS = 1u << 24,
  BO_CT_TRANS = 1u << 27,
  BO_KEEP_ORDER = 1u << 28,
};

// ---- chemical flag bits (ChemicalData::flags) ----
enum : uint32_t {
  CH_TREE_KNOWN = 1u << 0,
  CH_CHIRAL = 1u << 1,
  CH_DIM_SHIFT = 2,              // bits 2-3: 0, 2 or 3
  CH_DIM_MASK = 3u << 2,
  CH_RACEMIC = 1u << 4,
  CH_SHORT_PERCEPTION = 1u << 7,
  CH_KEEP_AROMATICITY = 1u << 8,
  CH_SMILES_STEREO = 1u << 9,
  CH_KEEP_HYDROGENS = 1u << 10,
  CH_CHECK_STRANGE = 1u << 11,
  CH_SEARCH_ATTRS = 1u << 12,    // a query: search attributes present
  CH_USE_XY2 = 1u << 13,         // the depiction lives in x2, y2
  CH_HAS_CHARGES = 1u << 14,
  CH_FROM_SMILES = 1u << 15,     // read by the SMILES/SMARTS reader
  CH_MAKE_2D = 1u << 16,
  CH_UNDEF_TAUTOMER = 1u << 17,
  CH_FIRST_ATOM_ATTACH = 1u << 18,
  CH_SMILES_COORDS = 1u << 19,
  // Marks of the binary packet (chem/model/chempacket.cpp): which of its
  // optional parts follow, and bit 31 while a packet is being read.
  CH_PACKET_TRAILER = 1u << 26,
  CH_PACKET_PROPS = 1u << 27,
  CH_PACKET_COMPONENTS = 1u << 28,
  CH_PACKET_TEXTS = 1u << 29,
  CH_PACKET_MANY_FRAGS = 1u << 30,  // nFrags or a fragment number beyond a byte: numbers in two bytes
  CH_PACKET_MARK = 1u << 31,
};

// Bond types (the Molfile bond type codes).
enum E_BOTY : uint8_t {
  BT_NONE = 0, BT_SINGLE = 1, BT_DOUBLE = 2, BT_TRIPLE = 3, BT_AROMATIC = 4,
  BT_SINGLE_OR_DOUBLE = 5, BT_SINGLE_OR_AROMATIC = 6, BT_DOUBLE_OR_AROMATIC = 7,
  BT_ANY = 8, BT_DISTANCE = 9,
};

// Bond stereo (the Molfile bond stereo codes).
enum E_BOEOTY : uint8_t {
  BS_NONE = 0, BS_WEDGE = 1, BS_CIS_TRANS_UNDEFINED = 3, BS_EITHER = 4, BS_HASH = 6,
};

// Atom stereo parity: the Molfile codes with 1 and 2 exchanged; 3 either.
enum E_ATEO : uint8_t { AP_NONE = 0, AP_ODD = 1, AP_EVEN = 2, AP_EITHER = 3 };

// Element codes with a meaning of their own (rows of Elements).
enum : int {
  EL_H = 1, EL_C = 6, EL_N = 7, EL_O = 8, EL_S = 16,
  EL_ANY = 104, EL_G1 = 105, EL_G2 = 106, EL_M1 = 107, EL_M2 = 108,
  EL_HALOGEN = 113, EL_LIST = 114, EL_DEUTERIUM = 115, EL_TRITIUM = 116,
  EL_ALIPHATIC = 117, EL_AROMATIC = 118, EL_HETERO = 119,
  EL_RGROUP = 120, EL_R1 = 121, EL_R19 = 139,
  EL_COMPONENT = 161, EL_COMPONENT_LAST = 179,
  EL_END = 182, EL_COUNT = 183,
};

// The element and query part of an atom; also the entry of a query atom
// list. Twelve bytes; a zero field means "unspecified".
struct S_KIV_AT_COMMON {
  int16_t element = 0;        // row of Elements; 0 any atom
  int8_t charge = 0;          // formal charge in twelfths (12 = +1)
  int8_t subst = 0;           // heavy neighbours; -1 as drawn
  uint8_t connect : 4;        // neighbours plus hydrogens
  uint8_t spare4 : 4;
  uint8_t hCount = 0;         // hydrogen count plus 1
  uint8_t valence : 4;
  uint8_t noH : 1;            // R label: does not match hydrogen
  uint8_t carbonOnly : 1;     // R label: matches carbon only
  uint8_t hAtLeast : 1;       // hCount is a minimum
  uint8_t connectAtLeast : 1; // connect is a minimum
  uint8_t substAtMost : 1;    // subst is a maximum
  uint8_t isotopeGiven : 1;   // a mass number was written
  uint8_t spare7 : 6;
  int8_t ringCount = 0;       // rings plus 1; -1 any ring
  uint8_t ringSize : 4;       // in a ring of this size
  uint8_t ringQuery : 4;      // in perceived ring (value - 1)
  uint8_t hybQuery : 4;       // compared with hyb
  uint8_t aroQuery : 4;       // 0 any, 1 aromatic, 2 aliphatic
  uint8_t op : 2;             // operator to the next list entry: 1 "&", 2 ",", 3 ";"
  uint8_t negate : 1;
  uint8_t spare11 : 1;
  uint8_t rgroupNum : 4;      // R point number; 0 none

  S_KIV_AT_COMMON()
      : connect(0), spare4(0), valence(0), noH(0), carbonOnly(0), hAtLeast(0),
        connectAtLeast(0), substAtMost(0), isotopeGiven(0), spare7(0), ringSize(0),
        ringQuery(0), hybQuery(0), aroQuery(0), op(0), negate(0), spare11(0),
        rgroupNum(0) {}

  // Compares element, charge, subst, connect, hCount, the valence byte,
  // ringCount, ringSize, ringQuery, substAtMost and isotopeGiven.
  bool operator==(const S_KIV_AT_COMMON& o) const;
  bool operator!=(const S_KIV_AT_COMMON& o) const { return !(*this == o); }
  // Takes every query attribute that is set in s.
  void appendFrom(const S_KIV_AT_COMMON& s);
  // Element category 0 to 9 (alkali ... lanthanides and actinides).
  int category() const;
  // The symbol of element code, one-letter symbols lower-cased on request;
  // R labels (121-139) as "R"n (chem/model/labels.cpp).
  KivString atomName(int code, bool lower) const;
  // The query test of this part against target atom ta: true when ta meets
  // every constraint, inverted by negate. qaFlags and qaNeighbours are the
  // owning query atom's flags and neighbour count (chem/smiles/querytests.cpp).
  bool match(unsigned flags, uint32_t qaFlags, int qaNeighbours, const S_KIV_AT* ta,
             ChemicalData* query, ChemicalData* target) const;
};

// An atom. Perceived fields (nNbr, nbr, nbrBondTypes, nbrBondFlags,
// bondOrderSum, nHNbr, hyb, ringSizes, seq) are rebuilt by perception.
struct S_KIV_AT {
  float x = 0, y = 0, z = 0;
  float x2 = 0, y2 = 0;            // second planar position
  int8_t massDiff = 0;             // mass number minus rounded average weight
  uint8_t nNbr = 0;
  int16_t frag = 0;                // fragment number, 1-based
  uint32_t flags = 0;
  S_KIV_AT** nbr = nullptr;        // neighbours, null-terminated; owned (see newNbrLists)
  uint64_t nbrBondTypes = 0;       // 4 bits a neighbour slot, aromatic as 4
  uint32_t nbrBondFlags = 0;       // 4 bits a slot: wedge code, aroImplicit, ring bond
  uint8_t hyb = 0;                 // 1 sp, 2 sp2, 3 sp3, 0 unknown
  uint16_t alsIndex = 0;           // 1-based index into atomLists; 0 none
  uint32_t ringSizes = 0;          // sizes of up to four rings, low byte first
  uint8_t bondOrderSum = 0;
  uint8_t nHNbr : 4;               // hydrogen neighbours
  uint8_t hStored : 4;             // hydrogen count plus 1 given or removed
  uint8_t flagNibble : 4;
  uint8_t smilesChirality : 2;     // 1 "@", 2 "@@"
  uint8_t parity : 2;              // E_ATEO
  uint8_t sybylType = 0;
  float partialCharge = 0;
  uint32_t cipRank = 0;           // ranks reach ten times the atom count
  uint16_t tolerance = 0;         // radius of a point atom (1/100 angstrom); setPharmaColor class
  uint8_t apoMark = 0;
  uint16_t seq = 0;
  int16_t attachMark = 0;
  KivString text;
  uint16_t mapNum = 0;
  S_KIV_AT_COMMON common;

  S_KIV_AT() : nHNbr(0), hStored(0), flagNibble(0), smilesChirality(0), parity(0) {}
  // A copy shares nothing perceived: its neighbour list is not taken.
  S_KIV_AT(const S_KIV_AT& a) : S_KIV_AT() { copyFrom(a); }
  S_KIV_AT& operator=(const S_KIV_AT& a) {
    if (this != &a) copyFrom(a);
    return *this;
  }
  ~S_KIV_AT() { freeNbr(); }

  // Copies the stored fields, resets the perceived ones (hStored is taken).
  void copyFrom(const S_KIV_AT& a);
  // As copyFrom, but frag, hyb, ringSizes and sybylType are copied too.
  void fullCopyFrom(const S_KIV_AT& a);
  // Lets go of the neighbour list; its block goes with its last list.
  void freeNbr();
  // Gives each of the n atoms whose degree is positive and that has no list
  // a list of degree[i] entries and the terminating null, every one from a
  // single block: perception builds the lists of every atom at once, and a
  // heap block per atom was most of the cost of reading many structures.
  // The slot before a list points to the block's count of lists in use.
  static void newNbrLists(S_KIV_AT* atoms, const int* degree, int n);

  int element() const { return common.element; }
  // Default valence for the present bondOrderSum.
  int V() const;
  // Implicit hydrogens; with total also the explicit hydrogen neighbours.
  int H(bool total) const;
  // Type nibble and stereo nibble of neighbour slot k (0 beyond the words).
  int nbrType(int k) const { return k < 16 ? int((nbrBondTypes >> (4 * k)) & 15) : 0; }
  int nbrFlags(int k) const { return k < 8 ? int((nbrBondFlags >> (4 * k)) & 15) : 0; }
  int ringSize(int k) const { return int((ringSizes >> (8 * k)) & 255); }
  // The unit vector opposite to the sum of the vectors to the non-hydrogen
  // neighbours, in which the hydrogens point (chem/model/hydrogens.cpp);
  // unnormalised when the sum vanishes.
  WPoint hVector() const;
  // b is among the first nNbr neighbours (chem/model/cipranks.cpp).
  bool isConnectedTo(const S_KIV_AT* b) const;
  // (u1 x u2) . u3 of the unit vectors from this atom to b1, b2, b3: 0 for
  // a flat arrangement, about 0.8 for a tetrahedral one
  // (chem/model/bondorders3d.cpp).
  double signedVolume(const S_KIV_AT* b1, const S_KIV_AT* b2, const S_KIV_AT* b3) const;

  // (x, y), or with alt (x2, y2), becomes (m0 x + m2 y + tx, m1 x + m3 y + ty).
  void applyMtx2D(double m0, double m1, double m2, double m3, double tx, double ty, bool alt);
  // The planar position of the attachment-point mark, length away from the
  // atom (chem/model/geometrydir.cpp).
  void apo_pos(double length, double& x, double& y) const;

  // Element code of a symbol at text (bracket symbols, labels R1..R19, A, Q,
  // ...); the characters used through length (may be null); -1 when none.
  // A bad R number sets error (may be null).
  static int elementByName(const char* text, int* length, KivString* error);

  // Fingerprint classes (chem/model/atomcodes.cpp): the periodic group
  // code of an element, and of an atom with P and S by valence state.
  static int group_map(int element);
  int group_map1() const;
  // Smallest listed ring size; 0 in no ring (chem/model/querycombos.cpp).
  int minRngSize() const;
  // Donor, acceptor and size classes of the atom by kind (chem/smiles/matcher.cpp).
  int dabe(int kind) const;

  // Pharmacophore rules (chem/fingerprints/ph4types.cpp): the acceptor and
  // hydrophobic rules, and the radius of a point atom from its radius
  // field (tolerance, hundredths of an angstrom; 0.5 when 0 and for every
  // other atom).
  bool hba() const;
  bool hydrofob() const;
  float radius() const;

  // Labels (chem/model/labels.cpp): the depiction label by the option bits
  // of flags (data, which may be null, gives numbers and atom lists); the
  // charge as "+", "-2", "+1/2"; the pharmacophore colour class 0 to 4,
  // stored in tolerance.
  KivString atomLabelStr(unsigned flags, ChemicalData* data);
  KivString qfmLabel() const;
  void setPharmaColor();

  // Whether query atom qa of query may stand for target atom ta of target
  // under the match flags (chem/smiles/querytests.cpp).
  static bool match(const S_KIV_AT* qa, const S_KIV_AT* ta, unsigned flags, ChemicalData* query,
                    ChemicalData* target);
};

// One SMARTS bond primitive.
struct S_BO_SM_ATTS {
  uint8_t type = 0;    // E_BOTY, 0 any
  uint8_t ring = 0;    // 1 for "@"
  uint8_t logic = 0;   // bit 2 negation; bits 0-1 operator to the next: 1 "&", 2 ",", 3 ";"

  // The primitive as SMARTS text with its operator (chem/smiles/smartswriter.cpp).
  KivString toString() const;
  // The primitive against target bond tb, negation included
  // (chem/smiles/querytests.cpp).
  bool match(const S_BO* tb) const;
};

// A bond between atomA and atomB (0-based).
struct S_BO {
  uint16_t atomA = 0, atomB = 0;
  uint8_t type = 0;                // E_BOTY
  uint8_t stereo : 4;              // E_BOEOTY
  uint8_t topology : 4;            // query: 0 either, 1 ring, 2 chain
  uint8_t rcOrderA : 4;            // ring-closure order at the atomA end
  uint8_t rcOrderB : 4;            // ... at the atomB end
  uint32_t flags = 0;
  uint8_t inRing = 0;              // 1-based number of the last ring holding it
  int16_t chain = 0;
  int16_t ctAt1 = -1, ctAt2 = -1;  // cis/trans reference atoms
  uint8_t dist[12] = {};           // distance bond: min, max, ring min, ring max
  GVector<S_BO_SM_ATTS> smAtts;    // query bond primitives, shared by copies

  static const float defBondLength_;  // 1.4, the depictions' bond length

  S_BO() : stereo(0), topology(0), rcOrderA(0), rcOrderB(0) {}
  S_BO(int a, int b, int t)
      : atomA(uint16_t(a)), atomB(uint16_t(b)), type(uint8_t(t)), stereo(0), topology(0),
        rcOrderA(0), rcOrderB(0) {}

  int other(int atom) const { return atom == atomA ? atomB : atomA; }
  // Both bonds of one kind, an aromatic bond counting as type 4
  // (chem/smiles/matcher.cpp).
  bool match(const S_BO& other) const;
  // Exchanges the "/" and "\" marks.
  void invert_cistrans();
  // Reads the distance range "min[-max][;rmin[-rmax]]" at text; true with the
  // characters used through length.
  bool dpropFromString(const char* text, int* length);
  // The distance range of a type-9 bond as read by dpropFromString; the
  // null string for other types (chem/smiles/smartswriter.cpp).
  KivString dpropToString() const;
  // A distance bond's range; otherwise the bond's number (flag bit 5), ring
  // number (bit 8), "C" for a ring closure (bit 10) and its ring or chain
  // query, blank-separated (chem/model/labels.cpp).
  KivString bondLabelStr(int flags, int number);
  // The SMARTS primitives against target bond tb, left to right without
  // precedence; false without primitives (chem/smiles/querytests.cpp).
  bool matchEx(const S_BO* tb) const;
};

// A query atom list: up to 16 entries for the atom numbered atom (1-based).
struct S_ALS {
  uint16_t atom = 0;
  uint8_t listKind = 1;   // 1 normal, 0 negated
  uint8_t count = 0;
  uint8_t linum = 0;      // entry chosen while queries are enumerated
  S_KIV_AT_COMMON items[16];

  S_ALS() {}
  S_ALS(const S_ALS& l) { *this = l; }
  S_ALS& operator=(const S_ALS& l);
  // The element a list atom falls back to: the first real element among
  // the entries, carbon when there is none (chem/model/querycombos.cpp).
  int mainAtom() const;
  // The entries from first on as an expression ("&" before "," before
  // ";") against target atom ta; stops before an operator whose code is
  // not below precedence (4: the whole list), the last entry used in
  // lastOut (may be null); skip only advances (chem/smiles/querytests.cpp).
  bool match(unsigned flags, uint32_t qaFlags, int qaNeighbours, const S_KIV_AT* ta,
             ChemicalData* query, ChemicalData* target, int first, int* lastOut, bool skip,
             int precedence) const;
};

// The small per-atom record kept beside the atoms and written by the packet.
struct S_KIV_AT_KR {
  uint8_t bytes[4] = {};
};

// Extended atom data: eight words and eleven bytes, carried by the Molfile
// writer and the binary packet as text (chem/model/labels.cpp).
struct S_KIV_AT_EX {
  uint32_t words[8] = {};
  uint8_t bytes[11] = {};

  // "w0,...,w7;b0,...,b10" in decimal.
  KivString toString() const;
  // Clears the record, then reads up to eight words and eleven bytes.
  void fromString(const KivString& text);
};

#endif
