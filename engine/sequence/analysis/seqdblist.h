// The listing of the protein sequence databases of a directory.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_SEQDBLIST_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_SEQDBLIST_H

// Lists the databases of the shared directory s_blastdbDir (which = 0) or
// of the user's s_userDir/blastdb/ (any other value): a heading, one line
// per index file (kind, path, entries, residues, longest, date, title),
// the first 99 lines kept in S_out. 1 when listed or when s_blastdbDir is
// empty ([1339] with l_warn); 0 after an error ([1341] no databases, the
// page gate, out of memory).
int lsDatabase(int which);

#endif
