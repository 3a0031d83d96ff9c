// The PDB reader: rd_pdb turns PDB text (a file, an entry code or the
// lines already in the input buffer) into molecular objects, and the
// services of its atom records: the chain-break test, the merging of HET
// molecules and the PDB form of an engine atom name.
#ifndef VKB_ENGINE_IO_READ_RDPDB_H
#define VKB_ENGINE_IO_READ_RDPDB_H

struct S_OB_;
struct S_RE_;
struct S_AT_;

// Flag bits of rd_pdb.
enum : unsigned long long {
  PDB_DELETE = 1ULL << 8,    // replace an object of the same name
  PDB_KEEP = 1ULL << 30,     // keep the input buffer at the end
  PDB_SSTRUCT = 1ULL << 54,  // assign secondary structure (with PDB_MEMORY)
  PDB_CHARGE = 1ULL << 59,   // charges in the occupancy column (with PDB_MEMORY)
  PDB_MEMORY = 1ULL << 60    // read the lower-cased lines in the input buffer
};

// Reads spec (file name or entry code, optionally followed by a part
// selection ".a/10:20/ca/"; empty with PDB_MEMORY) into a new object
// named name (null: from the file name). mode bit 0 exact, bit 1 fix.
// bonds: MOL2 bond records for mkboli, or null. 1 when read (also after
// the warnings that leave no object), 0 after a reported error; a failed
// read deletes the object it was building.
int rd_pdb(const char* spec, int mode, const char* name, unsigned long long flags, void* bonds);

// True when the residue beginning at line is not bonded to previous; x, y,
// z is its N atom from the look-ahead (all zero: read from the line), reset
// to zero by the call.
bool broken(const S_RE_* previous, const char* line, double* x, double* y, double* z);
// Merges HET molecules of the object into neighbours they are covalently
// close to.
void mergeHetMol(S_OB_* object);
// The atom's name in four PDB columns (static buffer, next call overwrites).
const char* atna2pdb(const S_AT_* atom);

#endif
