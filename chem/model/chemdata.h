// ChemicalData, the shared body of a chemical: its atom, bond, query-list
// and sketch-text arrays, SD properties, perceived rings and the operations
// of the structure model on them. Chemical (chem/model/chemical.h) is the counted
// handle; the records are in chem/model/chemrecords.h. Members are declared
// in blocks by family, each block naming the source files that define it.
#ifndef VKB_CHEM_MODEL_CHEMDATA_H
#define VKB_CHEM_MODEL_CHEMDATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/io/wgeometry.h"
#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/model/chemical.h"
#include "chem/model/chemrecords.h"

struct mt_data_t;
struct S_CHEMICAL_RING;
struct S_AT_TREE_NODE;
template <class T>
struct S_PRI;
struct RingsPattern;
struct Ph4TypeDesc;
struct PH4_MATCH_INFO;
struct S_PH4_RES;
struct S_SMILES_WALK;
struct neighbour_t;
class AtomChemEval;
struct S_RGP_COMB;
struct S_TRIPLET_KEYS;
struct S_TRIPLET_SHAPES;
struct S_CUSTOM_TYPE;
struct S_BO_EX;
struct S_DESC_GROUP;
template <class K, class V>
class KivMap;

// A text placed in the drawing plane: a label, the reaction arrow or plus
// sign, or a site (a label on a group of atoms).
struct S_TEXT_ENTRY {
  float x = 0, y = 0;
  uint32_t reserved[4] = {};
  KivString text;          // "<br>" line breaks, "<!--name=value-->" fields
  uint32_t aux = 0;
  GVector<int> atoms;      // a site's atoms (0-based)

  // The displayed text: line breaks back, hidden fields removed.
  KivString getText() const;
  // Replaces the text; records a non-zero width and height as fields.
  void setText(const KivString& text, float width, float height);
  void setField(const KivString& name, const KivString& value);
  KivString field(const KivString& name, const KivString& defaultValue) const;
};

typedef KivPair<KivString, KivVariant> S_CHEM_PROP;

class ChemicalData {
public:
  int32_t refCount = 1;
  FastArray<S_KIV_AT>* atoms = nullptr;
  FastArray<S_BO>* bonds = nullptr;
  Array<S_ALS>* atomLists = nullptr;
  Array<S_TEXT_ENTRY>* texts = nullptr;
  GVector<S_CHEM_PROP> props;
  uint32_t flags = 0;
  float maxX = 0, maxY = 0, maxZ = 0;
  float minX = 0, minY = 0, minZ = 0;
  KivBitSet fpCache;
  GVector<GVector<uint16_t>> rings;
  mt_data_t* mtData = nullptr;
  KivString storedText1, storedText2;
  KivString comment;
  KivString name;
  GVector<GVector<Chemical>> rgroups;
  GVector<Chemical> components;     // recursive SMARTS: element 161 + index
  GVector<GVector<WPoint>> confs;
  GVector<S_KIV_AT_KR> atomKr;
  GVector<S_KIV_AT_EX> atomEx;
  GVector<GVector<int>> atomMaps;
  uint8_t nRings5 = 0, nRings6 = 0, nRingsOther = 0;
  uint8_t nAroRings5 = 0, nAroRings6 = 0, nAroRingsOther = 0;
  uint16_t nFrags = 0;
  int32_t extra = 0;

  // The line end of every chemical text writer; "_ENUMERATE_FILTER_".
  static const char* newline;
  static const char* propEnumerateFilter;

  // ---- life cycle (chemdata.cpp) ----
  ChemicalData() : ChemicalData(nullptr, nullptr, GVector<S_CHEM_PROP>(), nullptr, 0, false) {}
  // Takes ownership of the arrays (any may be null); no perception.
  ChemicalData(FastArray<S_KIV_AT>* atoms, FastArray<S_BO>* bonds,
               const GVector<S_CHEM_PROP>& props, Array<S_ALS>* lists, int dim, bool chiral);
  ChemicalData(const ChemicalData& src);
  // Turns this chemical into what its copy would be (the fields a copy
  // leaves out cleared, the neighbour lists rebuilt), so that the only
  // holder of a chemical can hand it on in place of a copy.
  void settleAsCopy();
  ChemicalData& operator=(const ChemicalData&) = delete;
  ~ChemicalData();

  // Fills the arrays with copies of src's (without freeing earlier ones).
  void copyFrom(const ChemicalData* src);
  // Destroys atoms, bonds, texts, lists and the match state; pointers kept.
  void freeData();
  void clearStoredInfo();
  S_KIV_AT* addAtom(const S_KIV_AT& a);
  S_BO* addBond(const S_BO& b);
  void addALS(const S_ALS& l);
  void mergeWith(const ChemicalData* other);
  void setDim(int dim, bool clear);
  int dim() const { return int((flags & CH_DIM_MASK) >> CH_DIM_SHIFT); }
  int propIndexByName(const KivString& name) const;
  void copyRingsFrom(const ChemicalData* src, const int* map = nullptr);

  // The accessors of every inner loop of the chemistry, inlined even where
  // the compiler inlines nothing of its own accord (the -O1 of the
  // sanitizer build makes each of them a call).
  __attribute__((always_inline)) int nAtoms() const { return atoms ? atoms->count : 0; }
  __attribute__((always_inline)) int nBonds() const { return bonds ? bonds->count : 0; }
  __attribute__((always_inline)) S_KIV_AT& atom(int i) { return atoms->block[i]; }
  __attribute__((always_inline)) const S_KIV_AT& atom(int i) const { return atoms->block[i]; }
  __attribute__((always_inline)) S_BO& bond(int i) { return bonds->block[i]; }
  __attribute__((always_inline)) const S_BO& bond(int i) const { return bonds->block[i]; }
  int atomIndex(const S_KIV_AT* a) const { return int(a - atoms->block); }

  // ---- elements (elements.cpp) ----
  int H() const;                        // all hydrogens, implicit included
  double weight(bool average) const;
  int atomCount(const char* text);      // atoms of an element, class or pattern

  // ---- perception (perceive.cpp) ----
  void processChemical_new(bool full);
  int calcConnectivity(unsigned options);
  void fixStrangeBonds();
  // n x n bond pointers (malloc, caller frees); null when too large to hold.
  S_BO** calc_bomt() const;
  void setBonds(const GVector<int>& types);
  // Replaces the coordinates by a 2D depiction (convert2d.cpp); normalise
  // rewrites charged groups first. The second argument has no effect.
  void convertTo2D(bool normalise, bool unused);
  // A new body (one reference, the caller's): a normalised 2D copy.
  ChemicalData* as2D() const;

