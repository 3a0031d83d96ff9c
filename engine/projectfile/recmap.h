// Map images: the binary map layout (a 1024-byte header whose words are
// big-endian except two copied blocks, then the grid as big-endian
// floats) written by wrBinaryMap and read back by rdBufferMap, and the
// project's map record (kinds 28/29) over them.
#ifndef VKB_ENGINE_PROJECTFILE_RECMAP_H
#define VKB_ENGINE_PROJECTFILE_RECMAP_H

struct S_VAMP;
struct RecOut;
struct BinCursor;
struct S_RECCTX;

enum { MAP_HEADER = 1024, MAP_SHOWN = 0x800 };

// The image of map at the end of o. The map's own header keeps "MAP " in
// word 53 and the flag byte in word 52; its angles go to degrees and back.
void mapBytes(RecOut& o, S_VAMP* map);
// The image written at the descriptor's position; 1.
int wrBinaryMap(int fd, S_VAMP* map);
// Reads an image of n bytes (big- or little-endian) into map, replacing
// what it held: the grid size times 4 must fill the bytes after the
// header exactly, a whole number of layers. flag: unused bits of the
// reader's options. 1, or 0 with the map unchanged.
int rdBufferMap(const char* bytes, long long n, S_VAMP* map, int flag);

int wrMapRecord(RecOut& o, S_VAMP* map);
void* rdMapRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options);

#endif
