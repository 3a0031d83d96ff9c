// Fourier torsion types of the vxff force field: their assignment to the
// free torsions of an object by fragment keys with the generation of the
// missing ones (mkvaty, ge_nwtoty, fours), the fragment and its keys, and
// the store, show and delete forms for the selected torsion variables.
#ifndef VKB_ENGINE_OBJECTS_BUILD_VARTYPES_H
#define VKB_ENGINE_OBJECTS_BUILD_VARTYPES_H

struct S_OB_;
struct S_AT_;
struct S_NWTOTY;

// Fragments of a torsion hold at most this many atoms.
enum { VT_FRAGMENT_MAX = 10 };

// The fragment of the own torsion of atom a0: A0, its bond atom A1, A2,
// A3, then A1's other bonded atoms, then A2's, none twice; *e1 and *e2
// count the two sides' extra atoms. The number of atoms; -1 when a0 has
// no torsion of four atoms of its object (one that places a molecule on
// the root atoms), -2 when the fragment would exceed room.
int torsionFragment(S_AT_* a0, S_AT_** atoms, int room, int* e1, int* e2);
// The two keys of a fragment of n atoms (e1, e2 as torsionFragment gives
// them) from the atoms' MMFF types and the offsets of the extra atoms. 1,
// or 0 when a torsion angle cannot be computed.
int torsionKeys(S_AT_* const* atoms, int e1, int e2, unsigned long long* cd1, unsigned long long* cd2);

// True when type is a record of the shell's library (record 0 included).
bool isLibraryType(const S_NWTOTY* type);
// Releases the object's own types; variables of its atoms that pointed at
// them get null.
void dropOwnTypes(S_OB_* object);

// The most types one mkvaty call generates before "[867]" (50000; 0 or
// less restores it), lowered by tests. The previous limit.
int setNewTypeLimit(int most);

// Types every free own torsion of the object: library record by keys,
// else one generated in this call. 1, or 0 after the error.
int mkvaty(S_OB_* object);
// The relaxed scan of torsion A0-A1-A2-A3 of a fragment of n atoms in
// MMFF94 and its Fourier fit into e0, ca and sa of result. 1, or 0 after
// the error; settings, terms and the current object are restored.
int ge_nwtoty(S_AT_* const* atoms, int n, S_NWTOTY* result);
// Fourier fit of the energies e[0..29] (e[30], at 360 degrees, is not
// used): out = e0, a1, b1, ..., a6, b6, coefficients below 0.01 in size
// made 0. Returns 1.
int fours(const double* e, double* out);

// store variable type: the selected torsions' own types appended to the
// library once per key pair. 1, or 0 after the error.
int storeTorsionType();
// delete variable type: the selected torsions lose their types and the
// current object its own array. Returns 1.
int dtVaType();
// show variable type: the own types of the selected torsions. 1, or 0
// without a current internal-coordinate object.
int shTorsionType();

#endif
