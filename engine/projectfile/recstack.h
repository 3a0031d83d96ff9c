// The conformation-stack form of projects and stack files (magics 66666
// plain, 66668 compressed, 66669 compressed with a bit set per
// conformation): its writer (its reader is engine/maps/rdstack.h), and the
// conditions block (active energy terms, "mn" integers, method choices,
// weights and temperatures) that stacks and trajectories carry.
#ifndef VKB_ENGINE_PROJECTFILE_RECSTACK_H
#define VKB_ENGINE_PROJECTFILE_RECSTACK_H

#include <string>

struct S_AK;
struct RecOut;
struct BinCursor;

enum { STACK_PLAIN = 66666, STACK_COMPRESSED = 66668, STACK_MASKS = 66669 };

namespace recstack {
// The bytes of one conformation's bit set: a bit per atom.
long long maskBytes(int nat);
}  // namespace recstack

// The conditions block at the end of o: texts of an int32 count (with the
// NUL), the bytes and the NUL, the first the active term codes joined with
// ",", the last empty.
void termsEtcBytes(RecOut& o);
// The conditions block written at the descriptor's position.
void wrTermsEtc(int fd);

// The number (0-based) of the conformation of lowest energy, the first of
// equal ones; 0 when none is below the largest float.
int bestConformation(const S_AK* stack);
// The stack in the form above at the end of o; compress 1 stores a
// conformation as its differences from the last one stored whole when at
// most a coordinates differ. A stack with bit sets is always written
// compressed (its magic names no plain variant). *differences gets the
// number of conformations stored as differences. 1.
int stackBytes(RecOut& o, const S_AK* stack, int compress, int* differences);
// The shell's stack written at the descriptor's position; 1, or 0 when
// the bytes could not be written.
int wrStackBinary(int fd, int compress, int* differences);

// The project record kind 44 ("stack"): body writer and reader.
int wrStackRecord(RecOut& o, void* stack, const char** entryName);
void* rdStackRecord(BinCursor& c);

#endif
