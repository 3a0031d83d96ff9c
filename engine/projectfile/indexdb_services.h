// Least forms of the indexed-database writers that the write index
// handler reaches: the SD-file index and the record-pattern index.
#ifndef VKB_ENGINE_PROJECTFILE_INDEXDB_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_INDEXDB_SERVICES_H

struct S_VATB;

// The SD-file index of a description table. Not built: 2796.
int vkWrIndexMol(S_VATB* table);
// The index of records that start at lines matching pattern, separated by
// add. Not built: 2796.
int wrIndexPattern(const char* data, const char* index, const char* pattern, const char* add);

#endif
