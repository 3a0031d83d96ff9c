// Sequences from the SEQRES records of a PDB entry (read pdb sequence).
#ifndef VKB_ENGINE_IO_READ_PDBSEQRES_H
#define VKB_ENGINE_IO_READ_PDBSEQRES_H

// Reads the SEQRES records of the chains path selects ("1abc.a,b/",
// "1abc.[ab]/", "1abc./" or a plain file name) into sequences named
// entry_chain, the chain's case swapped; resolution adds the resolution in
// tenths ("25", or "No"); flag 0x10 (database) is refused. 1, also for an
// entry without SEQRES records; 0 after a reported error.
int pdbSeqOnly(const char* path, int resolution, unsigned long long flags);

#endif
