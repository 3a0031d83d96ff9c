// Least forms of the indexed-database writers: neither the SD-file index
// nor the record-pattern index is built here, so both answer as the closed
// write verb does and write nothing.
#include "engine/projectfile/indexdb_services.h"

#include "engine/shell/messages.h"

int vkWrIndexMol(S_VATB*) { return wrer("[2796] not supported in this configuration"), 0; }

int wrIndexPattern(const char*, const char*, const char*, const char*) {
  return wrer("[2796] not supported in this configuration"), 0;
}
