// The delete command: whole-shell clearing, sub-commands, class-wide
// deletion of user variables, deletion of named variables, name patterns,
// objects, molecules, residues and atoms; the class-keyword scan shared
// with list and keep.
#ifndef VKB_ENGINE_SHELL_VARS_DELETE_H
#define VKB_ENGINE_SHELL_VARS_DELETE_H

struct S_CMWD;

// Set by fuClassMask when the command held the keyword full.
extern int vxfull;

// Runs the delete command on the current command's words. 1, or 0 after an
// error (bulk results are the product of the single results).
int vkDelete();
// Consumes all and full, then records every remaining keyword of the
// command in sh->keywordGiven, consuming them; without any (or with
// svariable) the default class set is marked. *anyClass: a keyword
// remained; *all: all was given.
void fuClassMask(unsigned char* anyClass, unsigned char* all);
// Deletes the user variables of the classes marked in sh->keywordGiven
// whose names match the pattern. 1 when every deletion succeeded.
int pn_delete(const char* pattern);

// The parts of delete that share the command's state.
namespace delcmd {
// The command's remembered options.
struct Options {
  bool all, selection, unknown, only, mute, split, gui;
};
extern Options given;
// Whether the keyword code was recorded for the command.
bool has(int code);
// The variable type (odd code) of a word whose record is a stored variable,
// with its store index in *index; else the word's own type and -1. The
// evaluation turns variable words into constants of their kind that keep
// the record.
int storedKind(const S_CMWD* w, int* index);
// Objects, molecules, residues and atoms (engine/shell/vars/delobjects.cpp).
int deleteObjects(bool classGiven);
int deleteMolecules(bool classGiven);
int deleteAtoms(bool classGiven);
// The remaining words as named variables and patterns.
int deleteNamed();
}  // namespace delcmd

#endif
