// The compress command and the decimation of graphics objects: collapses
// of short triangle edges and the order repair it rests on.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_COMPRESSCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_COMPRESSCMD_H

struct S_VAGROB;

// The compress command on the current command's words: 1, or 0 after wrer.
int vkCompress();
// Collapses the triangle edges of grob not longer than minEdge (border
// points stay put), then drops deleted triangles, unused points and the
// lines. The keyword smooth of the current command first merges equal
// points and flips diagonals to lower the area. r_out: triangles left,
// i_out: points left. 1, or 0 after wrer.
int vkCompressGrob(S_VAGROB* grob, double minEdge);
// The key of order[position] changed: moves the entry by binary search and
// one block move so that order stays ascending by key[order[i]].
void udsotr(int* order, int count, int position, const float* key);

#endif
