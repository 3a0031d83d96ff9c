// The MOL2 reader of residue-based molecules: rdMol2Protein collects each
// molecule's atoms and bonds, repairs residue and atom names, orders the
// atoms by residue and hands them as PDB text to the PDB reader (small
// molecules go to the MOL2 reader of objects); rdPdbBuffer writes that
// PDB text and reads it.
#ifndef VKB_CHEM_COMMANDS_MOL2PROTEIN_H
#define VKB_CHEM_COMMANDS_MOL2PROTEIN_H

#include <climits>
#include <string>
#include <vector>

struct S_MOL2_BO;

// One atom as collected from the MOL2 text.
struct S_MOL2_AT {
  int id = 0;            // atom_id as written
  std::string name;      // lower case, made unique within the residue
  double x = 0, y = 0, z = 0;
  std::string resName;   // subst_name (nucleotide prefix without "_")
  std::string element;   // leading letters of the SYBYL type
  int resNum = 0;
  char chain = 'A';
  bool standard = false;  // residue name begins with a standard residue
  int order = INT_MAX;    // residue order key; INT_MAX until assigned
  bool nucleic = false;   // residue field cut to two characters
  bool water = false;
  bool skip = false;      // left out of the PDB text
};

// Reads the MOL2 file (null: the command's next string, default "def");
// name, when not empty, names every object; flags carries the replace
// flag (bit 8). 1 when every molecule became an object, 0 after an error.
int rdMol2Protein(const char* file, const char* name, unsigned long long flags);

// Reads the MOL2 text already in hand (file: the source named in the
// messages, whose base name the objects take when the text names none).
// The read of rdMol2Protein after the file has
// been opened; page bytes go through here.
int rdMol2ProteinText(const char* text, long long length, const char* file, const char* name,
                      unsigned long long flags);

// The PDB text of the atoms, 78 characters and a newline a line.
std::string pdbText(const std::vector<S_MOL2_AT>& atoms);
// Writes the PDB text and reads it through rd_pdb as object name with the
// bond records (nBonds of them, or null); the input buffer in use is put
// back after a good read. source names the text in the reader's messages
// (null: "buffer").
bool rdPdbBuffer(const std::vector<S_MOL2_AT>& atoms, const S_MOL2_BO* bonds, int nBonds,
                 const std::string& name, unsigned long long flags, const char* source = nullptr);

#endif
