// The molecular object tree: objects, molecules, residues and atoms with their
// selection masks, the per-atom internal-coordinate record, the atom-code
// entries, the level, kind and class name tables, and the least of object
// deletion and renumbering.
#ifndef VKB_ENGINE_OBJECTS_MODEL_OBJTREE_H
#define VKB_ENGINE_OBJECTS_MODEL_OBJTREE_H

#include <cstddef>  // for size_t
#include <cstdint>  // for the fixed-width fields

#include "engine/objects/commands/vetrace.h"  // S_VE

struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_AT_;
struct S_ATCD_;
typedef S_OB_ S_OB;
typedef S_ML_ S_ML;
typedef S_RE_ S_RE;
typedef S_AT_ S_AT;
typedef S_ATCD_ S_ATCD;

// Records owned by other families of the model; only pointers here.
struct S_RETY;
// One restrained variable of a variable restraint; an array ends with an
// entry without atom.
struct S_ON {
  S_AT_* atom;              // the atom whose variable it is
  int kind;                 // 0 torsion, 1 angle, 2 bond length
  double centre, width;     // radians, or Angstrom for bond lengths
  double inv2;              // 1 / width^2
};
// One variable restraint of an object; the array ends with an entry
// without variables.
struct S_RS {
  S_ON* on;                 // owned
  unsigned char kind;       // 1 "rs", 0 "rse", 2 "rsr"
  double e, w2, prob;
  double q;                 // (3 w^2 - 1) / 2
  double r;                 // 2 E / (1 - w^2)^3
  char name[32];
};
struct S_VASE;
struct S_VAAL;
struct S_COMPRESSED_AK;
struct S_EXBL;
struct S_EXAP;
struct S_EXTO;
struct S_EXOP;
struct S_NWTOTY;
struct S_FRAG;
struct S_MLEXTRA;
class KivString;
class AtomExtra;
class AtomExtraPool;

// Tree levels of a selection slot (index of stslatty_).
enum { LEVEL_NONE = 0, LEVEL_OBJECT = 1, LEVEL_MOLECULE = 2, LEVEL_RESIDUE = 3,
       LEVEL_ATOM = 4 };

enum {
  VK_SLOTS = 32,            // selection slots of each kind, bit n = slot n
  VK_TMP_SLOT_START = 29,   // temporary slots are handed out downwards
  VK_ATOM_CODES = 500,      // entries of the atom-code table
  VK_FIRST_VIRTUAL = 300,   // virtual atoms, pseudo-atoms, pharmacophores
  VK_LAST_VIRTUAL = 325,
  VK_ORIGIN_ATOMS = 3       // fixed frame at the root of every IC tree
};

// Object flag bits.
enum : uint32_t {
  OB_SYSTEM = 1u << 3,      // survives emptying, skipped by delete
  OB_STACK_CHANGED = 1u << 15,
  NODE_LIGAND = 1u << 14,   // molecule bits 14, 17, 20 lift to the object
  NODE_KEYWORD_T = 1u << 17,
  NODE_LIFTED = 1u << 20,
  NODE_CHANGED = 1u << 26,
  ML_NO_CHAIN_BREAKS = 0x400000u  // molecule flag: its chain breaks are not marked
};

// Biological units of a crystal structure: per unit a text of the chain
// characters of its molecules and one value, and the unit's transformations.
struct S_BIOSY {
  int32_t nUnits;           // at most 12
  char** units;             // owned, nUnits owned texts
  int32_t* values;          // owned, one per unit
  int32_t nMatrices;        // at most 64
  double* matrices;         // owned, 12 per matrix (3 x 4, row by row)
};

