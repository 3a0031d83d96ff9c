// Alignment of a molecule to its template by tethers: the score of the
// alignment the tethers define, one Monte Carlo trial of tether moves
// (montecarlo align), the tethers as an alignment variable and the
// five-line text window of the tether alignment around the current
// residue (tzwindow.cpp).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_MCALI_H
#define VKB_ENGINE_SEQUENCE_ALIGN_MCALI_H

struct S_ML_;
struct S_RE_;
struct S_AT_;
struct S_VASE;
struct S_VAAL;

// montecarlo align [as_]: one trial on the first molecule of the current
// object selected in the slot (slot 0 without a selection). 1, or 0 after
// an error.
int vkMcAli();
// One trial: a random move, accepted by the Metropolis rule at the
// temperature, the tethers of the lower energy kept, the resulting
// alignment shown. True when the alignment was made and shown.
bool mcAliFrame(S_ML_* molecule, S_ML_* templ, int slot);
// One random move of the tethers at a random selected amino acid of the
// molecule; *kind gets the move (1 L, 2 R, 3 D, 4 I). 1, or 0 after the
// error when no tether edit changed anything in 1000 draws.
int mcAliMove(S_ML_* molecule, int slot, int* kind);
// The energy (the negated score) of the molecule's tether alignment; the
// score label (at most 15 characters and a zero) goes to label.
double aliScore(S_ML_* molecule, char* label);
// A scratch alignment of the molecule's and its template's sequences
// with the columns the tethers define. 1, or 0 on failure.
int mkTzAlignment(S_ML_* molecule, S_VAAL** alignment);
// The five-line window (500 characters, process-wide) of the tether
// alignment around the shell's current residue, with the score label
// when score is not 0; null when there is none.
const char* stTzAlignment(int score);

// What the window shares with the alignment.
namespace mcali {

// The atom whose position stands for the residue: its label atom, else
// its CA or P, else its first atom; null without atoms.
S_AT_* refAtom(const S_RE_* residue);
// The template residue the residue's reference atom is tethered to.
S_RE_* partner(const S_RE_* residue);
// Amino acids and nucleotides, the residues of a sequence.
bool isSeqResidue(const S_RE_* residue);
// The distance between the reference atoms of two residues.
double refDistance(const S_RE_* a, const S_RE_* b);

// The columns of a tether alignment, one per next(): the molecule's
// residues mol[0..nMol) against the template's tmpl[0..nTmpl); an
// untethered molecule residue or one after the template ran out gives
// (i, -1), one tethered to the current template residue (i, j), any other
// template residue (-1, j).
struct TzColumns {
  S_RE_* const* mol;
  int nMol;
  S_RE_* const* tmpl;
  int nTmpl;
  int i = 0, j = 0;
  // The next column into *ci, *cj; false after the last one.
  bool next(int* ci, int* cj);
};

// The number of the molecule's residues.
int residueCount(const S_ML_* molecule);
// The residues of a sequence of the molecule into list (room for its
// residue count), with their partners into partners when given; the
// count.
int seqResidues(const S_ML_* molecule, S_RE_** list, S_RE_** partners);
// The molecule's and the template's linked sequences, made from their
// residues when missing; false when one cannot be had.
bool linkedSequences(S_ML_* molecule, S_ML_* templ, S_VASE** seq, S_VASE** tseq);

}  // namespace mcali

#endif
