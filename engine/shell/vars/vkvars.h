// Records of the shell variable stores: the common head S_VAANY, one record
// per value kind (S_VAII ... S_VAPTAY), and the alias and macro records.
// Each store is a fixed array of one of these records inside the shell.
#ifndef VKB_ENGINE_SHELL_VARS_VKVARS_H
#define VKB_ENGINE_SHELL_VARS_VKVARS_H

struct S_CMWD;
struct S_HISTORY;
struct S_SEEX;
struct S_ALKR;

// Length limits of variable names: 126 characters and the terminating zero.
enum { VA_NAME_MAX = 126, VA_NAME_SIZE = 127 };

// Flag bits of the head's flags word that the interpreter itself reads.
enum {
  VA_PROTECTED = 0x8,          // a system variable wherever it stands
  VA_SELECTED = 0x10,
  VA_COMMAND_TEXT = 0x1000,    // strings: command text
  VA_HTML_TEXT = 0x2000,       // strings: HTML text, in the tab order
  VA_COLOR_RAMP = 0x10000,     // strings: colour-ramp description
  VA_CATEGORY_KEY = 0x1000000, // built-in setting listed in the exported preference descriptions (SV_PREFERENCE)
  VA_MODIFIED = 0x4000000
};

// Common head of every variable record. The name table points at the
// record's first byte, so the record doubles as its name text; `level`
// fills the 128th byte of the name field.
struct S_VAANY {
  char name[VA_NAME_SIZE];
  signed char level;       // scope level, 0 for built-in records
  unsigned int flags;
};

struct S_VAII : S_VAANY {
  long long value;
};

// Qualifier of a real value.
enum { DB_PLAIN = 0, DB_ND = 1, DB_BELOW = 2, DB_ABOVE = 3, DB_MINF = 4, DB_PINF = 5 };

struct S_VADB : S_VAANY {
  double value;
  unsigned char qualifier;   // DB_*
};

struct S_VALO : S_VAANY {
  unsigned char value;       // 0 false, 1 true
};

struct S_VAST : S_VAANY {
  char* vu;                  // the text; may be the shell's shared empty text
  char* aux;                 // owned auxiliary text
  short taborder;
};

// The array head shared by the four array records.
struct S_VAAY : S_VAANY {
  void* pt;                  // elements
  int size;                  // element count
  void* extra;               // display extras of the array
  void* link;                // left null by every copy
};

struct S_VAIIAY : S_VAANY {
  int* pt;
  int size;
  void* extra;
  void* link;
  char* sourceFile;          // owned name of the file it was read from
};

struct S_VADBAY : S_VAANY {
  double* pt;
  int size;
  void* extra;
  void* link;
  unsigned char* spec;       // one qualifier per element, or null (all 0)
  char* sourceFile;          // owned name of the file it was read from
};

struct S_VASTAY : S_VAANY {
  char** pt;                 // owned texts
  int size;
  void* extra;
  void* link;
  char* sourceFile;          // owned name of the file it was read from
};

// Flags of a parray's own flags word.
enum { PT_SYSTEM_COLLECTION = 1 << 24, PT_ELEMENT_CHANGED = 1 << 26 };

struct S_VAPTAY : S_VAANY {
  void** pt;                 // item handles, owned
  int size;
  void* extra;
  void* link;
  int itemKind;              // E_PTTY of every item
  unsigned int ptFlags;      // PT_*
  S_CMWD* pendingIndex;      // first word of an index that a deletion applies to
  int* album;                // owned album state (an image album's first
                             // integer is its current image), or null
  void* collection;          // collection the parray belongs to, not owned
  S_VAPTAY* related;         // parray this one was made from, not owned
  int* positions;            // owned: each item's 0-based place in `related`,
                             // or null
};

struct S_VAMT : S_VAANY {
  float** mt;                // row pointers over one block of rows x cols
  int rows;
  int cols;
  void* aux;                 // owned, not copied
  char* sourceFile;          // owned name of the file it was read from
};

struct S_VASE : S_VAANY {
  int length;                // residue count
  char* se;                  // length + 1 bytes
  char* de;                  // owned description
  S_SEEX* seex;              // extras; by default the shell's shared record
};

