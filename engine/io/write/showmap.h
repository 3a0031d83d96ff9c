// The map listing of show map: the header in words and the sections as
// character pictures.
#ifndef VKB_ENGINE_IO_WRITE_SHOWMAP_H
#define VKB_ENGINE_IO_WRITE_SHOWMAP_H

struct S_VAMP;

// Lists map m with the character ramp (null or shorter than two: the
// s_translateString setting, else ".:*#"). 1.
int shMap(const S_VAMP* m, const char* ramp);

#endif