  // ---- rings (rings.cpp, ringqueries.cpp) ----
  void findSSSR(S_BO** bomt);
  void findRingFromBond(S_BO* closure, Array<S_CHEMICAL_RING*>& candidates);
  void treeFromAtom(int maxDepth, S_KIV_AT* root, S_AT_TREE_NODE* parent,
                    Array<S_AT_TREE_NODE*>& nodes, KivBitSet& visited, int depth,
                    uint32_t mask, bool chainOnly, bool carbonOnly);
  int countRings(uint32_t mask) const;
  KivBitSet ringMask(int ring) const;
  GVector<S_BO*> ringBonds(int ring);
  NumVector<int> findAtomRings(const S_KIV_AT* a) const;
  int findAtomSmallestRing(const S_KIV_AT* a) const;
  void at_ringmember(int atom, KivBitSet& out) const;
  void at_ringmember_at(int atom, KivBitSet& out) const;
  GVector<KivBitSet> getRings(int maxSize) const;
  GVector<KivBitSet> getRingSystem(int maxSize, bool spiro) const;
  int maxFusedRings();
  void ringInfo(const GVector<uint16_t>& ring, float* cx, float* cy, float* cz, double* radius,
                bool* allAromatic, bool* allSp2, WPoint* normal) const;
  GVector<Chemical> getSSSR();
  uint8_t* rng_mt(uint8_t histogram[256]);
  // Counts every pair i < k of the nRings x nRings ring distance matrix
  // into the 256-byte histogram by the two ring sizes and the distance.
  void rng_pack(int nRings, const uint8_t* dm, uint8_t* histogram) const;

  // ---- aromaticity and Kekule forms (aromaticity.cpp, kekule.cpp) ----
  // Full perception; count gets the number of rings whose bonds are all,
  // or all but one, of type 4 (those aromatic2Kekule converts).
  void findAromaticRings(int& count, S_BO** bomt);
  // Tests the rings (atom masks) again and again until no new one is found.
  void findAromaticRings(const GVector<KivBitSet>& masks, S_BO** bomt);
  void recalcAromaticity();
  void aromatic2Kekule(S_BO** bomt);
  bool a3k_oneRing(const GVector<uint16_t>& ring, S_BO** bomt);
  int a2k_startAtom(const GVector<uint16_t>& ring);

  // ---- query combinations and screening codes (querycombos.cpp) ----
  // The query fields an atom or list entry loses with its query
  // (substAtMost and the noH, carbonOnly, hAtLeast and connectAtLeast bits
  // stay).
  static void clearQuery(S_KIV_AT_COMMON& q);
  // Combinations of the atom lists' entries with a non-zero element; 1
  // without lists.
  int num_keys() const;
  // List cursors back to 0; each atom linked to its first list.
  void init_linum();
  // Turns the list cursors as an odometer (first list fastest); false
  // when every combination has been produced.
  bool get_next_combination();
  void clearSearchAttr();
  bool hasSearchFields() const;
  // Each atom's screening code at depth into its seq field.
  void storeAtomMapping(int depth);
  // The cached match state: adjacency, bond types and bonds of every pair
  // and the atoms' environment words; built on first use.
  mt_data_t* init_mt_data(unsigned options);
  void set_default_iso_mask(int mask);
  void graphPotentials(Array<int>& out);
  void graphPotentialsBonds(Array<double>& out);

  // ---- sketch texts and sites (sketchtexts.cpp) ----
  void addText(const S_TEXT_ENTRY& e);
  bool addSite(const WPoint& p, const NumVector<int>& atoms, const KivString& label,
               const KivString& colour, double distance, const KivString& extra);
  int deleteSite(const WPoint& p);
  void updateSites();
  bool copyExtraDataFrom(int options, ChemicalData* src);

  // ---- geometry (geometry.cpp, geometrydir.cpp) ----
  void translate(double dx, double dy, double dz, bool alt);
  void applyMtx(double m0, double m1, double m2, double m3, double tx, double ty, bool alt);
  void apply3DMtx(const double* m, bool alt);
  static WPoint apply3DMtx(const WPoint& p, const double* m);
  static S_KIV_AT apply3DMtx(const S_KIV_AT& a, const double* m);
  void flipY(bool invertStereo);
  void flipX(bool invertStereo);
  double setBondLength(double length);
  void rotateToBestFit(double width, double height);
  double bondLength(bool alt) const;
  void calcBoundaries(bool alt);
  void calcBoundaries(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ, bool alt) const;
  bool wcenter(const S_KIV_AT* a, double& x, double& y) const;
  GVector<double> flatConf() const;
  bool setFlatConf(const GVector<double>& v);
  bool setConf(const GVector<WPoint>& points);
  S_KIV_AT* findClosestTo(const WPoint& p, double maxDist);
  int findRingContainingPoint(float x, float y) const;
  KivBitSet atomRingMask(const S_KIV_AT* a) const;
  WPoint findBestPlane(const S_KIV_AT* a, const S_KIV_AT* b) const;
  int calcAtomClash(double dist) const;
  bool isRotb(const S_BO* b, bool countTerminal) const;
  WPoint prefferedVector(bool alt) const;
  WPoint findDirFor(const S_KIV_AT* a);
  WPoint apo_pos(const S_KIV_AT* a, double length);

  // ---- 2D depiction (chem/depict/depict*.cpp) ----
  // Lays out the atoms (mask 0: all; else the atoms carrying a bit of mask
  // around the others) in 2D; templates null: the global ones. Several
  // molecules are laid out apart and joined left to right.
  void nice_form(unsigned mask, GVector<RingsPattern>* templates);
  // The same without splitting into molecules.
  void nice_formSingleFragment(unsigned mask, GVector<RingsPattern>* templates);
  // Whether the 2D point lies inside ring r (its centre, or a triangle from
  // the centre to one of its edges).
  bool is_inside_ring(int r, double x, double y) const;
  // Turns the drawing in steps of 15 degrees (and a quarter) to fit a box.
  void orient_by_ratio(double width, double height);
  // Turns every atom about (cx, cy) by angle a.
  void rotate_all(double cx, double cy, double a);

  // ---- pharmacophore point types (chem/fingerprints/ph4types.cpp, ph4types.h) ----
  // The default point types, empty until defaultPh4Types first builds them.
  static GVector<Ph4TypeDesc> defPh4Types;
  // The default types, built from DefaultPh4Types on the first call.
  static const GVector<Ph4TypeDesc>& defaultPh4Types();
  // The point atom text of the first default type whose SMARTS is the
  // text; the text itself when none is.
  static KivString smarts2Ph4Name(const KivString& text);
  // The SMARTS of the first default type whose point atom text is the
  // text; the text itself when none is.
  static KivString name2Ph4Smarts(const KivString& text);

