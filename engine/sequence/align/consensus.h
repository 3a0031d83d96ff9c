// The consensus character of an alignment column: from the letter counts
// of the column (fixed residue groups) or from the user's CONSENSUS table
// (percentages per row, shifted by consensusStrength).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_CONSENSUS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_CONSENSUS_H

struct S_VAAL;
struct S_VASE;
struct S_VAIIAY;
struct S_VASTAY;

// counts[0..25] the letters A to Z of the column, counts[26] '['. A blank
// when they add up to fewer than nseq (a gap), the letter when only one
// occurs, else the symbol of the first residue group holding every letter
// present, '.' for none.
char consensusChar(const int* counts, int nseq);
// consensusChar of the column's counts: the letters A to Z of the members
// that have a residue there (other characters are not counted).
char consensusCharOfColumn(const S_VAAL* alignment, int column);
// The same decision computed with group bit sets; kept for comparison.
char consensusCharOld(const int* counts, int nseq);

// The CONSENSUS table's character for column of the alignment ('-' counts
// for a gap; the replacement's residues stand for member replaced), or,
// without an alignment, for the characters of text. alternative asks for
// a row's second symbol where it has one. '.' when no row reaches its
// percentage; 0 after the message when the table is missing.
char consensusCharTable(const S_VAAL* alignment, const char* text, int column, int alternative, int replaced,
                        const S_VASE* replacement);

// The CONSENSUS columns and consensusStrength as looked up at one moment,
// for a caller that asks for many columns in one go: the shell's records
// can be replaced between commands, so nothing is kept longer.
struct ConsensusTable {
  const S_VASTAY* symbol;
  const S_VAIIAY* fraction;
  const S_VASTAY* residues;
  double strength;
};
// Finds the three columns by name and type; false after the message.
bool findConsensusTable(ConsensusTable* table);
// consensusCharTable over a table already found.
char consensusCharOf(const ConsensusTable& table, const S_VAAL* alignment, const char* text, int column,
                     int alternative, int replaced, const S_VASE* replacement);

#endif
