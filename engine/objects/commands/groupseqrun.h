// The state of one group sequence run shared by its files: the controls,
// the working list of candidate sequences, the letter tables, and the
// steps (sorting, pairwise uniqueness, the dictionary method, description
// merging) that groupseq.cpp drives.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_GROUPSEQRUN_H
#define VKB_ENGINE_OBJECTS_COMMANDS_GROUPSEQRUN_H

struct S_VASE;

namespace groupseq {

// Description markers of the absorbed sequence.
enum { MK_EQUAL = 0, MK_SUBSEQ = '^', MK_MUTANT = '~', MK_OVERLAP = '*', MK_COMPLEM = ':' };

// The controls of one run, reset by every run.
struct Run {
  int ntests, nhits, nmerged;
  int depth;          // dictionary depth
  int nmut;           // allowed mutations; -v: v per mille of the length
  int restart;        // where scanning resumes after the current sequence changed
  int minOverlap;     // 1: no overlap merging
  int wlen;           // word length
  int alpha;          // alphabet size (21 or 4)
  bool nucl, complem, del, keepX, noMerge, junk, stripX, pdb;
  S_VASE** list;      // candidates; removed entries are null in the dictionary phase
  int n;
  unsigned char* drop;  // per sequence store index: 1 when it is to be deleted
  int ndropped;
  unsigned char index[256];  // letter index, junk for others
  int junkIndex;
};

extern Run run;

// The syntax text of the group sequence form.
const char* syntaxText();

// Identity (or complement) match of two upper-case letters.
bool same(unsigned char a, unsigned char b);
bool complementary(unsigned char a, unsigned char b);
// Fills the letter index and compatibility tables for the run's alphabet.
void setTables();

// T absorbs S: S's kept name goes into T's description with the marker.
// 1, or 0 when memory ran out.
int mergeDescr(S_VASE* s, S_VASE* t, int marker);
// Marks a sequence that leaves the group for deletion (with delete).
void dropSeq(S_VASE* gone);
// The bookkeeping of one absorption: description, delete mark.
int absorb(S_VASE* gone, S_VASE* keeper, int marker);
// The " Info> Removing %s %s(" prefix text: "from the group " unless delete.
const char* fromGroup();

// Strips X-rich (N-rich) ends of every listed sequence.
void stripEnds();
// Sorts the list by length, then (PDB ordering) names, then letters.
int sortList();

// Pairwise methods: exact containment from list index first; within a
// distance; within a mutation count. 1, or 0 on failure.
int grsesi(S_VASE** list, int* n, int first, int del);
int uniqueByDistance(double r);
int uniqueByMutations(int m);

// The dictionary method over the sorted list. 1, or 0 after a message.
int uniqueByDictionary(bool stats, bool simple);

}  // namespace groupseq

// Free memory of the machine in bytes, read once per process from
// /proc/meminfo (2147483647 when unknown).
double Main_memory_size();
// The hit count and letters done of the dictionary phase, with an estimate
// of the time left; next: the letters at which to report again.
void progressReport2(int hits, double done, double total, double* next);

#endif
