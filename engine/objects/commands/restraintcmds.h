// The restraint commands: make drestraint (restraint files from atom pairs
// found by distance), set drestraint (restraint types and distance
// restraints on atoms) and set vrestraint (variable restraints).
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_RESTRAINTCMDS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_RESTRAINTCMDS_H

// Command handlers: 1, or 0 after an error.

// make drestraint as1 as2 lo hi cl cu [root]: the pairs of one object with
// lo|lo| <= d^2 <= hi|hi| into root.cnt (one type per pair) and root.cn;
// i_out the number of pairs. Page input is refused before any file opens.
int vkMkDrestraint();
// set drestraint: the type form, the pair-distance form
// (vkSetDrestraintPairs), the field form and the two-selection forms.
int vkSetDrestraint();
// set vrestraint: one restraint over a variable selection, or the library
// types on residues.
int vkSetVrestraint();

// The usage text of set drestraint, printed after its errors.
extern const char kSetDrestraintSyntax[];

// ---- the forms, each in its own file (restraintcmds*.cpp)

// set drestraint type [i] w lo up [target|sharpness] [local].
int setDrestraintType();
// set drestraint <matrix> field [as] [scale].
int setDrestraintField();
// set drestraint [i|R3] as1 as2 [all] [only].
int setDrestraintAtoms();

#endif
