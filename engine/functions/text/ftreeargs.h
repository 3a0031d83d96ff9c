// The cluster trees that built-in functions take as arguments: the tree at
// a position of a tree parray (with the range message the functions share)
// and the table that keeps the parray among its members.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FTREEARGS_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FTREEARGS_H

class VekIndexTree;
struct S_VAPTAY;
struct S_VATB;

// The tree at the 1-based index; null after " tree index %d out of range
// 1..%d\n" when the index lies outside the parray. The item itself may be
// null for an empty element: then the index check passed and *ok says so.
VekIndexTree* treeArgAt(const S_VAPTAY* trees, int index, bool* ok);
// The table of which the parray is a column or header, or null.
S_VATB* treeArgTable(const S_VAPTAY* trees);

#endif
