// What the selection functions share: the selection result of a temporary
// slot, the slot of a selection argument, and the forms of Name and Nof
// that read selections.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FNSEL_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FNSEL_H

#include <cstdint>
#include <vector>

struct S_CMWD;
struct S_VASLAT;
struct S_VASLVA;

// The word becomes the atom selection of slot: slot, slot as a real and a
// new scratch record. 0 when the record cannot be made.
int fnSelectionResult(S_CMWD* w, int slot);
// The same for a variable-selection slot.
int fnVarSelectionResult(S_CMWD* w, int slot);
// The slot of a selection record, 0 for none.
int fnSlotOf(const S_VASLAT* selection);
int fnSlotOf(const S_VASLVA* selection);

// For each node marked in bit at level (object, molecule or residue), in
// object-chain order, the number of its real atoms; at residue level with
// residueNumbers the residue's number instead.
std::vector<int> realAtomsPerNode(uint32_t bit, int level, bool residueNumbers);

// Name's "[1530] wrong arguments" with its help text; 0.
int nameWrongArguments();
// Name of selections; slot holds the out-arguments of the matched line.
int nameFields(S_CMWD* w, long long* slot);
int nameLinkedTable(S_CMWD* w, long long* slot);
int nameNodes(S_CMWD* w, long long* slot);
int nameNodesByKeyword(S_CMWD* w, long long* slot);
int nameVariables(S_CMWD* w, long long* slot);

// Nof's "[4051] wrong arguments" with its help text (0), the help text,
// and the sites of one molecule (parts of one site counted once).
int nofWrongArguments();
const char* nofSyntax();
struct S_ML_;
int moleculeSiteCount(const S_ML_* molecule);
// Nof of selections, sites and shell variables.
int nofAlignmentLetters(S_CMWD* w, long long* slot);
int nofBiologicalUnits(S_CMWD* w, long long* slot);
int nofByKeyword(S_CMWD* w, long long* slot);
int nofByKeywordPair(S_CMWD* w, long long* slot);
int nofSelectedSites(S_CMWD* w, long long* slot);
int nofSequenceSites(S_CMWD* w, long long* slot);
int nofClassKeyword(S_CMWD* w, long long* slot);
int nofSelected(S_CMWD* w, long long* slot);
int nofAtomsPerNode(S_CMWD* w, long long* slot);

#endif