  // ---- pharmacophore forms (chem/fingerprints/ph4form.cpp, ph4form.h) ----
  // A new chemical of the point atoms the types find in this one, type by
  // type (the first value is not read). atomMask 0 makes every atom
  // eligible, else those holding all its bits; atoms carrying a bit of
  // excludeMask become no points of their own. groups (may be null) gets
  // the source atoms of every point. Marks and eligible bits stay behind.
  Chemical toPharmacaphore(unsigned unused, unsigned atomMask, unsigned excludeMask,
                           const GVector<Ph4TypeDesc>& types,
                           GVector<GVector<uint16_t>>* groups);
  // The same with the default types.
  Chemical toPharmacaphore(unsigned unused, unsigned atomMask, unsigned excludeMask,
                           GVector<GVector<uint16_t>>* groups);
  Chemical toPharmacaphore(unsigned unused, unsigned atomMask, unsigned excludeMask);
  // Colours every atom by the first default type that takes it (atomKr);
  // radius fields become 0, marks and eligible bits are cleared.
  void color_pharma();
  // Splits this query into its connected fragments: excluded-volume
  // spheres are appended to excluded, points (point first, direction
  // second) and substructures (acid groups with any-order bonds to their
  // terminal oxygens) replace the contents of fragments.
  void splitFragmentsPh4(GVector<Chemical>& fragments, GVector<Chemical>& excluded);

  // ---- 3D pharmacophore matching (chem/fingerprints/ph4match3d.cpp, ph4match3d.h) ----
  // Whether this 3D chemical fits the query fragments (points, substructures)
  // away from the excluded-volume spheres: the best deviation (3.4e38 when
  // none), its transformation of this chemical onto the query and its score
  // go to the outputs (each may be null; matrix and score mean something
  // only on success); results (may be null) collects every accepted match.
  bool pharmMatch(unsigned flags, const GVector<Chemical>& fragments,
                  const GVector<Chemical>& excludedVolumes, bool inPlace, double* deviation,
                  double* matrix, double* score, GVector<S_PH4_RES>* results,
                  double maxDeviation);
  // The same for a query chemical, split by splitFragmentsPh4.
  bool pharmMatch(unsigned flags, const Chemical& query, bool inPlace, double* deviation,
                  double* matrix, double* score, GVector<S_PH4_RES>* results,
                  double maxDeviation);
  // Prepares the match state for this target: groups, direction points and
  // the candidates of every fragment. False when a fragment that is not an
  // optional point has no candidate.
  bool pharmMatchPrepare(const GVector<Chemical>& fragments, PH4_MATCH_INFO& info);
  // Group positions and directions again after the coordinates changed.
  void pharmMatchUpdate(PH4_MATCH_INFO& info);
  // The search on a prepared state; true when the state holds a match.
  bool pharmMatch(PH4_MATCH_INFO& info);

  // ---- graph matrices, paths and codes (chem/smiles/graphmatrix.cpp, chem/smiles/hybridisation.cpp) ----
  uint8_t* L();
  uint8_t* M(uint8_t fill, bool weighted, unsigned atomMask, unsigned bondMask) const;
  uint8_t* D(bool weighted, unsigned atomMask, unsigned bondMask) const;
  bool findPath(int from, int to, NumVector<int>& path, unsigned atomMask, uint8_t* adjacency) const;
  void buildTree(int n, uint8_t* tree, const uint8_t* keys, bool keyFromNeighbours);
  void assignHyb();
  void assignHybFrom3D();
  void assignSybylTypes();

  // ---- CIP ranks and chirality (cipranks.cpp, chirality.cpp) ----
  // Ranks the atoms into cipRank by the flags (chem/model/cipranks.h); with
  // records given only refines them. Nothing without atoms or bonds; 0.
  long assignCIP(unsigned flags, S_PRI<S_KIV_AT>* records, unsigned mask);
  // Fills records (one per atom, first four fields 0) with the initial
  // codes of the atoms that meet mask, sorts and numbers them.
  void initCIP(unsigned flags, S_PRI<S_KIV_AT>* records, unsigned mask);
  // cipRank - 1 of every atom in atom order; records are not used.
  GVector<uint16_t> cip_list(S_PRI<S_KIV_AT>* records) const;
  // a may be a tetrahedral stereocentre (3 or 4 neighbours, sp3, at most
  // one hydrogen, neighbours of distinct rank or stereo given).
  bool maybeChiral(const S_KIV_AT* a) const;
  // Labels the centres from coordinates and wedges; the centres examined
  // and those left undefined go to the lists (either may be null). mask
  // and selection limit the atoms (0 all). The number of centres.
  int autoAssignChirality(Array<int>* centres, Array<int>* undefined, unsigned mask,
                          unsigned selection);
  // autoAssignChirality without its ranking, for callers whose cipRank
  // values already are those of assignCIP(CIP_AROMATIC_HALF, nullptr, mask).
  int labelRankedCentres(Array<int>* centres, Array<int>* undefined, unsigned mask, unsigned selection);
  // Removes all wedges and hashes, then labels again.
  int clearChirality();
  // Labels the centres from the at-signs of SMILES text.
  void smilesChirality2PriorityChirality();
  // Neighbour order of the SMILES text into seq of the centre and its neighbours.
  void setOrderFromSmiles(S_KIV_AT* centre);
  // Every defined centre has a partner of equal rank and opposite label.
  bool isMesoForm() const;

  // ---- double-bond stereo (cistrans.cpp) ----
  // The first bond joining a and b in either order; null when none.
  S_BO* findBondByAtoms(const S_KIV_AT* a, const S_KIV_AT* b) const;
  // A chain double bond that can carry a configuration; the reference
  // substituent beside atomA and beside atomB (either output may be null).
  bool checkCisTrans(S_BO* b, S_KIV_AT** ref1, S_KIV_AT** ref2);
  // The same test for the double bond a=b.
  bool checkCisTrans(S_KIV_AT* a, S_KIV_AT* b, S_KIV_AT** ref1, S_KIV_AT** ref2);
  // One reference atom of each list of one or two candidates: the lower
  // cipRank, on equal rank the lower index; null outputs are skipped.
  void chooseCisTransAtoms(int n1, S_KIV_AT** c1, int n2, S_KIV_AT** c2, S_KIV_AT** out1,
                           S_KIV_AT** out2) const;
  // +1 when sa (beside a) and sb (beside b) lie cis about a=b in the
  // coordinates, -1 when trans. mark stores the configuration on the bond;
  // setStereo writes 1 and 1 or 6 on the two reference bonds.
  int calcCisTransFromCoord(S_KIV_AT* a, S_KIV_AT* b, S_KIV_AT* sa, S_KIV_AT* sb, bool mark,
                            bool setStereo);
  // The configuration stored marks or SMILES directions give the bond a=b
  // (null: looked up): 0 none, positive cis, negative trans; the magnitude
  // is the number of marked bonds on b's side. Outputs may be null.
  int calcCisTransFromBond(S_BO* bond, S_KIV_AT* a, S_KIV_AT* b, S_KIV_AT** sa, S_KIV_AT** sb,
                           S_BO** bondSa, S_BO** bondSb);
  // Cis/trans marks of every double bond from the coordinates.
  void assignCisTrans();
  // Cis/trans marks of every double bond from the SMILES directions, which
  // are consumed; true.
  bool assignCisTransFromSmiles();
  // Mirrors the smaller side of every double bond drawn against its stored
  // configuration; the number of bonds corrected.
  int fixCisTrans();
  // Mirrors the substituents of a double-bond end across the double bond.
  bool flipCisTrans(S_KIV_AT* a);