// Crystal symmetry of an object: space group and cell.
struct S_SY {
  bool valid;               // group and cell are defined
  char group[16];           // space-group name
  int32_t number;           // space-group number
  float cell[6];            // a, b, c in Angstrom, alpha, beta, gamma in radians
  S_BIOSY* bio;             // owned; null when none
  // The rest of the crystal frame of a PDB entry (valid is its cell flag).
  // Held in memory only: the binary object form keeps group, number, cell.
  bool origx, scale;        // ORIGX3 and SCALE3 were read
  unsigned char mtrixGiven[64];  // per MTRIX serial: the "given" mark
  int32_t z;                // molecules per cell
  int32_t setting;          // position in the space-group settings table
  double origxRows[3][4];   // per row three rotation values and a translation
  double scaleRows[3][4];
  double mtrix[64][3][4];   // by serial number 0 to 63
  double tvect[8][3];       // by serial number 0 to 7
  int16_t lastMtrix, lastTvect;  // serial numbers of the last records
};

// One record of a site of a sequence variable or a molecule; a site of
// several ranges is a run of records with the same key, each but the last
// marked SITE_CONTINUED. Positions count from 1.
struct S_SWFT {
  char* de;                 // owned description; null when none
  int32_t from, to;         // the site's range, or its first two points
  int32_t pos3, pos4;       // third and fourth points of a three- or four-point site
  char key[9];              // feature key, at most 8 characters
  char atom[8];             // atom text, at most 7 characters
  unsigned char flags;      // SITE_OPEN_START, SITE_OPEN_END, the point count in
                            // bits 2 to 4 (0: the range from..to) and SITE_CONTINUED
  char kind;                // one-letter kind derived from the key
  unsigned char ftclass;    // low nibble: the key's class; high nibble: label style
                            // plus 1, 0 for the display's default
  unsigned char color;      // palette index of the shown site, 0: not assigned
  unsigned char typeNumber; // small type number of project files, 0: none
  int32_t number;           // the number of the class-layer site plus 1, 0: unset
  uint32_t dsw[8];          // display words: 0 shown, 1 to 7 the planes (0x80000 shown)
  // Placement of the shown label (graphics/render/sitelabels.cpp), the site's
  // view: the model point it refers to, the offset from there to the label
  // (placed anew while offset[0] is above SITE_OFFSET_UNSET), the arrow tip
  // from the point, and the box of the site's residues (smallest x, y, z,
  // largest x, y, z).
  float labelAnchor[3];
  float labelOffset[3];
  float arrowEnd[3];
  float box[6];
  S_SWFT* next;
};
// Bits of a site record's flags: the first or last residue is uncertain
// ("<", ">"), the point count (sitePoints), and the mark that the next
// record belongs to the same site.
enum { SITE_OPEN_START = 1, SITE_OPEN_END = 2, SITE_POINTS_SHIFT = 2, SITE_CONTINUED = 0x20 };
// The site record's point count, 0 to 7.
inline int sitePoints(const S_SWFT* s) { return (s->flags >> SITE_POINTS_SHIFT) & 7; }
// Sets the point count and clears the continuation mark.
inline void setSitePoints(S_SWFT* s, int n) {
  s->flags = static_cast<unsigned char>((s->flags & (SITE_OPEN_START | SITE_OPEN_END)) | (n & 7) << SITE_POINTS_SHIFT);
}
// A label offset whose first component is above this is placed anew; new
// records and the display command store SITE_OFFSET_ANEW there.
const float SITE_OFFSET_UNSET = 3.0625411e38f;
const float SITE_OFFSET_ANEW = 3.2326822e38f;

