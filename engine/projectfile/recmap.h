// Map images: the binary map layout (a 1024-byte header whose words are
// big-endian except two copied blocks, then the grid as big-endian
// floats) written by wrBinaryMap and read back by rdBufferMap
// (engine/maps/mapimage.h), and the project's map record (kinds 28/29)
// over them.
#ifndef VKB_ENGINE_PROJECTFILE_RECMAP_H
#define VKB_ENGINE_PROJECTFILE_RECMAP_H

#include <cstdint>

struct S_VAMP;
struct RecOut;
struct BinCursor;
struct S_RECCTX;

enum { MAP_HEADER = 1024, MAP_SHOWN = 0x800 };

// The header rules that the image's reader shares.
namespace recmap {
extern const double kToRadians;
extern const double kToDegrees;
// Word 54, the machine stamp: bytes 0x11 0x11 0 0 mark big-endian data.
enum { kStampWord = 54 };
extern const unsigned char kBigEndianStamp[4];
// Header word w (1-based) is written big-endian; the others are copied.
bool numericWord(int w);
// Word w (1-based) of a header, as held.
uint32_t word(const unsigned char* h, int w);
void setWord(unsigned char* h, int w, uint32_t v);
// The three cell angles (words 14 to 16) multiplied by by.
void scaleAngles(unsigned char* h, double by);
// The grid values a map holds (its header's size times its layers, never
// more than its block).
long long gridValues(const S_VAMP* m);
}  // namespace recmap

// The image of map at the end of o. The map's own header keeps "MAP " in
// word 53 and the flag byte in word 52; its angles go to degrees and back.
void mapBytes(RecOut& o, S_VAMP* map);
// The image written at the descriptor's position; 1.
int wrBinaryMap(int fd, S_VAMP* map);
int wrMapRecord(RecOut& o, S_VAMP* map);
void* rdMapRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options);

#endif
