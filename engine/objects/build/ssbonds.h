// Extra bonds made on internal-coordinate objects by the make command:
// disulfide bridges between sulphur atoms (by distance or by two residue
// selections), peptide and thioester bonds, each with its distance
// restraints, and simple extra bonds; the restraints of the extra bonds of
// a read object.
#ifndef VKB_ENGINE_OBJECTS_BUILD_SSBONDS_H
#define VKB_ENGINE_OBJECTS_BUILD_SSBONDS_H

struct S_OB_;
struct S_AT_;

// Kinds of mkssbo: the keyword codes of simple and peptide; anything else
// makes disulfides, SSB_SEQUENCE those the sequence reader named (the
// residues' ssPartner, cleared once made).
enum { SSB_SEQUENCE = 2, SSB_PEPTIDE = 181, SSB_SIMPLE = 307 };

// Makes the extra bonds of the kind in the object. Disulfides: slot1 -1
// pairs sulphur atoms closer than ssThreshold, otherwise a residue of
// slot1 with one of slot2 (slot2 -1: two residues of slot1); only drops
// the candidates' disulfides first; local restrains with the S-S types
// themselves. Simple: the single atoms of slot1 and slot2. Peptide: the
// carbon and the nitrogen (or sulphur: thioester) selected alone in the
// two slots, with their restraints; the atoms the bond replaces leave the
// atom chain. 1, or 0 after an error. The caller rebuilds the topology.
int mkssbo(S_OB_* object, int slot1, int slot2, bool only, bool local, int kind);
// The bond between the single atoms of slot1 and slot2: simple, an extra
// bond; otherwise a peptide or thioester bond as in mkssbo. 1 (also when
// it exists), 0 after an error.
int mkpebo(S_OB_* object, int slot1, int slot2, bool simple);
// One disulfide between the sulphur atoms a and b: extra bonds, the thiol
// hydrogens out of the atom chain, the cystine code and restraints. 1
// (also when the bond exists), 0 after an error.
int mk1ssbo(S_AT_* a, S_AT_* b, bool local);

// The restraints of one existing extra bond a-b: type 1 disulfide (the
// kind-3 copies of the S-S types), 4 disulfide (the S-S types), 2 peptide
// (either atom the nitrogen), 3 thioester (not restored). 1, or 0 after an
// error.
int rrssbo1(S_AT_* a, S_AT_* b, int type);
// The restraints of every extra bond between residues of the object, as
// after reading it back. 1.
int rrssbo(S_OB_* object);

// The disulfide bridge's restraint types; a bridge undone drops its
// restraints (the eight bridge types) from the atom's list, others stay.
struct S_CNTY;
bool isBridgeType(const S_CNTY* t);
void dropBridgeRestraints(S_AT_* at);

#endif
