// Printable selection names of residues, atoms, molecules, objects and
// internal-coordinate variables. Each formatter writes into two static
// buffers of its own in turn, so a caller may hold two results of one
// formatter; atst and atst_op append to rest's buffer and share its turn.
#ifndef VKB_ENGINE_OBJECTS_BUILD_OBJNAMES_H
#define VKB_ENGINE_OBJECTS_BUILD_OBJNAMES_H

struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_AT_;

// The residue number with its insertion code ("12", "12A"), with the
// one-letter code in front ("^A12") for amino acids while
// l_showResCodeInSelection is on; "a_/<nil>" without residue type.
const char* renu(const S_RE_* residue);
// "a_crn.a/12"; a molecule name that starts with a digit not followed by a
// letter gets a backslash ("a_crn.\1/12").
const char* rest(const S_RE_* residue);
// "a_crn.a/12/ca:B": rest, the atom name with '*' as "[*]", and the
// alternative location unless options bit 34 is set.
const char* atst(const S_AT_* atom);
const char* atst_op(const S_AT_* atom, unsigned long long options);
const char* mlst(const S_ML_* molecule);
const char* obst(const S_OB_* object);
// The bond-length, bond-angle and torsion variable of the atom: short form
// "v_crn.a/12/phi", long form the "va ..." listing line.
const char* blst(const S_AT_* atom, unsigned char longForm);
const char* apst(const S_AT_* atom, unsigned char longForm);
const char* tost(const S_AT_* atom, unsigned char longForm);

#endif
