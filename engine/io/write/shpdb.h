// The PDB writer: molecular objects as Protein Data Bank records on the
// shell's output channel (header, sequence, secondary structure, links,
// disulphides, cell, atoms), the disulphide records and listing, and the
// residue-name substitution of the written names.
#ifndef VKB_ENGINE_IO_WRITE_SHPDB_H
#define VKB_ENGINE_IO_WRITE_SHPDB_H

// Flags of shPdb.
enum : unsigned int {
  PDB_WRITE_END = 4u,              // header, atoms and "END"
  PDB_WRITE_HEADER_ONLY = 0x4000u,
  PDB_WRITE_ATOMS_ONLY = 0x400000u,
  PDB_WRITE_SORT = 0x80000000u     // atoms of each residue in backbone-first order
};

// Writes the objects of the selection slot (0: the current object; else
// every object whose mask has the slot's bit) as PDB records; *atoms (when
// given) receives the number of ATOM and HETATM lines. Reads the keywords
// virtual, charge and exact of the current command (taking them) and
// field (leaving it). Chain identifiers of the polymers are made unique
// and stored back into the molecules. 1; 0 after "[2745] no object
// selected in shPdb" when no object matches.
int shPdb(int slot, unsigned int flags, int* atoms);

// SSBOND records of the disulphide bonds between a residue of slot a and
// one of slot b (a = 0: the current object, else every object). 1.
int shSSbond2(int a, int b);
// The show ssbond listing over up to two atom selections of the current
// command. 1.
int shSSbond();

// The residue name after the substitutions of TOOLS.writePdbRenameRes
// ("old,new;old,new", none when empty or starting with "#"), cut or padded
// with blanks to width characters (one of the two alternating buffers of
// stfxle).
const char* stfxlere(const char* name, int width);

#endif