  // ---- selections, deletion and atom order (chem/model/selections.cpp) ----
  // The atoms whose flags meet mask with the bonds between them (bondMask,
  // when not 0, limits the bonds), every atom reference translated: a new
  // body owned by the caller, or with inPlace this body. reperceive runs
  // the perception again, else the source's is kept; keepProps copies the
  // SD properties to a new body.
  Chemical aselection(uint32_t mask, bool reperceive, bool keepProps, bool inPlace,
                      unsigned bondMask);
  // The atoms of the bonds that carry a bit of mask, with those bonds.
  Chemical bselection(unsigned mask, bool reperceive, bool keepProps);
  // bondBits on every bond whose two atoms meet atomMask, off elsewhere.
  void asel2bsel(unsigned atomMask, unsigned bondBits);
  // atomBits on both atoms of every bond meeting bondMask, off elsewhere.
  void bsel2asel(unsigned bondMask, unsigned atomBits);
  // Forgets every atom colour. Colours live in the colour list (atomKr)
  // alone: a list is emptied (a shared one becomes a private empty copy),
  // a missing list stays missing.
  void clearColors();
  // Deletes the atoms that carry every bit of mask.
  void delete_aselection(unsigned mask);
  // Deletes the bonds meeting mask; removeAtoms also the atoms left without
  // bonds (keepApo keeps those with an attachment mark). The bonds deleted.
  int delete_bselection(unsigned mask, bool removeAtoms, bool keepApo);
  // Deletes the bonds the pattern matches and the atoms left without bonds.
  int delete_bselection(const Chemical& pattern);
  // Deletes the atoms whose indices are set in atoms.
  void deleteSelection(const KivBitSet& atoms);
  // Marks markMask on the atom and every atom reachable from it through
  // neighbours that carry a bit of allowMask (any when 0) or an apoMark and
  // do not yet carry markMask; the number marked, 0 for equal masks.
  int selectFromAtom(S_KIV_AT* a, unsigned allowMask, unsigned markMask);
  // Depth-first walk from the atom, at most maxDepth - depth bonds deep:
  // marks markMask, appends the atoms in visiting order to out (may be
  // null); with matrix (width x width bond pointers) and bondMask only
  // through bonds meeting bondMask. The atoms visited.
  int DFS(int width, S_KIV_AT* a, unsigned allowMask, unsigned markMask,
          GVector<S_KIV_AT*>* out, S_BO** matrix, unsigned bondMask, int depth, int maxDepth);
  // mask on the atoms for which the evaluator's expression is true (add
  // keeps it on the others); clear_atms takes it off those atoms.
  void set_atms(unsigned mask, AtomChemEval* eval, bool add);
  void clear_atms(unsigned mask, AtomChemEval* eval);
  // The atoms the SMILES or SMARTS text matches (marked stays on them).
  KivBitSet selstr2bitset(const KivString& text);
  // The linker marked with mask becomes distance bonds between its
  // attachment atoms; false, with nothing changed, below two of them.
  bool aselection2distanceBonds(unsigned mask);
  // order[i] is the new index of atom i (a permutation, else nothing).
  void setNewAtomOrder(const GVector<int>* order);
  // Heavy atoms first in their order, then the hydrogens last to first.
  void reorderExplicitHydrogens();
  // Atoms in ascending canonical rank.
  void setUniqueAtomOrder();
  void randomizeAtomOrder();

  // ---- SMILES writer (chem/smiles/smileswriter.cpp) ----
  // The text of the chemical (start -1: every fragment) by the output
  // flags; the null string without atoms. Only working marks change.
  KivString smiles(unsigned options, int start) const;
  // The flag word of letters: each character of " ustab " sets the bit of
  // its position; blanks and other characters set nothing ("us" is 6).
  static unsigned str2smilesFlags(const char* letters);
  // Text of the atom cur and everything reached from it through the walk's
  // tree bonds, appended to out; prev is the atom it is reached from (-1).
  void at_smiles1(S_SMILES_WALK& w, int prev, int cur, std::string& out);
  // Text of one atom (an atom list or a plain atom); its point and label
  // go to the walk's lists when they are collected.
  KivString at_sm(int atom, unsigned flags, GVector<WPoint>* coords);
  // Marks the canonical spanning tree from the present ranks in the walk's
  // tree bonds and sorts the order array by rank.
  void buildUniqueTree(S_SMILES_WALK& w, std::vector<neighbour_t>& order);
  // Depth-first step of buildUniqueTree; false.
  bool buildUniqueTreeFrom(S_SMILES_WALK& w, int prev, int atom, int& closures);
  // "/" and "\" marks from the double bonds' cis/trans data; true when
  // every such bond could be expressed.
  bool assignCisTransForSmiles();
  // The lowest free ring-closure number, now in use.
  int get_rng_num(S_SMILES_WALK& w);
  // Label texts of the atoms in output order (flag bit 6).
  KivString labelList;


  // ---- SMARTS atom and bond texts (chem/smiles/smartswriter.cpp) ----
  // The text of atom a (no atom list) by the SMILES output flags: a plain
  // symbol when nothing else is needed, else a bracket atom. c may be null.
  static KivString atst(const ChemicalData* c, const S_KIV_AT& a, unsigned flags);
  // The bracket text of the atom list l of atom a, entries joined by their
  // operators.
  static KivString alsst(const ChemicalData* c, const S_ALS& l, const S_KIV_AT& a,
                         unsigned flags);
  // The inside of a bracket atom for the common part m (of atom a, which may
  // be null); inList for an entry of an atom list. c may be null.
  static KivString atcommonst(const ChemicalData* c, const S_KIV_AT_COMMON& m, const S_KIV_AT* a,
                              unsigned flags, bool inList);
  // The text of bond b written from atom "from" to atom "to" (both -1 when
  // not given); marks the bond written (BO_WRITTEN).
  static KivString bost(S_BO& b, unsigned flags, int from, int to);
  // "[$(...)]": the SMILES started at atom i as a recursive query; the null
  // string for an index outside the atoms.
  KivString asSmartsFromAtom(int i) const;

  // ---- molecular formula (chem/smiles/formula.cpp) ----
  // Carbon, hydrogen, then the other elements by first letter and code,
  // pseudo atoms as "X"; spaced puts a blank between the groups, perFragment
  // writes one formula per fragment joined by ".". Empty without atoms.
  KivString formula(bool spaced, bool perFragment);

  // ---- members of the chemistry in the shell (chem/shell/chemmembers.cpp) ----
  // The cached unique SMILES, with stereo (writer options 6, storedText1)
  // or without (2, storedText2); written on first use while there are
  // atoms, "" (the cache left empty) without.
  const KivString& usmiles(bool stereo);
  // The name with line feeds as blanks, or the formula when it is empty.
  KivString chemName();
  // mask off the flags of every atom whose flags hold all of required
  // (every atom for 0).
  void clear_atms(unsigned mask, unsigned required);
  // Each atom's stored charge (twelfths) in atom order.
  std::vector<int16_t> qfm() const;

