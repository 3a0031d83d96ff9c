// select chemical: marks atoms and bonds inside the chemicals of a chemical
// array (by a SMARTS text or a query chemical, an atom expression, the
// molecule's symmetry or a 2D pharmacophore query), clears or inverts the
// marks and paints the marked atoms; and the reader of its query.
#ifndef VKB_CHEM_SHELL_CHEMSELECT_H
#define VKB_CHEM_SHELL_CHEMSELECT_H

class Chemical;

// The rest of the current select command after the word chemical: 1, or
// 0 after the message.
int vkSelectChemical();

// The query of the current command into pattern: a string word read as
// SMARTS (laid out in 2D; a parse error is reported and gives false), else
// a hydrogen-free copy of the first item of a chemical array word (an
// empty item gives an empty pattern). False, without a message, when there
// is neither. unused is not read.
bool gechempattern(Chemical& pattern, bool unused);

#endif
