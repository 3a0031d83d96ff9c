// Scaffold cutting (chem/model/scaffoldcut.cpp): pieces of a chemical cut
// between selected atoms, their cut ends marked as attachment points, and
// the trimming of a piece to its side of a pattern's occurrences. The pair
// splitting at every match of a pattern is ChemicalData::splitPairs.
#ifndef VKB_CHEM_MODEL_SCAFFOLDCUT_H
#define VKB_CHEM_MODEL_SCAFFOLDCUT_H

#include "chem/model/chemical.h"

class ChemicalData;

// Cuts a copy of chemical at every bond between two atoms that carry a bit
// of mask (both ends become attachment points, atoms left alone go) and
// returns the first piece with exactly nApo attachment points; with two or
// more, chain branches of a point that lead away from the other points are
// trimmed. A null chemical when no piece has nApo points. chemical is not
// changed.
Chemical chemical_cutScaffold(ChemicalData* chemical, unsigned mask, int nApo);

// The part of piece on the side of its first attachment point A up to the
// occurrences of pattern: what A reaches through bonds outside the
// matches, A's neighbours across a matched bond and, when A is terminal,
// what its neighbour reaches; re-perceived, bond stereo cleared. A copy of
// the piece when the pattern does not occur; a null chemical when the
// piece has no attachment point.
Chemical cutExtra(ChemicalData* piece, const Chemical& pattern);

#endif