struct S_OB_ {
  S_ML_* firstMol;
  S_OB_* next;
  S_SY* symmetry;           // owned; null when none
  void* eqGroups;           // owned list of equal-variable groups
  int32_t type;             // index of stobty_; 0 full internal-coordinate
  S_RS* rs;                 // owned variable restraints
  uint32_t flags;
  int32_t intProp;
  int32_t refCount;         // references held by VekMolob handles
  float resolution;
  int16_t number;           // position in the shell chain from 1
  int16_t nMol;
  uint32_t selMask;
  char name[64];
  char origName[48];
  char* remark;             // owned
  char* extText;            // owned
  float props[15];
  S_COMPRESSED_AK* storedStack;  // owned
  KivString* preview;       // owned
  AtomExtra* extra;         // owned
  char sourceFile[256];     // file the object was read from, "" when none
  uint32_t dsw[8];          // display summary: OR of its molecules' words
  char* menu;               // owned (malloc): popup menu lines of set menu, null: none
  // Owned (malloc) bonded interaction lists of mkvali, null: not built.
  S_EXBL* exbl;
  S_EXAP* exap;
  S_EXTO* exto;
  S_EXOP* exop;
  // Owned (malloc) Fourier torsion types mkvaty made for the object, null:
  // none; reached through the variables' nwty (engine/objects/build/vartypes.h).
  S_NWTOTY* nwtoty;
  S_FRAG* frag;             // owned (malloc) loop-building record, null: none
  // The table row the object stands for (set link): the table's name, owned
  // (malloc), null when unlinked, and the row number.
  char* tableName;
  int32_t tableRow;
};

struct S_ML_ {
  S_RE_* firstRes;
  S_ML_* next;
  S_OB_* ob;
  S_RETY* ownTypes;         // owned, chained through the types' next
  S_SWFT* sites;            // owned
  S_VASE* seq;              // linked sequence variable, or null
  S_VAAL* ali;              // linked alignment variable, or null
  char type;                // molecule type letter; 0 until derived
  float props[16];
  uint32_t selMask;
  int32_t markD;
  int32_t tmpl;             // model building: -1 available template, -2 unusable, k >= 0 template of target k
  int16_t number;           // position in the object from 1
  int16_t nRes;
  char chain;
  char markP[15];
  void* linkG;              // owned attached data block
  void* chemical;           // owned cached chemical structure
  AtomExtraPool* extraPool; // owned
  uint32_t flags;
  char name[32];
  AtomExtra* extra;         // owned
  uint32_t dsw[8];          // display summary: OR of its residues' words
  unsigned char commonColor;  // colour shared by its ribbon residues and recoloured carbon balls, 0: they differ
  // Base-link list of the nucleic ribbon: owned, null-terminated atom pairs
  // (guide, base) and (base, partner base); valid while ribbonStarted is set
  // (cleared by the ribbon compiler per molecule, set by the ribbon builder).
  S_AT_** bsat;
  unsigned char ribbonStarted;
  // The display snapshot of store display (engine/shell/interp/molsnapshot.h).
  unsigned char* gfStore;   // owned (malloc), null: none
  int gfStoreSize;          // bytes allocated
  int gfStoreAtoms;         // atoms saved
  int gfStorePlanes;        // display words saved per node
  // Owned (malloc), null: none. Its elements name residues, so a residue
  // deletion and a copy drop it; it is built again from the residues.
  S_VE* segments;
  // Where a branch chain read from a sequence attaches: molecule name, '/',
  // residue number and optionally '/' and an atom name; empty when none.
  // Consumed by the build.
  char atta[11];
  // Owned extra record of chemistry in the shell (chem/shell/mlextra.h),
  // null until needed; a copy does not share it.
  S_MLEXTRA* mlExtra;
};