  // ---- atom and bond labels (chem/model/labels.cpp) ----
  // The atom's text, lowercased and trimmed, numbered n; with n -1 one
  // above the largest number that atoms of its element carry behind it.
  KivString uniqueAtomLabel(S_KIV_AT* atom, int n);


  // ---- binary packet (chem/model/chempacket.cpp) ----
  // The packet of the chemical (chem/model/chempacket.h), coordinates left
  // out with noCoords. The body is marked first (flags bits 26-31 and the
  // "NAME_" property); the null string, with the body unchanged, for a
  // chemical beyond what the packet can hold.
  KivString asBinString(bool noCoords);
  // Fills this fresh, empty body from the packet of at most len bytes at
  // src (-1: no bound); the bytes used, 0 when it cannot be read. A
  // non-zero fragFilter keeps only the atoms of fragment 0 or fragFilter;
  // contentFlagsOut (may be null) gets the packet's content byte; bit 0 of
  // compatFlags: no partial-charge section whatever the content byte says.
  int from_bin_packet(const char* src, int len, int fragFilter, uint8_t* contentFlagsOut,
                      int compatFlags);
  // As from_bin_packet; with propsAt (may be null) a bounded packet whose
  // property list is its last section is read without the list, whose
  // offset goes to *propsAt (0 when the list was read or there is none).
  int readPacket(const char* src, int len, int fragFilter, uint8_t* contentFlagsOut, int compatFlags,
                 size_t* propsAt);


  // ---- path fingerprints (chem/model/fingerprints.cpp) ----
  // The nbits-bit fingerprint of the paths of 1 to maxLen atoms, the
  // branching atoms and the ring and bond counts, in the codes of a kind's
  // atom and bond code functions (AtomMapFn, BondMapFn of atomcodes.h).
  KivBitSet get_fp(unsigned options, uint8_t (*atomCode)(S_KIV_AT*, int, ChemicalData*, bool, bool*),
                   uint8_t (*bondCode)(int, int, bool, int), int maxLen, int nbits);


  // ---- default fingerprints and 3D keys (chem/fingerprints/defaultfps.cpp) ----
  // fpCache becomes the default fingerprint of kind (0 paths, 1
  // pharmacophore triplets, 2 both in 1536 bits); any other kind empties it.
  const KivBitSet& store_default_fp(int kind);
  void clear_fp() { fpCache = KivBitSet(); }
  // Hashed topological triplets of pharmacophore classes.
  KivBitSet get_triplet_fp(int nbits);
  // 1024 path bits, then 512 pharmacophore triplet bits.
  KivBitSet get_combo_fp();
  // Hashed 3D triplets of element codes (options: FP_FUZZY_DISTANCES,
  // FP_PH4_POINTS of chem/fingerprints/fpdefinition.h); with convert of
  // the chemical's pharmacophore form (toPharmacaphore(1, 0, 0)).
  KivBitSet get_ph4_fp(int nbits, bool convert, unsigned options);
  // Hashed 3D triplets of heavy atoms; unless allAtoms only of the atoms of
  // rotatable bonds (their flag 0x100 is set, all others cleared).
  KivBitSet get_recore_fp(int nbits, bool allAtoms);
  // The bond-pair 3D key: pairs of rotatable bonds (every pair with
  // allPairs) by torsion, bond angles and distance; D the topological
  // distances (null: made here). Rotatable pairs set the bits of their
  // neighbouring values too unless spread is off: a search pattern's exact
  // bits then lie within the spread bits of a stored key of its shape.
  KivBitSet get_recore_fp2(int nbits, bool allPairs, const uint8_t* D, bool spread = true);


  // ---- reactions (chem/model/reaction.cpp) ----
  // In a chemical with R-group atoms: every atom that is no R-group atom,
  // no list atom, not terminal, has no R-group or "*" neighbour and no
  // substitution count gets its neighbour count as substitution count.
  void termAsDrawnForReaction();


  // ---- fragments (chem/smiles/fragments.cpp) ----
  int markFragments(uint32_t mask);
  int markFragmentsFrom(uint32_t mask, int atom, int fragment);
  int nFragments();
  Chemical mainFragment();
  GVector<Chemical> splitFragments(bool reprocess);
  int frag_atli_size(int fragment);
  int frag_boli_size(int fragment);

  // ---- Molfile and SD writer (chem/model/molwriter.cpp) ----
  // chemAsString (chem/model/molwriter.h) of this chemical.
  KivString asString(unsigned flags, GVector<S_CHEM_PROP>* items);
  // Appends entry to pending and counts it; each perLine-th entry turns
  // pending into a whole property line of tag, appended to block.
  static void process_property(const char* entry, const char* tag, int& count, int perLine,
                               KivString& pending, KivString& block);
  // pending becomes the line "M  " tag, n, the entries and the line end.
  static void prop_as_string(int n, const char* tag, KivString& pending);

  // ---- symmetry numberings and stereoisomers (chem/model/cipenum.cpp) ----
  // The numberings of the atoms under which equivalent atoms change places,
  // at most limit (flags: the caller's rank flags, 0x80000 numbers explicit
  // hydrogens), appended to out as n ints each: the first the identity,
  // each other a permutation, entry j the atom that atom j stands for. The
  // number of numberings; 0 without atoms. cipRank is left as it was.
  int enumerateCIP(Array<int>& out, int limit, unsigned flags);
  GVector<int> enumerateCIP(int limit, unsigned flags);
  // Appends one chemical per R/S assignment of the undefined stereocentres
  // (all R first, the first centre changing fastest; meso forms and
  // repeats through equivalent centres included), at most limit of them.
  // False when there were more assignments than limit and the list was cut.
  bool enumerateEnantiomers(GVector<Chemical>& out, int limit = kMaxStereoisomers);
  static constexpr int kMaxStereoisomers = 4096;

  // ---- substructure match (chem/smiles/matcher.cpp) ----
  // Substructure search of pattern in this chemical by the match flags
  // (chem/smiles/matcher.h): the number of matches (0 or 1 unless counting all);
  // on exactly one, the target and pattern atoms in search order (either
  // output may be null). matchFromAtom fixes pattern atom 0 on startAtom
  // (-1: none).
  int match(uint32_t markBits, ChemicalData* pattern, unsigned options, NumVector<int>* target,
            NumVector<int>* patternAtoms);
  int matchFromAtom(int startAtom, uint32_t markBits, ChemicalData* pattern, unsigned options,
                    NumVector<int>* target, NumVector<int>* patternAtoms);

