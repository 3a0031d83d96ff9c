// The loop table of a modelling job: loop records with their anchors and
// candidate fragments, the loop boxes and their grid maps, conformation
// codes, the ranking of candidates and the shell tables "LOOP<n>" and
// "LoopTable" that show them. The closure and refinement of loops are in
// loopclose.h.
#ifndef VKB_ENGINE_OBJECTS_BUILD_LOOPTABLE_H
#define VKB_ENGINE_OBJECTS_BUILD_LOOPTABLE_H

struct S_AT_;
struct S_OB_;
struct S_VAMP;
struct S_VATB;

// One candidate fragment of a loop.
struct S_LPCAND {
  int off;        // file offset of the database window
  double rmsd;    // rmsd of the anchor fit
  double ener;    // grid energy with the candidate applied ("gc")
  int clash;      // integer part of r_2out after that evaluation
  double* tors;   // backbone torsions (degrees), phi and psi alternately
  char* conf;     // conformation code, one letter per residue
};

// One loop of the table, given by its anchors.
struct S_LOOP {
  S_AT_* atin;    // C-in: the "c" of the residue in front of the loop
  S_AT_* atout;   // C-out: the "c" of the last loop residue
  S_VAMP* map;    // the box map of the "gc" potential, null until made
  S_VATB* tb;     // the candidate table
  S_LPCAND* cand; // candidate list (owned by the loop table)
  int nres;       // loop length in residues
  int type;       // alignment gap: -1 deletion, 0 substitution, 1 insertion
  double rmsd;    // rmsd cut-off of the candidates taken
  int ncand;      // candidates in use
  double oxyz[3]; // saved position of the O after C-in
};

enum { LOOP_MAX = 50 };          // loop records of a job
enum { LOOP_MAX_ATOMS = 1000 };  // save buffers and torsion rows of a closure

// The loop table of a shell (sh->loopTab, created on first use).
struct S_LOOPTAB {
  S_LOOP loops[LOOP_MAX];
  int nloops;
  double rmx[6];                 // loop box: minimum x, y, z, maximum x, y, z
  int slBox, slLoop, slPhi, slPsi;  // private atom-selection slots, 0: none yet
};

// The shell's loop table, made on first use; null (after a message) when
// it cannot be had or there is no shell.
S_LOOPTAB* loopTable();
// The shell's loop records and their count (null/0 without a table).
S_LOOP* loopArray();
int& NumberOfLoops();
// Releases the shell's loop table (shell teardown).
void freeLoopTable();

// Empties the loop table: no loops, every candidate list forgotten.
void clLoops();
// Empties the loop table when its loops lie in object, which is going: its
// records would point at freed atoms (and match new atoms at their addresses).
void clLoopsOf(const S_OB_* object);
// Index of the record with anchors C-in and C-out, or -1.
int RecognizeLoop(S_AT_* atout, S_AT_* atin);
// Frees a loop's candidate list with its torsions and codes.
void freeCandidates(S_LOOP* lp);

// 1 when the atom lies strictly inside the loop box on all three axes.
int AtomInBox(S_AT_* a);
// The environment atoms of the loop inside the box, in a private
// selection slot; the slot, or -1 after an error.
int BoxAtomSel(S_AT_* atout, S_AT_* atin);
// Makes the box map "LOOPMAP<n>" of a registered loop; 1, or 0 after an
// error (nothing is done for a loop not in the table: 1).
int MakeBox(S_AT_* atout, S_AT_* atin, int residues);
// The box map of loop k (0-based) looked up by its name "LOOPMAP<k+1>"
// (map records move when maps are deleted); also refreshes the record's
// map. Null when there is none.
S_VAMP* loopMap(int k);

// Region letter of a phi/psi pair in degrees.
char MapRegion(double phi, double psi);
// Fills seq and code (nres + 1 characters each) and, when tors is given,
// 2 (nres + 1) torsions in degrees by walking the loop from C-in; returns
// the number of residues walked.
int loopWalk(S_AT_* atin, S_AT_* atout, char* seq, char* code, double* tors,
             int size);
// Prints the loop's sequence and conformation code.
void ConfCode(S_AT_* atin, S_AT_* atout);
// Equal codes and no torsion difference between 60 and 300 degrees.
int Similar(const S_LPCAND* a, const S_LPCAND* b, int count);

// qsort comparators.
int cmp(const void* a, const void* b);       // by ener, lowest first
int cmpr(const void* a, const void* b);      // by rmsd, largest first
int cmpclash(const void* a, const void* b);  // by clash, smallest first
int cmpL(const void* a, const void* b);      // S_LOOP by nres, longest first

// The candidate table of the first count candidates, or null.
S_VATB* makeTable(int count, const char* name, const S_LPCAND* cand);
// Builds "LoopTable" from all loop records; 1 or 0.
int mkLtable();
// Appends a row to "LoopTable"; 1, or 0 when there is no such table.
int AddRow2Table(const char* label, const char* code, int count, double rmsd);
// Writes the name of the first object sharing a bit with mask into the
// table's ObjectName element 1.
void WriTemTab(unsigned int mask);
// Ranks and tabulates the newest loop's candidates and applies the best.
int MakeLoopTable();

#endif
