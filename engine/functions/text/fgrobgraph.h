// Graph measures of graphics objects as function results: the shortest
// path form of Distance (whose other forms come with later subsystems) and
// the connection form of Matrix.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FGROBGRAPH_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FGROBGRAPH_H

struct S_CMWD;
struct S_VAGROB;

// Distance( <g> wire|grid [<i_limit>] ): the path lengths in segments
// between all points as an n x n matrix (unconnected pairs: the limit,
// default 1000000, in wire mode; 16777216 in grid mode). Another keyword:
// "[1469]" with the syntax; a negative limit: "distance limit should not
// be negative". Arguments of the other forms: "[2796] not supported in
// this configuration". 1, or 0 after a message.
int f_dISTANCE(S_CMWD* w);

// Matrix( <g> wire ): the connection matrix of the object's points as the
// word's value. 1, or 0 after the allocation message.
int fnGrobIncidence(S_CMWD* w, const S_VAGROB* grob);

#endif