struct S_RE_ {
  S_AT_* firstAtom;         // null for a residue without atoms
  S_RE_* next;
  S_RE_* linkedRes;         // a residue of another object, or null
  S_RETY* rety;
  S_ML_* ml;
  S_AT_* labelAtom;
  void** mm;                // owned blocks of atoms, bonds, IC records
  char* tamm;               // owned, one kind letter per block of mm
  float area;
  float uVal, vVal, wVal;
  float onen;               // switching energy of a site or water residue
  float reey;               // energy of the per-residue evaluation
  int16_t values[6];        // residue values in hundredths
  int32_t tmpIndex;
  uint32_t selMask;
  int16_t number;
  // Display words: word 0 is what is shown, words 1 to 7 the display planes.
  // The residue's own bits (0x8000 and above) ORed with its atoms' words.
  uint32_t dsw[8];
  unsigned char resLabelColor, ribbonColor, baseColor;  // palette indices, 0: not assigned
  int32_t aliColor;         // palette index alkr gives it from its linked alignment, 0: none
  S_AT_* baseAtom;          // base atom of a nucleotide (written by the nucleic ribbon), or null
  int16_t labelShift[3];    // residue label offset from its label atom, hundredths of an Angstrom
  uint16_t stickRadius;     // own stick radius in hundredths of an Angstrom, 0: none (used below 1.5)
  char ins;
  unsigned char marks;
  char ss;
  char name[5];
  AtomExtra* extra;         // owned
  char ssid[4];             // secondary-structure identifier of its HELIX or SHEET record, or empty
  // Bytes of the record's allocation when its tables, atoms and bond slots
  // lie in it (engine/objects/model/resblock.h), else 0.
  size_t blockBytes;
  // What the sequence reader leaves for the build, consumed there: the atom
  // of the previous residue this one attaches to (empty: the exit atom),
  // the D-form mark and the disulfide partner residue.
  char link[4];
  unsigned char dform;
  S_RE_* ssPartner;
};

// One distance restraint of an atom; an atom's array ends with an entry
// without partner.
struct S_CNTY;
struct S_CNLI {
  S_CNTY* type;             // numbered or special type, null: own values
  S_AT_* partner;
  S_AT_** more;             // owned, null-terminated further atoms, or null
  float lo, up, w;          // own bounds and weight
  unsigned char form;       // form of a restraint without a type
  unsigned char active;
};

// The internal-coordinate record of one atom of an object of kind 0. The
// tree's own names: boat is parent, toat phaseBase, own tKind, rb varEntry,
// tnext/tprev orderNext/orderPrev, bnext/bprev chainNext/chainPrev, grp
// auxLink, tyto/tyba/tybl tNum/aNum/bNum, tofl/anfl/bofl tMask/aMask/bMask,
// tona/anna/bona tName/aName/bName, chrg chargeCopy.
struct S_VK {
  void* varEntry;           // rigid body (S_RB) of the atom
  S_AT_* auxLink;           // first atom of the atom's group, null: none
  S_AT_* orderNext;         // tree order
  S_AT_* orderPrev;
  S_AT_* chainNext;         // build order, in step with S_AT::next
  S_AT_* chainPrev;
  S_AT_* parent;            // bond atom
  S_AT_* phaseBase;         // torsion master of a phase angle, else self
  S_AT_* tetherTo;
  S_CNLI* cn;               // owned distance restraints, or null
  S_AT_** c2;               // owned, null-terminated extra bonds
  void* list14;
  void* vwList;
  void* elList;
  void* hbList;
  S_NWTOTY* nwty;           // Fourier torsion type: library, object's own, or null
  double torsion, angle, bond;
  double grad[3];
  float savedPos[3];
  float tetherPoint[3];
  float chargeCopy;
  int32_t flagWord;
  intptr_t scratchIndex;
  uint16_t tNum, aNum, bNum;
  uint32_t tMask, aMask, bMask;  // variable-selection slot bits
  signed char tKind;        // 1 own torsion, 0 phase angle, n > 1 n-fold
  char tName[5], aName[5], bName[5];
  // Placement cache and frame of the tree (vkge, vkcoat).
  double sang, cang, stor, ctor;   // sine and cosine of angle and torsion
  double bdir[3];           // unit bond direction, bond atom to atom
  double norm[3];           // unit normal of the plane angle atom, bond atom, atom
  double loc[3];            // position in the body's frame
  double lbdir[3], lnorm[3];  // bdir and norm in the body's frame (kind 11)
  unsigned char kind;       // 0 alone, 255 body head, 10 rigid, 11 rigid and a bond atom of another body
  uint32_t c2ty;            // bond-stretching type byte per c2 entry, first lowest
  S_AT_** ex13;             // 1-3 partners, null-terminated (residue block 'c')
  S_AT_** ex14;             // 1-4 partners
  S_AT_* hbPartner;         // current hydrogen-bond partner (calc_hbond_ij)
  float hbSum;              // hydrogen-bond sum of the atom (calc_hbond_ij)
};

