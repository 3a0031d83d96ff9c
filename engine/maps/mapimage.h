// The CCP4 map image reader: one image from a byte range into a map
// variable (map files and the maps stored in projects).
#ifndef VKB_ENGINE_MAPS_MAPIMAGE_H
#define VKB_ENGINE_MAPS_MAPIMAGE_H

struct S_VAMP;

// Bits of rdBufferMap's flag.
enum {
  RDMAP_KEEPBYTES = 1,  // a big-endian grid keeps its stored byte order (read map reverse)
  RDMAP_FILE = 2        // a map file: the cell matrices are built (mkSKWMAT), a flat cell refused;
                        // without it the image's matrices are kept as held (project records)
};

// Reads an image of n bytes (either byte order, told by the machine stamp
// of word 54, else by plausible grid counts) into map, replacing what it
// held: symmetry records (NSYMBT) dropped, whole layers counted, angles
// to radians, MODE set to 2. A map with a name
// gets the 4D-layers notice. 1 when read; 0 after a reported failure,
// or unreported when ccp4Image refuses the bytes. On 0 the map is
// unchanged.
int rdBufferMap(const char* bytes, long long n, S_VAMP* map, int flag);
// rdBufferMap over an image file of n bytes open as fd, its header (the
// first MAP_HEADER bytes) at header: the grid is read from the file
// straight into the map's block.
int rdFileMap(int fd, const char* header, long long n, S_VAMP* map, int flag);

// Whether n bytes can be a CCP4 image: a whole header with the "MAP"
// signature in word 53 (a blank or NUL after it). Read map hands the
// others to the XPLOR reader.
int ccp4Image(const char* bytes, long long n);

#endif