struct S_VAAL : S_VAANY {
  char type[11];             // up to 10 characters
  int nseq;
  int length;
  S_VASE** se;               // member sequences, shared
  int** al;                  // nseq rows of length residue positions
  float** m1;                // optional nseq x nseq distance matrix
  float** m2;                // optional second nseq x nseq matrix of the guide tree
  char* de;
  char* text1;
  char* text2;
  char* text3;
  char* mask;                // owned mask line of length characters, or null
  char* consensus;           // length characters
  S_ALKR* colors;            // colour blocks
  int* columnMarks;          // optional, one per column
  short taborder;
  short setting;             // 8 at creation
  char* sourceFile;          // owned name of the file it was read from
  int nID;                   // identical columns, set by ID_al
  struct S_ALFIELD* fields;  // owned column fields of set field, or null
  // The gap penalties the alignment was built with (its comparison matrix
  // is named by type) and the pairwise counters of pairAliScore: score,
  // gap costs, shortest member span and aligned pairs.
  double gapOpen, gapExtension;
  double score, gapScore;
  int Lmin, nOverlap;
  double pP;                 // significance of the pairwise score
  char* title;               // owned title line, or null
  short colorSchema;         // the alignment's colour scheme index
  void* tree;                // guide tree, kept and freed by the tree builder
  // The rows (al) whose distance matrix m1 is still to be computed: a read
  // alignment's distances are made when first asked for (dueDistances),
  // not on reading. Null when none are due.
  int** distancesDue;
};

// The three column fields of an alignment: each an optional owned name and
// an owned array of one value per column (counted when it was made).
struct S_ALFIELD {
  char* name[3];
  double* values[3];
  int columns[3];
};

struct S_VAPF : S_VAANY {
  int length;
  void* shared;              // not owned
  int* values;               // length values
  float** mx;                // length x 29 single-precision values
  void* buffer;              // owned, not copied
  char* sourceFile;          // owned name of the file it was read from
};

struct S_VAMP : S_VAANY {
  void* fi;                  // 1024-byte header followed by the grid values
  int layers;                // 4D layers
  long long bytes;           // size of fi
  float* grid;               // first grid value, 1024 bytes into fi
  void* buffer1;             // the density fit's model map (one layer), owned
  double modelSigma;         // its standard deviation; 0 or below: to be computed
  void* buffer2;
  char* sourceFile;          // owned name of the file it was read from
  unsigned int dsw[8];       // display words: 0 shown, 1 to 7 the planes (0x800: contour shown)
  int list;                  // its display list while shown (13 to 76), else 0
};

struct S_STLA;
class GrobMtlLib;
class GrobGraph;

// A graphics object: points with optional normals and colours, line
// segments and triangles over them, a label, a material library and a
// hierarchy of groups. A record in the scratch buffer has its arrays and
// texts there too; the library and hierarchy are always heap objects.
struct S_VAGROB : S_VAANY {
  unsigned int drawopt;      // GROB_FULL ... drawing options
  S_STLA* stla;              // owned label, or null
  unsigned int display[8];   // per display slot: GROB_WIRE, GROB_SOLID ...
  float* points;             // three floats per point
  float* norm;               // three floats per point, or null
  float* kr;                 // red, green, blue per point, or null
  int* ll;                   // two point indices per line segment (three with lineCodes)
  int* tr;                   // three point indices per triangle
  int npoints;
  int nll;
  int ntr;
  unsigned char krsolid;     // palette indices, 0 none; 6, 5, 5, 6 at creation
  unsigned char krwire;
  unsigned char krdot;
  unsigned char krlabel;
  unsigned char transp;      // 0 opaque .. 255
  unsigned char lineCodes;   // 1: each line has a third int, its colour code 0..7 (scene capture with heavy)
  char* filename;            // owned name of the file it was read from
  GrobMtlLib* mtllib;        // owned material library, or null
  char* comment;             // owned description, or null
  GrobGraph* graph;          // owned hierarchy, or null
};
// The ints per line segment in ll: 2, or 3 when the lines carry their
// colour codes.
inline int grobLineInts(const S_VAGROB* g) { return g && g->lineCodes ? 3 : 2; }

