// Pair-distance sets: distances, hydrogen bonds, angles, torsions,
// restraints and atom groups between atoms of one or more objects, the
// item of kind 16 of a shell parray. Atoms are referred to by an object
// slot (name, atom and molecule count when added) and a position in that
// object's atom chain; atom pointers and coordinates are a cache resolved
// on demand, so sets survive deleted, re-read and renamed objects. A set is
// engine data (the console holds, copies and counts sets without the
// display), so it lives beside the object model; the display draws it.
#ifndef VKB_ENGINE_OBJECTS_MODEL_PAIRDIST_H
#define VKB_ENGINE_OBJECTS_MODEL_PAIRDIST_H

#include <functional>  // for the iteration over user sets

#include "base/values/gvector.h"          // for the copy-on-write vectors
#include "base/values/kivbitset.h"        // for pair selections
#include "base/values/kivstring.h"        // for object names
#include "base/values/kivstringhash.h"    // for the object hash
#include "base/values/kivstringvector.h"  // for saved atom names
#include "engine/objects/grob/stla.h"   // for the pair label

class IBinStream;
class OBinStream;
struct S_AT_;
struct S_OB_;
struct S_VAPTAY;

enum AdistType : int {
  ADIST_GROUP = 0,
  ADIST_DISTANCE = 1,
  ADIST_HBOND = 2,
  ADIST_ANGLE = 3,
  ADIST_TORSION = 4,
  ADIST_DRESTRAINT = 5
};

enum AtomPairBit : unsigned int {
  APB_UNDISPLAYED = 0x1,    // hidden by the user or undisplayAll
  APB_ATOMS_MISSING = 0x2,  // an object was not found at the last resolution
  APB_SELECTED = 0x10,
  APB_SELECTED_AUTO = 0x20,
  APB_RESTRAINT = 0x40      // restraint parameters are meaningful and stored
};

// Display bits of a pair (word 0 of planeMasks: what is drawn).
enum PairDisplayBit : unsigned int {
  PD_WIRE = 0x1,     // solid line
  PD_BALL = 0x8,     // row of balls; the labels go to the ball-label list
  PD_LABEL = 0x40,   // the pair's own text label
  PD_NUMBER = 0x200, // the value label
  PD_DOT = 0x800     // dotted line
};

// Words of a pair's planeMasks: word 0 shown, words 1 to 7 the planes.
enum { PAIRDIST_PLANE_WORDS = 8 };

// One atom reference: a slot and chain position, or a fixed point (-1),
// or nothing (-2).
struct AtomDescr {
  int obIndex = -2;
  int atomIndex = -1;
  double xyz[3] = {0, 0, 0};
  S_AT_* atom = nullptr;  // cache, never stored

  // The slot, then the position (slot 0 or more) or the point (slot -1).
  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is);
};

// One slot of a set's object list; a null name marks a free slot.
struct ZPDObjInfo {
  KivString name;
  int nAtoms = 0;
  int nMols = 0;

  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is);
};

// One member of a set: a pair, triple, quadruple or group of atoms.
class AtomPair {
public:
  AtomPair();
  AtomPair(const AtomDescr& a, const AtomDescr& b, const Vek2DLabel& text, unsigned int mask);
  AtomPair(const AtomDescr& a, const AtomDescr& b, const AtomDescr& c, unsigned int mask);
  AtomPair(const AtomDescr& a, const AtomDescr& b, const AtomDescr& c, const AtomDescr& d,
           unsigned int mask);
  // Shares atoms, plane masks and the label record; one more reference on
  // the label's fonts.
  AtomPair(const AtomPair& o);
  AtomPair& operator=(const AtomPair& o);
  ~AtomPair();

  // The default fields; shellDefaults takes the ball period and colour
  // from the shell's settings. Atoms and label stay.
  void setDefaults(bool shellDefaults);

  bool allAtomsSelected(unsigned int selMask) const;
  bool allAtomsDisplayed(unsigned int mask, int plane) const;
  bool hasValidAtoms() const;
  // Word 0 of the plane masks, 0 for a null or empty vector.
  unsigned int shownMask() const { return planeMasks.size() > 0 ? planeMasks[0] : 0; }
  void setDisplayedByUser(bool on);
  // Display bits 0: shown with gfMask or hidden by the user. Otherwise
  // gfMask gains the bits (only: becomes them) or loses them; undisplaying
  // exactly gfMask hides the pair and keeps the bits (engine/objects/model/pairshow.cpp).
  void updateGf(unsigned int bits, bool display, bool only);

  void demandEmptyLabel();
  void demandLabel();
  void setLabelText(const KivString& text);
  void setLabelFont(int family, float size, unsigned int style);
  void setLabelKr(int color);

