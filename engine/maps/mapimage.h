// The reader of map images in the layout engine/projectfile/recmap.h
// writes: one image from a byte range into a map variable.
#ifndef VKB_ENGINE_MAPS_MAPIMAGE_H
#define VKB_ENGINE_MAPS_MAPIMAGE_H

struct S_VAMP;

// Reads an image of n bytes (big- or little-endian) into map, replacing
// what it held: the grid size times 4 must fill the bytes after the
// header exactly, a whole number of layers. flag: unused bits of the
// reader's options. 1, or 0 with the map unchanged.
int rdBufferMap(const char* bytes, long long n, S_VAMP* map, int flag);

#endif
