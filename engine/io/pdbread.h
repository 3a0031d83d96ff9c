// The working state of one PDB read, shared by the reader's frame
// (rdpdb.cpp) and its atom records (pdbatoms.cpp). Everything here lives
// for one call of rd_pdb, so two shells or two reads never share counters.
#ifndef VKB_ENGINE_IO_PDBREAD_H
#define VKB_ENGINE_IO_PDBREAD_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/objects/objtree.h"

struct S_PDBHEAD;

struct S_PDBRD {
  std::vector<char*> lines;  // the text's lines, lower case, NUL-ended
  const char* source = "";   // name of the text for messages
  const char* spec = "";     // the spec argument, for messages
  bool exact = false, charge = false;
  bool all = false, stack = false;
  // Part selection: empty chains means every record.
  bool part = false;
  std::string chains;        // "*", "A", "H" or chain characters
  bool waters = true;        // water residues are read
  bool range = false;
  char first[6] = "", last[6] = "";  // residue keys of columns 23-27
  std::string atoms;         // atom names, "" for all
  // The object being built and where its records go.
  S_OB* ob = nullptr;
  S_OB* firstOb = nullptr;
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  S_AT* lastAtom = nullptr;
  bool ter = false;          // a TER line came since the last residue
  int covered = -1;          // last line the residue look-ahead read
  int model = 0;             // number of the latest MODEL line
  // Counters of one read.
  int posOcc = 0, negB = 0, atomAtoms = 0, caAtoms = 0;
  int waterH = 0;            // alternation of water hydrogens ho1/ho2
  int badOcc = 0;            // atoms with abnormal occupancy
  bool shiftWarned = false, numberWarned = false;
  bool hisMark = false;      // "hd1" met in the current his
  std::unordered_map<std::string, S_ATCD_*> codes;  // atom codes by name
  // Settings read once per read: they are looked up for every atom.
  bool warn = false, bug = false;
  void* warnRecord = nullptr;  // l_warn, switched off while looking ahead
  // Header, sequence and crystal records (pdbheader.h), made on first use.
  std::shared_ptr<S_PDBHEAD> head;
};

// The record handler of one "atom"/"heta" line at index i: starts a new
// residue when the look-ahead did not cover the line. 1, or 0 after the
// error was reported (the caller deletes the object).
int pdbAtomLine(S_PDBRD& r, int i);
// After an object's records: HET merging and the names of its molecules.
void pdbNameMolecules(S_OB* ob);
// True for an atom code of a metal.
bool pdbMetal(const S_ATCD_* code);
// True for a name of the built-in list of modified residues.
bool pdbKnownModified(const char* name);
// Sets the ion charge of a finished residue from its name.
void pdbIonCharge(S_RE* re);

#endif
