// read variable: values of torsions, bond angles and bond lengths from the
// text file the variable writer makes (".var"), assigned to the matching
// free variables of the current object.
#ifndef VKB_ENGINE_MAPS_RDVARIABLE_H
#define VKB_ENGINE_MAPS_RDVARIABLE_H

// Takes the file name (default the current object's name, extension
// ".var") and an optional variable selection from the current command.
// Each "va" line finds its residue searching forward from the previous
// line's (by number, insertion code and, with several molecules, molecule
// name) and sets the variables of that name which are free and in the
// selection, only those of the line's atom when that atom has one (a
// residue may hold two variables of one name); a residue name other than
// the line's warns [284], [285] or [286]. Lines lacking a field are
// skipped. Coordinates are rebuilt, then " Info> %d variables loaded from
// %s" when l_info is on. 1, or 0 after the message ([2764] without an
// object, or the opener's).
int rdVariable();

#endif