  // ---- atom triplets (chem/smiles/triplets.cpp, chem/smiles/triplets.h) ----
  // One malloc'ed block for n atoms (the caller frees D): D the n x n bond
  // distances, n class bytes, R the n x n least ring-bond counts; 255 and
  // a zero diagonal where nothing connects. Null parts for n = 0.
  void prep_triplets_mt(int n, int nBonds, unsigned char*& D, unsigned char*& R,
                        unsigned char*& classes);
  // Adds each unordered triple's smallest topology key (degrees, or the
  // query degrees, with distances capped at 10) to counts[key % (size - 1)].
  void topologyTriplets(unsigned* counts, int size, bool useQueryDegree);
  // The similarity triplets (atom classes by dabe(classMode), distances at
  // least minDistance mapped by mapDistance with cap and the ring bit):
  // the distinct keys ascending with their counts, into the outputs when
  // all three are given (null returned), else in a new record.
  S_TRIPLET_KEYS* triplets(int (*mapDistance)(int, int, int), int classMode, int minDistance, int cap,
                           bool useRing, unsigned** keys, unsigned** counts, int* count);
  S_TRIPLET_KEYS* similogTriplets(unsigned** keys, unsigned** counts, int* count);
  // The class words counted per distance shape, shapes ascending.
  S_TRIPLET_SHAPES* similogTriplets1(int classMode, int minDistance, int cap);

  // ---- chemical superposition (chem/smiles/superposition.cpp) ----
  // Moves this chemical so that its occurrence of reference lies on it;
  // false (nothing moved) without a match or fit, or for a null reference.
  bool rotate(unsigned markBits, ChemicalData* reference);
  // The matched atoms take the query's plane coordinates (z 0) and the
  // rest is laid out around them; false without a match.
  bool align(ChemicalData* query);

  // ---- 2D pharmacophores (chem/fingerprints/pharm2d.cpp, pharm2d.h) ----
  // The query's points (the fragments left without its distance bonds,
  // their end atoms marked AT_APO) and the points x points pair records
  // (the distance bytes of the bond joining two points, else zero); 0.
  int splitFragmentsPh4_2D(GVector<Chemical>& points, GVector<S_BO_EX>& pairs);
  // Whether the points match this target under the pair records; with
  // mark not 0, it marks the atoms of the chosen occurrences (after
  // clearing it on every atom). False for targets above 4,000 atoms.
  bool pharmMatch2D(const GVector<Chemical>& points, const GVector<S_BO_EX>& pairs, uint32_t mark);
  // The same for a query split here.
  bool pharmMatch2D(uint32_t mark, const Chemical& query);

  // ---- maximum common substructure (chem/smiles/mcs.cpp, chem/smiles/mcs.h) ----
  // The largest common substructure of this and other (of their bonds in
  // edgeMode): its connected pieces of at least minSize atoms (or with an
  // R point) appended to result, largest first; in atom mode the atom
  // pairs to pairs. Bit 1 marks this's atoms of the last piece kept (atom
  // mode, and edge mode with collapsed rings). atomTest, progress may be
  // null. The search stops after timeLimit seconds and at the page's time
  // mark; a product beyond MCS_MAX_VERTICES is refused with a warning.
  void MCES(ChemicalData* other, GVector<Chemical>* result, Array<KivPair<int, int>>* pairs,
            bool (*atomTest)(S_KIV_AT*, S_KIV_AT*), bool edgeMode, int mode, bool verbose,
            int (*progress)(const char*, int), int minSize, int timeLimit);
  bool at_match(S_KIV_AT* a, ChemicalData* other, S_KIV_AT* b, int flags,
                bool (*atomTest)(S_KIV_AT*, S_KIV_AT*));
  bool bo_match(const S_BO* p, ChemicalData* other, const S_BO* q, int flags);

  // ---- fragment counts and salts (chem/smiles/saltremoval.cpp) ----
  // Occurrences of pattern among the atoms of atoms (all when it has no
  // storage); matched atoms get markBits; best (may be null) the best start.
  int countFragment(ChemicalData* pattern, uint32_t markBits, int* best, const KivBitSet& atoms,
                    bool exhaustive, unsigned flags);
  // Removes the fragments that match an entry of the dictionary with as
  // many atoms (with an empty dictionary every fragment but the largest);
  // the largest stays when all are salts. matched (may be null) gets the
  // entries' indices. True when atoms were removed.
  bool removeSalts(const GVector<Chemical>& dictionary, NumVector<int>* matched);

  // ---- hydrogens (chem/model/hydrogens.cpp) ----
  // For each atom meeting mask (0: all), its implicit hydrogens (only one
  // with onePerAtom) as atoms at the origin in its fragment; 0.
  int buildHydrogens(unsigned mask, bool onePerAtom);
  // a's implicit hydrogens as atoms placed by standard bond lengths and
  // angles; the number added. rebuild: connectivity afterwards.
  int makeHydrogens(S_KIV_AT* a, bool rebuild);
  // The same for every atom, then perception; the number added.
  int makeHydrogens();
  // Removes explicit hydrogens (those a labelled centre needs stay unless
  // dropStereo, those in rings always; metals stay unless dropMetals) and
  // redraws wedges: this body when nothing is removed or inPlace, else a
  // new body owned by the caller. removed (may be null) gets the count.
  ChemicalData* removeHydrogens(bool dropStereo, bool inPlace, bool dropMetals, int* removed);
  // Removes hydrogens in place (metals kept); the number removed.
  int dtHydrogens(bool dropStereo);
  // Deletes every hydrogen atom; the wedges redrawn when a centre is
  // labelled (their count), else the number deleted.
  int deleteHydrogensSimple();
  // Explicit hydrogens become query hydrogen counts of their neighbours,
  // in place; those a labelled or SMILES-marked centre needs stay.
  int convertExp2ImpHyd();

  // ---- wedge bonds (chem/model/wedges.cpp, chem/model/wedges.h) ----
  // The first bond joining a and b; reversed (may be null) tells whether it
  // runs from b to a. Null when none.
  S_BO* findBond(const S_KIV_AT* a, const S_KIV_AT* b, bool* reversed);
  // Wedges and hashes for the labelled centres of a 2D chemical (fused
  // centres with three neighbours get a hydrogen first with addHydrogens);
  // the number of bonds given a stereo value.
  int autoAssignChiralBonds2D(bool addHydrogens);
  // One wedge or hash on a's carrier bond showing requested (E_ATEO; 0:
  // its label); the bond, its value and whether it was reversed go to the
  // outputs (any may be null). False when a cannot take one.
  bool setStereo(S_KIV_AT* a, int requested, int* bondIndex, int* stereo, bool* swapped);
  // A labelled centre of a 2D chemical whose wedge cannot fix its label.
  bool hasBad2DChiralCenters(bool unused);
  // Turns every wedge bond into a hash and every hash into a wedge.
  void invertStereoBonds();

