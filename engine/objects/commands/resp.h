// RESP charges: the two input files of the outside fitting program (the
// molecules with their equivalences, the potential points), its run in a
// private temporary directory by an argument vector, and the reader of the
// charges it punches.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_RESP_H
#define VKB_ENGINE_OBJECTS_COMMANDS_RESP_H

#include <cstdio>

struct S_OB_;

// The RESP charges of the first object marked in the slot, fitted to the
// potential points (rows of x, y, z in angstrom and the potential). Page
// input is refused. 1, or 0 after the message.
int setChargeResp(int slot, int nPoints, float** points);

// The RESP input: the header, then per molecule its name, total formal
// charge, real atoms with atomic numbers and equivalence entries (from the
// chemical equivalence classes of a VEK-object's molecules, which leave
// their classes in the atoms' scratch integers).
void writeRespInput(FILE* f, S_OB_* ob);
// The potential file: counts, the real atoms' coordinates and the points,
// in bohr.
void writeEspInput(FILE* f, const S_OB_* ob, int nPoints, float** points);
// Reads the punched charges into the real atoms of ob in order (the fourth
// word of each line after the line that follows "Point charges"). Lines are
// bounded; reading stops at a line without a fourth word or when the atoms
// are used up. The number of charges read to *count. 1, or 0 after the
// message when a line is too long or a charge is not a number.
int readRespPunch(FILE* f, S_OB_* ob, int* count);

#endif
