// Graph measures of graphics objects as function results: the shortest
// path form of Distance and the connection form of Matrix.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FGROBGRAPH_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FGROBGRAPH_H

struct S_CMWD;
struct S_VAGROB;

// Distance( <g> wire|grid [<i_limit>] ): the path lengths in segments
// between all points as an n x n matrix (unconnected pairs: the limit,
// default 1000000, in wire mode; 16777216 in grid mode). Another keyword:
// "[1469]" with the syntax; a negative limit: "distance limit should not
// be negative". 1, or 0 after a message; -1 (nothing taken) when the
// arguments are not a graphics object and a keyword.
int fnGrobGraphDistance(S_CMWD* w);

// Matrix( <g> wire ): the connection matrix of the object's points as the
// word's value. 1, or 0 after the allocation message.
int fnGrobIncidence(S_CMWD* w, const S_VAGROB* grob);

#endif
