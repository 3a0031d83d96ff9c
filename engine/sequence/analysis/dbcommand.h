// The database search command: find database with sequence, profile,
// pattern or exact queries, or the dump of a database as FASTA.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_DBCOMMAND_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_DBCOMMAND_H

// find database ...: 1 on success, 0 after an error (l_confirm restored on
// every path).
int vkFindDatabase();

#endif
