// find segment: a fold search over secondary-structure segment traces of
// two molecules, or of one molecule against every protein of the segment
// bank.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_FINDSEGMENT_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_FINDSEGMENT_H

// 1, or 0 after an error.
int vkFindSegment();

#endif