// Drawing options (drawopt) of a graphics object.
enum {
  GROB_FULL = 0x1,           // light both sides
  GROB_SURFACE = 0x2,        // cull back faces
  GROB_NO_TEXTURE = 0x4,
  GROB_GRID = 0x8,
  GROB_NO_MATERIAL = 0x20
};
// Bits of a display word. GROB_EDITED marks an object selected for
// editing: the keys edit it and the graphics box is built around it;
// GROB_RECOMPILE has its lists rebuilt at the next compileLists
// (compileFlaggedGrobs), which clears it.
enum {
  GROB_WIRE = 0x1,
  GROB_TRANSPARENT = 0x8,
  GROB_SOLID = 0x20,
  GROB_REVERSED = 0x100,
  GROB_RECOMPILE = 0x400,
  GROB_DOTS = 0x800,
  GROB_EDITED = 0x2000,
  GROB_SMOOTH = 0x4000
};
// The display bits of a slot that show a graphics object.
enum { GROB_SHOWN = GROB_WIRE | GROB_SOLID | GROB_DOTS };
// Bits of a graphics object's flags word.
enum : unsigned int {
  GROB_DISTANCE = 0x1000,          // points drawn as dashed, measured pairs
  GROB_CONNECTED = 0x2000,         // moves with the connected atoms
  GROB_WANT_GRID = 0x80000,        // display asks for display bit 0x8
  GROB_WANT_SMOOTH = 0x100000,     // display asks for smooth shading
  GROB_ORDERED_TRIPLES = 0x800000, // triangles given as ordered triples
  GROB_HEAVY = 1u << 24            // drawn as a heavy object
};
// Colour indices of a new record.
enum { GROB_KR_SOLID = 6, GROB_KR_WIRE = 5, GROB_KR_DOT = 5, GROB_KR_LABEL = 6 };

// Flag bits of a table record's flags word.
enum {
  TB_OWNS_INDEX = 0x2000,        // indexHeader is the table's own
  TB_SQL_LINKED = 0x100000,      // row changes are recorded for an SQL source
  TB_FREE_STANDING = 0x200000,   // a heap table outside the stores (newTable)
  TB_STORED = 0x2000000          // set by the project writer on every table
};
// Atom-label feature of a table's chemical cells that new shell and buffer
// tables start with ("Don't show explicit hydrogens").
enum { TB_NO_EXPLICIT_H = 0x800000 };

struct S_IXHD;

// A table: nCol columns (arrays of nRow elements) followed by nHeader
// headers, each a shell value record named table.descriptor.
struct S_VATB : S_VAANY {
  void** tb;                 // descriptor records, columns first
  int* tbty;                 // their word types, the even code of the kind
  int* ms;                   // selection and flag bits, one word per row
  int nCol;
  int nHeader;
  int nRow;
  S_IXHD* indexHeader;       // owned while TB_OWNS_INDEX is set
  char* sourceFile;          // owned name of the file it was read from
  unsigned int chemicalViewOptions;  // atom-label features of its chemicals
  void* rowex;               // optional per-row extras, one per row
  short taborder;
};

enum { PREF_MAX_ITEMS = 26 };

struct S_VAPREF : S_VAANY {
  const char* items[PREF_MAX_ITEMS];   // the allowed words
  int current;               // 0-based index of the chosen word
  int nItems;
  int listMask;              // display lists that a change rebuilds
};

struct S_VASLAT : S_VAANY {
  int slot;                  // selection slot, 0 = none yet
};

struct S_VASLVA : S_VAANY {
  int slot;
};

// A macro: named in the name table with word type 4.
struct S_MACRO {
  char name[VA_NAME_SIZE];
  signed char level;
  S_HISTORY* definition;     // history entry of the "macro"/"function" line
  int flags;                 // bit 0: defined with "function"
};

enum { ALIAS_NAME_SIZE = 16 };

struct S_ALIAS {
  char name[ALIAS_NAME_SIZE];
  char* text;                // owned replacement text
  int nameLength;
};

#endif
