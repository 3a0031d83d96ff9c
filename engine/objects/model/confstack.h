// Conformation stacks kept inside an object: the stack head S_AK, the
// compressed record S_COMPRESSED_AK, its little-endian byte format, packing
// and unpacking, and storing, loading, reading and rewriting the stack of
// an object.
#ifndef VKB_ENGINE_OBJECTS_MODEL_CONFSTACK_H
#define VKB_ENGINE_OBJECTS_MODEL_CONFSTACK_H

#include <cstdint>  // for the fixed-width header fields

class KivString;
class OBinStream;
class IBinStream;
struct S_OB_;

// Conformation stack head (40 bytes).
struct S_AK {
  int current;           // current conformation index
  int count;
  int reserved;          // reference conformation number
  int nAtoms;
  int blocks;            // conformation size in blocks of 248 bytes
  long long flags;       // bit 30 Cartesian, bit 63 per-atom bit sets
  void* data;            // the conformation blocks
};

// The compressed stack an object owns through its storedStack field. A
// stack stored from an S_AK is kept unpacked in stack (bytes null) until
// packStoredStack makes its bytes. A packed record may keep its unpacked
// stack beside the bytes (receptor objects do, to switch grid layers
// without unpacking the whole stack each time); only the header in the
// bytes may change then, never the conformations.
struct S_COMPRESSED_AK {
  int32_t size;   // bytes in bytes
  char* bytes;    // owned, the blob below
  S_AK* stack;    // owned unpacked stack, or null
};

// Makes the record's bytes from its unpacked stack when it has none yet
// (the stack is then released); true when the record has bytes.
bool packStoredStack(S_COMPRESSED_AK* record);

// The 240-byte header at the start of every conformation block.
struct S_CF {
  int16_t counter1;
  int16_t counter2;
  double energy;
  double terms[26];
  double further;
  int32_t integer;
};

enum {
  CF_BLOCK = 248,                    // conformation stride unit in bytes
  CF_HEADER = 240,                   // header bytes of a conformation
  CF_TERMS = 26                      // energy terms per header
};
// After the -1 marker of the version block.
const unsigned int CONFSTACK_SIGNATURE = 0xA3E70001u;
static_assert(sizeof(S_CF) <= CF_HEADER, "conformation header exceeds 240 bytes");

// Stack flag bits of S_AK::flags.
const unsigned long long AK_MASKS = 1ULL << 63;  // per-atom bit masks

// Blocks of 248 bytes per conformation of nat atoms (nat >= 1).
int confStride(int nat, unsigned long long flags);

KivString compressedConfStack(const S_AK* stack);
// Unpacks blob into stack (scratch: conformations in the scratch buffer).
// True when the whole body was consumed exactly.
bool assignCompressedConfStack(S_AK* stack, const KivString& blob, bool scratch);

bool writeCompressedConfStackVersion(OBinStream* s, int version);
bool readCompressedConfStackVersion(IBinStream* s, int* version);
bool writeConfStackHeader(OBinStream* s, const S_AK* stack);
bool readConfStackHeader(IBinStream* s, S_AK* stack);
bool writeConfHeader(OBinStream* s, const S_CF* cf);
bool readConfHeader(IBinStream* s, S_CF* cf);
// Version block and stack header of a blob, without the body.
bool readCompressedConfStackHeader(S_AK* stack, const KivString& blob);

bool storeStackInOb(S_OB_* object, const S_AK* stack);
bool storeCompstackInOb(S_OB_* object, const S_COMPRESSED_AK* stack);
bool storeCurrentStackInOb(S_OB_* object);
bool loadStackFromOb(S_OB_* object, S_AK* stack, unsigned long long flags);
bool deleteStackFromOb(S_OB_* object, unsigned long long flags);
bool readStackHeader(S_OB_* object, S_AK* stack);
bool updateStackHeaderInOb(S_OB_* object, const S_AK* stack);

#endif
