// Graph measures of a graphics object: its points are the nodes and its
// line segments the edges (triangles take no part). The point-by-point
// connection matrix and the shortest path lengths, in segments, between
// every two points.
#ifndef VKB_ENGINE_OBJECTS_GROB_GROBGRAPHDIST_H
#define VKB_ENGINE_OBJECTS_GROB_GROBGRAPHDIST_H

struct S_VAGROB;
class KivBitSet;
template <class T> class GVector;
template <class T> class NumVector;
template <class T> class UMatrix;

// The mark of an unconnected pair (2^24) in the connection matrix and the
// grid distances.
const int GROB_NO_PATH = 16777216;
// The most points the grid mode takes: its cost grows with the cube.
const int GROB_GRID_MAX_POINTS = 4096;

// npoints x npoints: 1 where a segment joins the two points (both ways),
// GROB_NO_PATH elsewhere, the diagonal too unless a segment joins a point
// to itself. Segments naming a point outside the object are left out. A
// null matrix after the allocation message when the n x n integers exceed
// what a matrix holds or the memory allowed.
UMatrix<int> grobIncidenceMatrix(const S_VAGROB* grob);

// Shortest path lengths between all points: grid, the all-pairs relaxation
// of the connection matrix (unreachable pairs GROB_NO_PATH; refused above
// GROB_GRID_MAX_POINTS points); otherwise a breadth-first search from
// every point (unreachable pairs take limit). A null matrix after the
// message when refused.
UMatrix<int> grobGraphDistances(const S_VAGROB* grob, int limit, bool grid);

// Breadth-first distances over n nodes and m undirected edges (pairs of
// node indices in 0..n-1) into matrix, n rows of n ints laid out row after
// row and filled beforehand with the value of unreachable pairs.
void calcShortestPathsMoore(int n, int* matrix, int m, const int* edges);

// Row source of the breadth-first distances over the adjacency lists;
// visited (of the node count) and queue are the caller's, reused from row
// to row.
void calcShortestPathsToNode_internal(int* row, const GVector<NumVector<int>>& lists, int source,
                                      KivBitSet& visited, NumVector<int>& queue);

#endif
