// Nucleotide assembly: sequences laid onto one reference through sim4,
// the reference extended by a hybrid sequence when a member reaches past
// one of its ends, an IUPAC consensus kept, and insertion columns added so
// that every residue of every member is placed.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_NTASSEMBLY_H
#define VKB_ENGINE_SEQUENCE_ALIGN_NTASSEMBLY_H

struct S_VASE;
struct S_VAAL;

// The IUPAC letter closest to the mean nucleotide vector of members first
// to the last of the group (its last member is the reference) in every
// reference column, written into consensus where it differs. The
// reference's letter stays while the mean is within 0.1 of it. 1 when a
// letter of consensus changed, else 0.
int makeNuclConsensus(S_VASE* consensus, const S_VASE* reference, const S_VAAL* group, int first);

// Assembles the group's members on the longest one (or on seed when it is
// a member), into "<group>_cons" and, after extensions, "<group>_hyb";
// strip rebuilds the consensus from letters all members agree on. The
// group gets its maps and its divergence matrix. 1, or 0 after the
// message; when sim4 cannot be run the group variable is deleted.
int ntAssemble(S_VAAL* group, S_VASE* seed, bool strip);

#endif
