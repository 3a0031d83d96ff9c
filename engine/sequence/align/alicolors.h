// Alignment colour schemes: the colour blocks an alignment carries, the
// process-wide scheme table (built-in score schemes and the residue-class
// rules of CONSENSUSCOLOR.tab), and the palette colour that one alignment
// row gives each residue of a molecule.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALICOLORS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALICOLORS_H

#include "base/values/kivstringvector.h"

struct S_VAAL;
struct S_ML_;
template <class T> class GVector;

// A colour block of an alignment: the flag word (bit 0: not stored), the
// eleven values F1-F11 and the block's two texts and 16-bit value; chained
// through next. F1-F4 are the 0-based inclusive bounds (first column, first
// sequence, last column, last sequence), F8-F10 the colour's red, green and
// blue (0 to 255), F11 non-zero makes the block inert.
struct S_ALKR {
  unsigned flags;
  int f[11];
  char* text1;     // owned, or null
  short value;
  char* text2;     // owned, or null
  S_ALKR* next;

  int& firstCol() { return f[0]; }
  int& firstSeq() { return f[1]; }
  int& lastCol() { return f[2]; }
  int& lastSeq() { return f[3]; }
  int red() const { return f[7]; }
  int green() const { return f[8]; }
  int blue() const { return f[9]; }
  int off() const { return f[10]; }
};

// Frees a chain of colour blocks.
void freeAlkrList(S_ALKR* blocks);
// A heap copy of a chain (values and texts; flags word and links new), or
// null for an empty chain or after the allocation message.
S_ALKR* cp_alkr(const S_ALKR* blocks);

// Kind flags of the built-in schemes.
enum : unsigned long long {
  ALKR_CONSERVATION = 1ULL << 30,
  ALKR_EVOLUTIONARY_TRACE = 1ULL << 45,
  ALKR_SECONDARY_STRUCTURE = 1ULL << 54,
  ALKR_ENTROPY = 1ULL << 56,
  ALKR_COMP_MATRIX = 1ULL << 57
};

enum { ALKR_MAX_SCHEMES = 30, ALKR_NAME_SIZE = 128, ALKR_BUILTIN = 6 };

// The scheme table: the three columns of the colour table row by row, and
// the schemes over them (the six built-in ones first).
struct S_ALKR_SCHEMA {
  KivStringVector residue, color, symbols;
  int count;
  struct Scheme {
    unsigned long long kind;
    int first;   // first row in the lists
    int rows;
    char name[ALKR_NAME_SIZE];
  } schemes[ALKR_MAX_SCHEMES];
};
extern S_ALKR_SCHEMA alignmentColorSchema;

// Loads the table once from CONSENSUSCOLOR.tab in s_vekhome (the reader's
// flags are passed on); true when it is loaded.
bool load_ali_colors(unsigned long long flags);
// Forgets the loaded table (for a shell that reads another one).
void unload_ali_colors();
// The number of schemes of the table.
int aliColorSchemaCount();
// The index of the first table or built-in scheme named name, else count
// + k for the alignment's custom scheme k (0 to 2) of that name; -1.
int findAliColorSchemeByName(const S_VAAL* alignment, const char* name);
int cur_color_schema(const S_VAAL* alignment);
bool set_cur_color_schema(int index, S_VAAL* alignment);
// set color's form: the index and the modified flag. 1.
int setAliColorScheme(S_VAAL* alignment, int index);

// The first block covering row and column, or null.
S_ALKR* alcustomkr_pos(const S_VAAL* alignment, int row, int column);
// Clips every block to the alignment's columns and sequences.
void checkALKR(S_VAAL* alignment);
// The palette index of a secondary-structure letter's ribbon colour;
// *structured is true for the helix and strand letters.
int seex2kr(char letter, bool* structured);
// One packed colour per column for the computed schemes of kind (0x010101:
// none); false after the message.
bool calcAliAminoAcidColor(const S_VAAL* alignment, int row, GVector<unsigned int>* colours,
                           unsigned long long kind);
// The colour name of the rule-based or custom scheme for the residue
// letter in column under consensus character; fallback when no rule fits.
const char* alkr_pos(const S_VAAL* alignment, int column, char residue, char consensus, int scheme,
                     const char* fallback);
// Colours the residues of molecule that the alignment's row covers: into
// their aliColor without out, else into out[position among the molecule's
// residues] for residues whose selection shares a bit with mask. With
// markGaps and a reference row, residues beside this row's gaps are
// "magenta"; where the reference row has a gap, "darkgrey". The
// molecule's residue count with out, else 0; 0 without colouring on
// failure.
int alkr(const S_VAAL* alignment, int row, S_ML_* molecule, unsigned mask, int* out, int markGaps,
         int reference);

#endif