  // Distance test and strength of a hydrogen bond between two atoms; a
  // negative longest distance means 2.5.
  static bool isHBond(S_AT_* a, S_AT_* b, double longest, double* distance, double* strength);

  // ---- values (engine/objects/model/pairgeom.cpp)
  // The angle at the middle atom of the bonded order of three atoms (or of
  // the given order); false when an atom is missing or none is bonded to
  // both others. order, when given, gets the three positions.
  static bool calcBondedPlanarAngle(S_AT_* const* atoms, double* angle, int* order, bool ordered);
  // The dihedral angle along the chain of bonds among four atoms (or in the
  // given order); false when an atom is missing or fewer than three of the
  // six atom pairs are bonded.
  static bool calcBondedDihedralAngle(S_AT_* const* atoms, double* angle, int* order, bool ordered);
  // The distance for two atoms, the planar angle in degrees for three, the
  // dihedral angle in degrees for four; 0 otherwise or when it cannot be
  // computed. The set is resolved first.
  double value() const;
  // Arc radius of a planar angle with arm vectors w1 and w2.
  static double planarAngleArcRadius(const double* w1, const double* w2);
  // The value label's text from the cached coordinates; the null string
  // when nothing can be shown.
  KivString getBondLabel(int kind) const;

  // ---- label placement (graphics/display/pairdraw.cpp)
  // The 3D anchor of the pair's labels.
  void getLabelPos(int kind, unsigned int bit, double* out) const;
  // The screen offset of the value label (the last two arguments are not used).
  void getLabelOffsetXY(float* x, float* y, bool unused, double unusedReal) const;
  // One pair chunk for a set of the given kind; withKind adds the kind
  // after the version (the older layout).
  bool writeBinary(OBinStream* os, int kind, bool withKind) const;
  bool readBinary(IBinStream* is, int kind);
  // A chunk of the older layout; *kind is the kind it holds.
  bool readBinary_oldfmt(IBinStream* is, int* kind);

  float pairLineWidth;
  float ballRadius;
  float ballPeriod;
  int color;
  GVector<unsigned int> planeMasks;
  unsigned int gfMask;
  unsigned int flags;
  // Restraint parameters, meaningful with APB_RESTRAINT. They start at 0
  // so that stored records of pairs without them repeat from run to run.
  float upperBound;
  float lowerBound;
  float weight;
  signed char restraintType;
  GVector<AtomDescr> atoms;
  Vek2DLabel label;

private:
  void releaseLabel();
};

class VekPairDist final {
public:
  VekPairDist();
  // Shares the vectors and the hash; the copy starts unresolved.
  VekPairDist(const VekPairDist& o);
  VekPairDist& operator=(const VekPairDist& o);
  ~VekPairDist();
  virtual VekPairDist* makeCopy() const;

  // ---- binary form (pairdistbin.cpp)
  // Format 34 writes the older layout (version 1), any other version 2.
  bool writeBinary(OBinStream* os, int format) const;
  // Replaces the set by the one read; after a failure the set is as it
  // was. The set read is unresolved.
  bool readBinary(IBinStream* is);

  // ---- object slots
  int qAddObject(const S_OB_* object);
  int findObject(const S_OB_* object) const;
  S_OB_* findOb(int slot) const;
  bool matchObSizes(const S_OB_* object, int slot) const;
  bool rebuildObjHash();
  bool checkObjhashValidity() const;

  // The slot of the object, added (vectors detached) when it is new; -1
  // for no object.
  int addObjectIfNew(const S_OB_* object);
  // The atoms of the selection mask in object and chain order (virtual
  // atoms left out, and with the hbond option atoms that cannot bond),
  // their chain positions and object slots appended to the given vectors.
  GVector<S_AT_*> makeLists(unsigned int mask, GVector<int>* positions, GVector<int>* slots,
                            unsigned long long options);

  // ---- pairs
  void qAddPair(const AtomPair& pair);
  void addPair(const AtomPair& pair);
  int findPair(const AtomPair& pair) const;
  // Removes the pairs whose bit is set (one bit per pair) and frees the
  // slots no staying pair uses.
  void remove(const KivBitSet& which);
  void clear();

  // ---- cache
  void prepareCoordinates();
  void buildCache() {
    if (!cacheValid) prepareCoordinates();
  }
  void clearCache();

  // ---- selections and counts
  KivBitSet selection(unsigned int bit) const;
  int selectionSize(unsigned int bit) const;
  void setSelection(bool on, unsigned int bit);
  int setSelectionByAtoms(unsigned int selMask, unsigned int bit);
  static int setSelectionAll(unsigned int bit, int kind, unsigned int selMask);
  static void clearSelectionAll(unsigned int bit, int kind);
  int count(unsigned int bit, int kind, unsigned int gfMask) const;
  int countByAtoms(int kind, unsigned int gfMask, unsigned int selMask) const;
  static int countAll(unsigned int bit, int kind, unsigned int gfMask);
  static int countByAtomsAll(int kind, unsigned int gfMask, unsigned int selMask);
  static int countSizeAll();
  bool selectVekAtoms(unsigned int bits, int pairIndex);
  bool selectVekAtoms(unsigned int bits);

