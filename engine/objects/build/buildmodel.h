// Homology model building, the build command's model form: targets paired
// with template molecules by given or automatic alignments, trimmed by
// margins, built from the residue library, given the templates'
// coordinates atom by atom, their gaps registered as loops and built from
// the loop database, then pulled onto their tethers.
#ifndef VKB_ENGINE_OBJECTS_BUILD_BUILDMODEL_H
#define VKB_ENGINE_OBJECTS_BUILD_BUILDMODEL_H

struct S_AT_;
struct S_ML_;
struct S_VAAL;
struct S_VASE;

// One target of a modelling job, zero-filled when the job starts.
struct S_MODTARG {
  S_VASE* se;    // target sequence (a trimmed copy once trimmed)
  S_VASE* inse;  // the input sequence, set when se was replaced by a copy
  S_VAAL* al;    // alignment of target and template
  S_VAAL* inal;  // the input alignment, set when al was replaced by a copy
  S_ML_* tmpl;   // template molecule
  S_ML_* ml;     // target molecule (input mode)
  void* spare;
};

// build model seq1 .. ms_templates [ali..] [margin={..}] [exact]
// build model input=os_ ms_templates [ali..] [margin={..}] [exact]
// 1, or 0 after an error.
int vkBuildModel();

// Whether the template atom stands for the model atom.
bool atmatch(const S_AT_* model, const S_AT_* templ);

// Prints the template and target residues of a gap and records the gap's
// kind (-1 deletion, 0 substitution, 1 insertion) in the newest loop record.
void WriteSeq(S_AT_* targetGapStart, S_AT_* target, S_AT_* templateGapStart, S_AT_* templ);

// Before the item's target is first trimmed: copies it and its alignment
// into new shell variables (item->inse, item->inal keep the inputs) and
// gives the alignment row of the new sequence. 1, or 0 after an error.
int saveSe(S_MODTARG* item, S_VASE** newSequence, S_VAAL** newAlignment, int* row);

// A shell name made from text in buffer (at least 128 bytes): cut to 122
// characters, other than letters and digits made '_', numbered past the
// names already in use with that prefix. Returns buffer.
char* goodName(const char* text, char* buffer);

// Keeps in slotA (atoms of a) and slotB (atoms of b) only the residues the
// alignment pairs; gives the first atom kept of each. 1, or 0 after an error.
int vkAlign2mol(S_ML_* a, S_ML_* b, S_VAAL* alignment, int slotA, int slotB, S_AT_** firstA, S_AT_** firstB);

// Copies template coordinates onto model molecule m for target item k (the
// command's per-target step): alignment pairs, backbone fit of the first
// aligned residue, atom copying with tethers, gaps registered as loops,
// residue renumbering. Adds the tethers made to *tethers. 1, or 0 after an
// error.
int modelCopyTemplate(S_MODTARG* item, int k, S_ML_* m, int targetSlot, int templateSlot, int* tethers);

#endif
