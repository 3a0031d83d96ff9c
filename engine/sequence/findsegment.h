// find segment: a fold search over secondary-structure segment traces of
// two molecules, or of one molecule against every protein of the segment
// bank; and the matching of a small atom selection by interatomic distances.
#ifndef VKB_ENGINE_SEQUENCE_FINDSEGMENT_H
#define VKB_ENGINE_SEQUENCE_FINDSEGMENT_H

// 1, or 0 after an error.
int vkFindSegment();
// find selection <as_query> <as_target> [r_tolerance]: not reached from
// the find command's dispatch. 1, or 0 after an error.
int vkFindSelection();

#endif
