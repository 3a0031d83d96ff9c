// The substructure matcher: the match flags, the match state's levels and
// tables, the search (chemMatch) and its preparing entry (fnsbuu), the
// structure key, and small atom and bond routines (neighbour records, atom
// classes, printers).
#ifndef VKB_CHEM_SMILES_MATCHER_H
#define VKB_CHEM_SMILES_MATCHER_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "chem/model/atomcodes.h"
#include "chem/model/chemdata.h"

// Match flags: one word steers the search and the atom and bond tests.
enum : unsigned {
  MT_STEREO = 0x4,               // stereo check of every complete mapping
  MT_KEEP_MARKS = 0x8,           // mark bits already set on the target stay
  MT_COUNT_ALL = 0x10,           // count bond-disjoint occurrences
  MT_AVAILABLE = 0x20,           // only target atoms flagged available
  MT_MAIN_FRAGMENT = 0x40,       // only atoms of fragment 1
  MT_APO = 0x80,                 // attachment-point query atoms need one in the target
  MT_NO_CHARGE = 0x100,          // charges not compared
  MT_SUPERIMPOSE = 0x200,        // move the target onto the query
  MT_QUERY_COORDS = 0x400,       // with MT_SUPERIMPOSE: matched atoms take query coordinates
  MT_NO_RMARKS = 0x800,          // R-group and attachment atoms and bonds not marked
  MT_BONDS_AVAILABLE = 0x1000,   // only target bonds flagged available
  MT_STRICT_BONDS = 0x2000,      // bond types must be equal
  MT_NO_BONDS = 0x4000,          // bonds not compared
  MT_LISTS = 0x8000,             // atom lists evaluated: R-groups may match hydrogen
  MT_STEREO_UNKNOWN = 0x20000,   // unknown target chirality passes the stereo check
  MT_QUERY_SIDE = 0x100000,      // pruning codes of the query side
  MT_TOPOLOGY = 0x200000,        // every query atom matches every target atom
};

// Above this many atoms a match state keeps only its neighbour lists, not
// the n x n tables: a pattern's pairs are asked most, and its tables stay
// in cache; a target's tables would not (a column's thousand chemicals
// would fill 6 MB of them, and a 5,000-atom target 250 MB).
enum : int { kMtDenseAtoms = 16 };
// Up to this many atoms a pair bonded twice answers with its last bond,
// as the tables once made up to this size did; above, with its first.
enum : int { kMtLastBondAtoms = 256 };
// Up to this many atoms ChemicalData::match searches on the target's
// cached state (its neighbour lists and codes, a few KB kept with the
// chemical).
enum : int { kMtCachedAtoms = 64 };

// A level more of maps and used bytes; 0 beyond five levels or when the
// arrays cannot be allocated. pop frees the top level; 0 on an empty stack.
int push_mt_data(mt_data_t* m);
int pop_mt_data(mt_data_t* m);
// Fills the tables of an allocated state from the chemical's bonds and its
// pruning codes (makeveve with options, depth 3, full).
void fill_mt_data(mt_data_t* m, ChemicalData* c, unsigned options);
// The adjacency of atoms a and b of the state's chemical: 1 bonded (bond
// through bondOut, may be null), 255 not bonded, 0 for a == b.
uint8_t mt_adjacency(const mt_data_t* m, int a, int b, S_BO** bondOut);

// Sets the hydrogen counts written in bracket atoms of a query as query
// counts for the time of one search (a chemical read from SMILES text, or
// always: the sub-queries of "$()"), and takes them back.
struct BracketHydrogens {
  ChemicalData* q;
  BracketHydrogens(ChemicalData* query, bool always);
  ~BracketHydrogens();
  BracketHydrogens(const BracketHydrogens&) = delete;
  BracketHydrogens& operator=(const BracketHydrogens&) = delete;
};

// While one is alive, ChemicalData::countFragment keeps the match state of
// each pattern it counts (tables and pruning codes made once for every
// chemical it is counted in); the last scope to end frees them. The
// patterns counted must not be edited while a scope is open.
class PatternCountScope {
public:
  PatternCountScope();
  ~PatternCountScope();
  PatternCountScope(const PatternCountScope&) = delete;
  PatternCountScope& operator=(const PatternCountScope&) = delete;
};

// While one is alive (they nest), a count of a pattern notes the content
// key (mt_shape) its target had when the first count of it began, and
// chem_content_key gives that key. A pass is for work that edits no
// chemical it searches but through the searches (counts of patterns over a
// column): the key noted is then the key of the chemical the counts saw,
// whatever marks and texts they left on it.
class ContentKeyPass {
public:
  ContentKeyPass();
  ~ContentKeyPass();
  ContentKeyPass(const ContentKeyPass&) = delete;
  ContentKeyPass& operator=(const ContentKeyPass&) = delete;
};
bool mt_key_pass_open();
// Notes key for c unless a key of c is noted in the open pass (none open:
// nothing).
void mt_note_key(const ChemicalData* c, uint64_t key);
// The content key of c (mt_shape): taken now outside a pass; in one, the
// key noted for c, or 0 when none is (a chemical with atoms that no count
// of the pass searched).
uint64_t chem_content_key(const ChemicalData* c);

// The number of matches of query in target (0 or 1 unless counting all);
// null states are made locally; startQuery -1: no fixed pair; onlyDepth -1:
// every matched pair is marked. matrix (16) and deviation may be null.
int fnsbuu(unsigned flags, uint32_t markBits, ChemicalData* target, ChemicalData* query,
           mt_data_t* targetState, mt_data_t* queryState, bool queryStatePrepared,
           double* matrix, double* deviation, bool countAll, int startTarget, int startQuery,
           ChemicalData* replacement, int onlyDepth);
// The search over prepared states (top levels); the number of accepted
// complete mappings.
int chemMatch(unsigned flags, int nTarget, ChemicalData* target, int nQuery, ChemicalData* query,
              mt_data_t* targetState, mt_data_t* queryState, bool countAll, uint32_t markBits,
              int startTarget, int startQuery, ChemicalData* replacement, int onlyDepth);
// For the passes of a count that each consume the target atom of one
// depth (fnsbuu counting all with onlyDepth, no fixed pair, every atom and
// bond available at the start, flags the pass's): per depth, a number of
// occurrences no such pass finds more of. Every candidate of the depth has
// the code bits and at least the degree of the depth's query atom, and a
// pass takes each at most once; with MT_BONDS_AVAILABLE an occurrence also
// takes a bond for each bonded pair of query atoms from the target bonds a
// query bond admits, none twice. ts and qs filled for target and query.
void mt_depth_bounds(const ChemicalData* target, const mt_data_t* ts, const ChemicalData* query,
                     const mt_data_t* qs, unsigned flags, std::vector<int>& bounds);
// The neighbour record of mkatnei: the neighbour and the bond order.
typedef S_NEI_CD S_PAT_NEI;
// One record per neighbour, sorted by element then bond order, both
// descending; the number of records (0 without neighbours). out holds
// nNbr records.
int mkatnei(S_KIV_AT* a, S_PAT_NEI* out);

// Diagnostics: the matrix as a C table, the bond orders of every atom's
// heavy neighbours, and the four bits of an atom class as "1"/"0".
void print_mt(FILE* f, const uint8_t* matrix, int n);
void prconn(FILE* f, ChemicalData* c);
KivString dabe2str(int code);

// Bit i of the seven words when pattern i (of 213, null entries skipped)
// occurs in c.
void structkey(ChemicalData* c, int32_t* key, ChemicalData** patterns);

#endif
