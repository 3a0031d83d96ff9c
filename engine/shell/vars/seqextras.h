// The extension record of a sequence variable (S_SEEX) and its ownership:
// a sequence whose seex is null uses the shell's first shared default
// extension (no texts, numbers 0, no sites) and owns nothing; a private
// record belongs to exactly one sequence and is copied deeply with it.
// Records made for scratch values live in the scratch space and are never
// freed one by one.
#ifndef VKB_ENGINE_SHELL_VARS_SEQEXTRAS_H
#define VKB_ENGINE_SHELL_VARS_SEQEXTRAS_H

struct S_SWFT;
struct S_VASE;

// One extra record of a database entry: its two-letter line code and the
// text, chained in file order.
struct S_SEFD {
  char code[3];
  char* text;      // owned
  S_SEFD* next;
};

struct S_SEEX {
  char* ss;        // secondary structure, one character per residue, or null
  char* text2;     // second text, or null
  char* ac;        // accessibility or weight per residue, or null
  char* ftmask;    // feature-mask text, or null
  int xref;        // set when the entry has cross-references
  int reso;        // residue kind: the shared default record it replaced
  S_SWFT* sites;   // site list
  S_SEFD* extra;   // extra entry records, or null
};

// Frees a private heap extension with its texts and sites; null and
// scratch records are left alone.
void freeSeexRecord(S_SEEX* extension);
// A deep copy of source into *copy (null source: null, the shared
// default), on the heap or, with scratch, in the scratch space. 1, or 0
// after the allocation message with *copy null.
int copySeexRecord(const S_SEEX* source, S_SEEX** copy, bool scratch);
// The sequence's private extension, made zeroed (kind 0) in place of the
// shared default when it has none; null after the allocation message.
S_SEEX* ownSeex(S_VASE* sequence);

#endif