  // ---- display
  void undisplayAll();
  // Shows the pairs whose atoms show wire, stick, CPK or ball and hides the
  // others, for pairs with an atom of the slot (-1 all) in the selection
  // mask (0 any); pairs the user hid stay hidden (engine/objects/model/pairshow.cpp).
  void displaySyncWith_i(int slot, unsigned int selMask);
  // displaySyncWith_i for the object's slot; false when it has none or
  // its sizes do not match.
  bool displaySyncWith(const S_OB_* object, unsigned int selMask);
  unsigned int defaultGfMask() const { return defaultGfMask(type); }
  static unsigned int defaultGfMask(int kind);
  static KivString typeName(int kind);

  // ---- drawing, with a current GL context (graphics/display/pairdraw.cpp)
  // Lines of the pairs whose shown mask has bit (PD_DOT or PD_WIRE).
  void gl_renderLines(unsigned int bit);
  // Resolves the set, then its dotted and its solid lines.
  void gl_render();
  // Ball rows of the pairs drawn as balls; target is the renderer's view
  // block (null: each ball drawn at once), transform its flag.
  void gl_renderSolids(const double* target, int transform);
  // Labels of one bit (PD_LABEL or PD_NUMBER) of the pairs whose ball bit
  // equals balls; the second form resolves the set and draws both.
  void gl_renderLabels(unsigned int bit, bool balls);
  void gl_renderLabels(bool balls);
  // The pick geometry in feedback mode (what: 0x1 lines, 0x2 labels).
  void gl_renderFeedback(int what);
  // ---- atom names, renaming and text forms (pairread.cpp)
  // One entry per pair: the names of its resolved atoms (null for a
  // reference without one).
  void saveAtomNames();
  // Re-points the references into the ligand object by the saved names,
  // deleting a pair whose name is gone there; false when the saved names
  // are not one per pair.
  bool restoreFromAtomNames();
  bool renameObject(const KivString& oldName, const KivString& newName);
  KivString print() const;
  KivString printAdescr(const AtomDescr& d) const;

  // Calls f(set) for every non-empty kind-16 item of the user parrays,
  // reading the variable count again after each item.
  static void forEachUserSet(const std::function<void(VekPairDist*)>& f);

  AdistType type;
  KivStringHash<int> objHash;
  GVector<ZPDObjInfo> objects;
  GVector<AtomPair> pairs;
  GVector<KivStringVector> savedAtomNames;
  bool cacheValid;

private:
  void resolveSlot(int slot, GVector<int>& positions, const GVector<long long>& codes, int nPairs);
};

// Clears the cache of every user set; 1. Called when atoms change.
int pairdist_clear_caches();
// Sum of the pair counts of a kind-16 parray's items, 0 for other kinds.
int pairdist_size(const S_VAPTAY* p);
// The type of the single non-empty item of a kind-16 parray, else 0.
int pairdist_type(const S_VAPTAY* p);
// The command-vocabulary code of the kind's keyword ("none" for others).
int pairdist_keyword_by_type(int kind);
// Takes each of the words distance, hbond, angle, torsion and drestraint
// from the current command and returns the highest kind given, 0 for none.
int gecmAdistType();
// Both offsets become GRAPHICS.stickRadius x GRAPHICS.hbondWidth.
void pairdist_get_label_global_offset(double* x, double* y);
bool atomCanNotFormHbond(const S_AT_* atom);
int getAtNumInOb(const S_AT_* atom);
// The order in which the makers keep a pair's two atoms: by the objects'
// places in the shell chain, then by the given chain positions. Record
// addresses would give an order that changes from run to run. Negative,
// 0 or positive as a comes before, with or after b.
int pairdist_atom_order(const S_AT_* a, int positionA, const S_AT_* b, int positionB);
S_AT_* find_same_atom_in_object(const S_AT_* atom, const S_OB_* object, double tolerance);

// The byte form of a kind-16 parray item (pitem_as_bin, pitem_from_bin):
// a malloc'd set chunk with *length set, or a new set read from the bytes
// with the bytes used in *consumed; null after a failure.
char* pairdist_as_bin(const void* item, unsigned int* length, int format);
void* pairdist_from_bin(const char* bytes, unsigned int length, unsigned int* consumed, const char* version);

// Installs the parray item operations of kind 16.
bool installPairDistItems();

#endif