  // ---- attachment points (chem/model/attachpoints.cpp) ----
  // The first atom flagged AT_APO; deflt when none.
  int get_apo(int deflt) const;
  // Every AT_APO atom, ordered by (apoMark, index) when two or more.
  GVector<int> get_apos() const;
  // AT_APO on the first atom of heavy degree 1 (else atom 0) when no atom
  // has it yet.
  void setDefaultAPO();
  // The border of the atoms whose flags hold all of mask: inner the set's
  // atoms with an outside neighbour, outer those neighbours (either may be
  // null; sorted, unique). The length of inner.
  int findAPO(unsigned mask, NumVector<int>* inner, NumVector<int>* outer) const;
  // The ends, touching mask, of the bonds sharing no bit with mask.
  void findAPOByBond(unsigned mask, NumVector<int>& out) const;
  // Merges atom otherAtoms[i] of other into selfAtoms[i] of this chemical
  // (i < n) and takes over other's remaining atoms and bonds (with their
  // query lists; a bond between atoms already bonded is dropped). A real
  // atom of other replaces an R atom or atom here (keepElement keeps our
  // element); an R atom of other merges without changing ours. Merged
  // atoms keep their place and get attachMark 1; AT_ATTACHED marks what
  // came from other, AT_R_NEIGHBOUR the neighbour of a merged R atom. Two
  // pairs at an aromatic atom make the fused rings aromatic; layout lays
  // out a single join. Pairs with an index outside the atoms are skipped;
  // other is only marked (AT_VISITED on its merged atoms).
  void attachChemical(int n, const int* selfAtoms, const int* otherAtoms, ChemicalData* other,
                      bool layout, bool perceive, bool keepElement);

  // ---- R-group queries (chem/model/rgroups.cpp) ----
  // Some atom is an R label (121-139) or an R point (rgroupNum), or the
  // first entry of some atom list is.
  bool has_rpoints() const;
  // a is an R label or R point, or has an atom list with such an entry.
  bool isRgroup(const S_KIV_AT* a) const;
  // The R number of a: its label's, its rgroupNum, or the label of its
  // list's first entry; 0 when none.
  int rlabel(const S_KIV_AT* a) const;
  // The R atoms in atom order, sorted by R number when two or more.
  GVector<S_KIV_AT*> rgroupAtoms();
  // The number of molecules the query stands for over rgroups (saturating
  // at UINT64_MAX; 0 when a used R number has no substituents).
  uint64_t nofEnumLibrary();
  // Folds terminal R labels (and "*") into R points (AT_RPOINT, or
  // AT_R_NEIGHBOUR for "*") on their neighbours and removes them; with
  // keepDegree the receiving atom may have at most its drawn neighbours.
  // Labels R16-R19 do not fit an R point and stay.
  void normRPoints(bool keepDegree);
  // Folds (above two atoms), then every other atom without a degree query
  // gets its drawn heavy degree (plus 1 at an attachment point).
  void termAsDrawn();
  // Folds unless skipNorm, then every plain atom without a degree query
  // gets the as-drawn query (subst -1).
  void termAsDrawnForDecomp(bool skipNorm);
  // clearMask off every atom; then folds with norm (above two atoms), else
  // clears the fold marks.
  void setDegreeAsDrawn(bool norm, bool keepDegree, unsigned clearMask);
  // setDegreeAsDrawn(norm, true, AT_R_NEIGHBOUR) for a chemical with R
  // atoms or attachment points; whether it did.
  bool autoDegreeAsDrawn(bool norm);
  // Degree queries off the atoms meeting mask, then mask off every atom.
  void restoreDegreeAsDrawn(unsigned mask);
  // False when an R index whose bit is set in required has no chosen entry.
  bool rlogicOk(const Array<S_RGP_COMB>& combs, const KivBitSet& required) const;
  // R labels on the free positions in cipRank order; added (may be null)
  // gets (entry number, R number). False when more than 19 were needed.
  bool autoAddRgroups(KivMap<int, int>* added);
  // rgroups[index] := list (shared); the lists grow with null lists up to
  // index first. A negative index changes nothing.
  void setRsubstAt(int index, const GVector<Chemical>& list);

  // ---- library enumeration (chem/model/enumeration.cpp, enumeration.h) ----
  // The library over lists (entry n-1 for R number n; alias entry i = j:
  // R number i+1 takes R number j's substituent), products appended to
  // out; msg (may be null) says why a library was refused or cut. The
  // number of combinations that gave products.
  int enumerate(GVector<Chemical>& out, const GVector<GVector<Chemical>>& lists,
                const NumVector<int>& alias, bool layout, KivString* msg = nullptr);
  // The library over rgroups; a non-empty choice takes substituent
  // choice[i] of entry i only. Nothing without rgroups.
  int enumerate(GVector<Chemical>& out, bool layout, const NumVector<int>& choice,
                KivString* msg = nullptr);
  // Removes the floating-substituent bonds of a 2D chemical (a bond from a
  // point inside a ring to an R label outside it) with their atoms;
  // floating gets per ring the R numbers floating over it. Their number.
  int findRegisomerRings(GVector<NumVector<int>>& floating);
  // The products of the floating R numbers over this scaffold (at most two
  // rings); fixed holds the combination of the fixed R numbers, combos
  // gets each product's.
  GVector<Chemical> enumerateRegisomers(const GVector<NumVector<int>>& floating,
                                        const GVector<GVector<Chemical>>& lists,
                                        const NumVector<int>& fixed,
                                        GVector<NumVector<int>>& combos);

  // ---- scaffold cutting and pair splitting (chem/model/scaffoldcut.cpp) ----
  // For every match of pattern on bonds not used by an earlier one: a copy
  // cut at the match's bonds that falls into exactly two pieces gives one
  // piece (trimmed by cutExtra, the match's atoms its attachment points) to
  // each list. The number of matches; bounded by the bonds and the page's
  // time. The free functions are in chem/model/scaffoldcut.h.
  int splitPairs(const Chemical& pattern, GVector<Chemical>& firstPieces,
                 GVector<Chemical>& secondPieces);

  // ---- group normalisation (chem/model/normalise.cpp) ----
  // Rewrites delocalised charged groups (fractional charges, aromatic or
  // ambiguous bonds) into one valence-bond form with whole charges, rule by
  // rule; flags words stay as they were but for aromatic bits, which follow
  // the new bond types. Hybridisation is assigned again.
  void replaceAfterVek();

  // ---- custom atom types (chem/model/customtypes.cpp, chem/model/customtypes.h) ----
  // One entry per atom in out: the first pattern whose first atom sits on
  // the atom and which is found around it decides. With a table the row's
  // type (-1 when none fits), without one the pattern's 1-based position
  // (0 when none fits). Null patterns never fit.
  void assignCustomTypes(const GVector<Chemical>& patterns, const S_CUSTOM_TYPE* table,
                         NumVector<int>& out);
  // The same over the rows of table (up to its end row), each row's SMARTS
  // read once for the call; an empty text never fits.
  void assignCustomTypes(const S_CUSTOM_TYPE* table, NumVector<int>& out);
  // The MMFF94 atom types (mmff_types).
  void assignMMFF(NumVector<int>& out);