// Fields ordered widest first, so the record has no holes (168 bytes).
struct S_AT_ {
  S_VK* vk;                 // set for objects of kind 0
  S_ATCD_* code;
  S_AT_* next;
  S_AT_* prev;
  S_AT_** nb;               // null-terminated bonded atoms (residue block)
  S_RE_* re;
  AtomExtra* extra;         // owned
  double x, y, z;
  float charge;
  float area;
  float bfac;
  float occ;
  float uVal;
  float brad;               // Born radius (A) or induced charge of the boundary routines
  uint32_t bondCodes;       // 4 bits per entry of nb, first lowest
  uint32_t selMask;
  uint32_t stereo;
  uint32_t ringFlags;       // top bit: the aromatic-ring mark of the ring circles
  // Display words: word 0 is what is shown, words 1 to 7 the display planes
  // (representation bits of engine/objects/model/dsbits.h).
  uint32_t dsw[8];
  // Palette index per representation, 0: not assigned yet.
  unsigned char wireColor, stickColor, cpkColor, ballColor, surfaceColor, skinColor;
  unsigned char atomLabelColor, varLabelColor, atomBaseColor, atomSiteColor;
  unsigned char angleLabelColor, bondLabelColor;  // varLabelColor is the torsion label's
  char name[5];
  char altLoc;
  signed char fcharge12;
  // The atom's 1-based number in the chemical last made of its molecule's
  // atoms, 0 when it was not in it (chem/shell/chemfromatoms.h).
  uint16_t chemNo;
};

// One entry of the shell's atom-code table.
struct S_ATCD_ {
  int16_t vdwType;
  int16_t vdwType2;         // the first, or the heavy atom's for united atoms
  int16_t vdwTypeEcepp05;
  int16_t hbondType;
  int16_t hydrationType;
  int16_t pmfType;          // potential-of-mean-force type, 0: none
  int16_t mmffType;
  int16_t nameNumber;       // 1-based position of name among distinct names
  float weight;
  float surface;            // reference area for relative accessibility
  unsigned char defined;
  char element[4];
  char name[7];
  float prop[7];            // weights of the seven atomic-property ("gp") grid maps
};

// Name tables: levels, object kinds, residue classes.
extern const char* const stslatty_[5];
extern const char* const stobty_[11];
extern const char* const reso_[14];

// Set by countObject when any molecule is connected to the mouse.
extern int vxConnect;

// Residue class of a molecule type letter (13 for unknown letters).
int mlty2reso(char type);

// Allocates the shell's atom-code table and origin atoms and sets the
// virtual-code bounds and temporary slots. 1, or 0 after a reported failure.
int initObjectTree();
// Frees what initObjectTree allocated and the per-slot atom lists.
void freeObjectTree();

// Unlinks and frees one object with its molecules, residues and atoms
// (keyword flags: local leaves chain and record alone, all skips the
// renumbering). Null does nothing. Returns 1.
int dtObject(S_OB* object, unsigned long long options);
// Renumbers the object chain (numbers, nMol, nRes, molecule types), repairs
// lastObject and keeps cuob in the chain. Returns 1.
int countObject();
// countObject after object was appended at the end of a chain counted since
// it last changed, previous its predecessor: only object is counted. When
// object is not previous's successor at the chain's end, the whole chain
// is. Returns 1.
int countAppendedObject(S_OB* object, const S_OB* previous);
// countObject after an object left a chain counted since it last changed:
// the objects and their molecules renumbered, the lifted flags, the mouse
// connection, lastObject and cuob as countObject leaves them, while each
// molecule keeps its residue count and type (the residues did not change).
// Returns 1.
int countAfterObjectRemoval();

#endif
