// The shape of a collection value: each distinct path to its keys and
// element ranges, once.
#ifndef VKB_ENGINE_IO_WRITE_SHOWNAMES_H
#define VKB_ENGINE_IO_WRITE_SHOWNAMES_H

struct S_VAPTAY;

// show name c: one line per distinct path of the collection held by the
// parray (its first item), under a progress line. 1, or 0 for no record.
int shNamesCollection(const S_VAPTAY* parray);

#endif
