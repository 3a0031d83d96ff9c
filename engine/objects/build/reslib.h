// Residue-library entries made into atoms: rdResidue reads one entry of the
// library text into a block of atoms and internal-coordinate records owned
// by a residue, rdVtResidue makes the two virtual atoms that begin a
// molecule; st2qfm and qfm2st convert formal charges (twelfths of the
// elementary charge) to and from their four-character text.
#ifndef VKB_ENGINE_OBJECTS_BUILD_RESLIB_H
#define VKB_ENGINE_OBJECTS_BUILD_RESLIB_H

struct S_RE_;
struct S_AT_;

// Builds the atoms of the last library entry named name (the residue's own
// type when name is null) into residue. pair[0] is the exit atom of the
// previous residue (parent 0) and becomes this entry's exit atom ("lwat");
// pair[1] is the chain tail the atoms are linked after and becomes the last
// new atom. The first new atom, or null after an error ([823]-[827], the
// allocation message) or, silently, after a short or incomplete atom line.
S_AT_* rdResidue(const char* name, S_AT_** pair, S_RE_* residue);
// The entry reader over a text of n bytes that begins with the entry's
// "nare" line (lines end with NUL or newline); klass is the entry's residue
// class, name the residue name for messages. As rdResidue.
S_AT_* rdResidueText(const char* text, long long n, int klass, const char* name, S_AT_** pair,
                     S_RE_* residue);
// While one lives (and ok()), rdResidue reads its entries from the one
// library text it opened instead of opening the libraries for each call:
// for builders of many residues. Nothing else may replace the shell's
// input buffer meanwhile.
class ResidueLibraryHold {
public:
  ResidueLibraryHold();
  ~ResidueLibraryHold();
  ResidueLibraryHold(const ResidueLibraryHold&) = delete;
  ResidueLibraryHold& operator=(const ResidueLibraryHold&) = delete;
  bool ok() const { return ok_; }

private:
  bool ok_;
};
// The shell's store of generated entries (entries written from atoms, kept
// for the shell's life): the residue-library opening appends it after the
// user libraries, and a type whose `stored` is set has its entry offset
// renewed against that text before rdResidue reads it.
// Room for an entry of n bytes at the store's end (two bytes after its last
// non-NUL byte, 0 when empty; the store grows by max(65536, n) bytes, NUL
// filled): the entry's first byte, its offset in *offset; null after [2956].
char* reserveGeneratedEntry(long long n, long long* offset);
// The entry of n bytes at offset of the store, once written, also into the
// library text a ResidueLibraryHold keeps open. The type's offset in that
// text (or in the next one opened). -1 after [2956].
long long publishGeneratedEntry(long long offset, long long n);
// Appends the store to the library text being opened (ffOpenResidueLibraries)
// and notes where it starts. 1, or 0 after the allocation message.
int appendGeneratedEntries();
// Frees the store, at the shell's end.
void freeGeneratedEntries();

// Makes vt1 and vt2 in residue: vt1 hangs from pair[0], both are linked
// after pair[1]; pair[0] and pair[1] become vt2. vt1, or null after an
// allocation failure, with nothing left allocated.
S_AT_* rdVtResidue(S_AT_** pair, S_RE_* residue);
// A formal-charge text in twelfths, or 0 after [2936] or [2937].
// Adds b to a's extra bonds (c2) with the bond-stretching type byte; a
// fifth typed bond keeps its partner but no type (the word holds four
// bytes). 1, or 0 when the list could not grow.
int addExtraBond(S_AT_* a, S_AT_* b, unsigned type);
int st2qfm(const char* text);
// The text of a formal charge in twelfths, in a static buffer that the next
// call overwrites.
const char* qfm2st(int twelfths);

#endif
