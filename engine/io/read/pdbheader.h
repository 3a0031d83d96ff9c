// The PDB reader's header, sequence and crystal records: their working
// state for one read (kept behind S_PDBRD::head), the record handlers the
// reader's line dispatch calls, the SEQRES comparison made when an amino
// acid residue starts, and what the end of a read takes from them.
#ifndef VKB_ENGINE_IO_READ_PDBHEADER_H
#define VKB_ENGINE_IO_READ_PDBHEADER_H

#include <string>
#include <unordered_map>

struct S_PDBRD;
struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_SY;

// The CRYST1 values of one object as read; the object's crystal record
// (S_SY) keeps them with the SCALE, ORIGX, MTRIX and TVECT records.
struct S_PDBCRYST {
  char group[12] = "";
  bool cell = false;
  float a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;  // radians
  int z = 0, number = 0, setting = 0;
};

struct S_PDBHEAD {
  S_OB_* ob = nullptr;          // the object the per-object state is for
  std::string seqres[256];      // per chain: residue names, each followed by a blank
  unsigned char lastSeqresChain = 0;
  bool haveLastSeqres = false;
  char dbref[256][15] = {};     // per chain, for the whole read
  std::unordered_map<const S_OB_*, std::string> remark76;  // per object
  bool header = false;          // a HEADER line gave the entry code
  // Where each molecule stands in its chain's SEQRES text.
  std::unordered_map<const S_ML_*, size_t> seqPos;
  S_PDBCRYST cryst;
  // Biological units: only the first object of a read takes them.
  bool bioStarted = false, bioPending = false, bioOverflow = false;
  std::string bioList;
  int bioMatrix = -1, bioValues = 0;
  // The remark paragraph being collected and its REMARK number (-1 none).
  std::string paragraph;
  long paragraphNumber = -1;
  // Lines takenFrom+1 .. takenTo-1 were taken by a REMARK 800 description.
  int takenFrom = -1, takenTo = -1;
};

// The read's state, made on first use and begun anew for a new object.
S_PDBHEAD& pdbHeadState(S_PDBRD& r);
// Handles line i when it is a header, sequence or crystal record: 1 done
// (also after a message that lets the read go on), 0 not such a record,
// -1 after an error that ends the read (the caller deletes the object).
int pdbHeaderLine(S_PDBRD& r, int i);
// Every line of an object passes here before its handler: REMARK lines are
// joined into paragraphs, and any other line ends the current one; an ended
// paragraph that mentions "site" is kept for the SITE descriptions.
void pdbRemarkParagraph(S_PDBRD& r, int i);
// The SEQRES comparison for an amino acid residue made from line `line`
// whose look-ahead stopped at line `next`.
void pdbSeqresResidue(S_PDBRD& r, S_RE_* re, int line, int next);
// At the end of a read, per object: the REMARK 76 text replaces the
// remark, and molecules not starting with an amino acid or nucleotide
// lose their database reference.
void pdbHeaderEnd(S_PDBRD& r, S_OB_* ob);

// The crystal records (pdbcryst.cpp): CRYST1, SCALE, ORIGX, MTRIX, TVECT
// and REMARK 350; the same results as pdbHeaderLine.
int pdbCrystalLine(S_PDBRD& r, int i);

// For a rhombohedral group, the setting the cell fits: the name gets ":H"
// or ":R" and *setting (when given) its setting number. 0 when the cell
// fits neither (the name stays), else 1.
int fixSymmetryInfo(S_SY* symmetry, int* setting);
// The matrix (nine doubles by rows) that turns fractional into Cartesian
// coordinates; 0 after "[3120] 3 crystallographic axes in plane".
int init_m3x3(double* m, double a, double b, double c, double alpha, double beta, double gamma);

#endif