  // ---- replacement (chem/smiles/replacement.cpp, chem/smiles/replacement.h) ----
  // Replaces an occurrence of pattern by replacement through reaction
  // application (R labels of the pattern carry their substituents over;
  // other pattern atoms take no more heavy neighbours than drawn), round
  // after round on the result until none is left, or once. The rounds end
  // at this chemical's atom count or the page's time; bounded (may be null)
  // is then 1, else 0. The number of rounds, also in count (may be null).
  int replace(const Chemical& pattern, const Chemical& replacement, int* count, int* bounded,
              bool once);
  // Joins group at atom atomIndex by the group's attachment atom (its first
  // AT_APO atom, else atom 0), laid out and perceived. 1; 0 for a null or
  // empty group or an index outside the chemical.
  int replace(int atomIndex, ChemicalData* group);
  // Replaces, in place, one untouched occurrence of pattern after the other
  // by replacement (the same atoms; with reorder a copy laid on the
  // pattern's order first): elements, charges and bond types are copied
  // (options: extra match flags). The atoms of a replaced occurrence take
  // no part in later ones; atoms not replaced keep their flags and marks,
  // bonds their flags but for the aromatic bit. The number replaced.
  int replaceExact(const Chemical& pattern, const Chemical& replacement, unsigned options,
                   bool reorder);
  // replaceExact of each pattern and replacement pair of a table in turn,
  // without reordering; the total replaced. A pattern that asks for an
  // element this chemical has no atom of (with as many neighbours) is
  // passed over as replaceExact's own test would find.
  int replaceExactEach(const GVector<KivPair<Chemical, Chemical>>& rules, unsigned options);
  // 1 when the pair is usable: a pattern with R points names each R number
  // once; one without has as many atoms as the replacement. Else 0 and
  // the reason in message (may be null); a null replacement gives 0.
  static int checkReplace(ChemicalData* pattern, ChemicalData* replacement, KivString* message);
  // Lays a copy of fragment between atoms a1 and a2: its attachment atoms
  // b1 and b2 are superimposed on them and left out, their neighbours are
  // bonded to a1 and a2. 0 for indices outside the chemicals.
  int insertChemical(int a1, int a2, ChemicalData* fragment, int b1, int b2);

  // ---- tautomers (chem/model/tautomers.cpp, tautomers.h) ----
  // The tautomers of the chemical by unique SMILES, each once, the input in
  // its place in enumeration order or last; out, excluded and maxH may be
  // null. flags: bit 0 keeps hydrogens off sp3 carbons, bit 1 keeps amides
  // and skips the exclusion patterns (forced on without patterns). atomMaps
  // gets one bond-order vector per result. False when more than
  // kMaxTautomerCombinations placements were possible and the list was cut.
  bool enumerateTautomers(unsigned flags, GVector<Chemical>* out,
                          const GVector<Chemical>& exclusions, int* excluded, NumVector<int>* maxH);
  // The breadth-first walk over the conjugated system of the site start:
  // marks its bonds tautomeric, its chain carbons and state atoms; the
  // listed bonds go to list. unused has no effect.
  void markTautoBonds(unsigned flags, S_KIV_AT* start, S_KIV_AT* unused, S_BO** bomt, int n,
                      GVector<S_BO*>& list);
  // Alternates the chains of two-connected carbons from their ends, then
  // checks the valences of every atom the placement touches.
  bool set_chain_bonds(const GVector<S_BO*>& list, S_BO** bomt);
  // The double bonds the placement gives a (sp2 or site) fit its element.
  bool check_atom(S_KIV_AT* a, S_BO** bomt);
  static constexpr int kMaxTautomerCombinations = 1 << 16;

  // ---- automatic bond typing (chem/model/bondorders3d.cpp, bondorders3d.h) ----
  // Bond orders from 3D coordinates and group rules; rings must be
  // perceived. 0, with nothing changed, without 3D coordinates; else 1.
  int setBondTypeAuto();
  // The long bond of each three-membered ring whose third side is more than
  // 0.5 longer than the mean of the other two (of similar length).
  GVector<S_BO*> findAmbiguousBonds();
  // Whether the ring (atoms in cyclic order) is flat enough to be aromatic;
  // marks its flat atoms (AT_BT_FLAT_RING, AT_BT_PLANAR).
  bool ringMaybeAromatic(const GVector<uint16_t>& ring);

  // ---- ring-system chemicals (chem/model/ringsystems.cpp) ----
  // One chemical per ring system (rings joined through ring bonds, spiro
  // rings included); empty without rings.
  GVector<Chemical> getRingSystemChemical();
  // The distinct ring systems (by SMILES) of the chemicals of the list.
  static GVector<Chemical> getRingSystemChemical(const GVector<Chemical>& list);
  // The acyclic skeleton: ring systems of rings up to eight atoms, then
  // carboxyl and nitro groups, each become one R1 placeholder; atoms left
  // keep their former index as text. stripSubstituents first drops one- and
  // two-atom substituents of rings.
  void removeRings(bool stripSubstituents);
  // The atoms carrying a bit of mask become one atom of element, bonded to
  // their former outside neighbours; its text is the part's SMILES (any
  // atom allowed with smilesOption), a NUL, and the part's label list.
  void replaceSelection(uint32_t mask, int element, bool smilesOption);

  // ---- molecular descriptors (chem/depict/descriptors.cpp, descriptors.h) ----
  // 42 numbers in four groups; a null chemical gives zeros throughout.
  static int nofDescriptors();
  static KivStringVector descriptorNames();
  static int descIndex(const KivString& name);
  static S_DESC_GROUP* descGroupByName(const KivString& name);
  static NumVector<double> calcDescriptors(ChemicalData* chem, S_DESC_GROUP* group);
  static NumVector<double> calcDescriptors(ChemicalData* chem);
  double d_weiner() const;
  void d_group0(double* kappa, double* kappaAlpha) const;

  // ---- systematic names (chem/depict/name*.cpp, namechain.h) ----
  // The names of the fragments joined by ";" (an empty name for a fragment
  // that cannot be named). Naming keeps per-molecule state in process-wide
  // tables: one naming at a time, never from inside a recogniser.
  KivString iupac_name();
  // Names one connected, hydrogen-free fragment; the name's length.
  int chains(KivString& name);
  // The first perceived ring holding a; -1 in none.
  int findAtomRing(S_KIV_AT* a) const;
  // The best chain (or ring numbering) starting at start; its atom count.
  int chainFromAtom(S_KIV_AT* start, Array<S_KIV_AT*>& out, KivBitSet& mask, bool parent,
                    bool carbonOnly);
  // Bond counts of a chain by type (counts[0..4]); the closing bond's type.
  int chain_info(Array<S_KIV_AT*>& chain, NumVector<int>* bondTypes, int* counts);
  int chain_weight(Array<S_KIV_AT*>& chain);
  // The name of a parent (bondOrder 0) or substituent chain; "" when it
  // cannot be named.
  KivString chain_name(Array<S_KIV_AT*>& chain, bool& enclose, int bondOrder, KivString retained);
};

// Corrects a delocalised carboxylate or acid to one C=O and one C-O.
void fixCOOH(ChemicalData* c);

#endif
