// Reaction (RXN, RD) and SMILES files into tables: read reaction and read
// smiles open the file and hand its text to the chemistry layer's table
// readers.
#ifndef VKB_ENGINE_IO_READ_RDRXNTABLE_H
#define VKB_ENGINE_IO_READ_RDRXNTABLE_H

// Reads the reactions of an RXN file, or the records of an RD file (".rdf"
// in any case), into a table named name (else after the file, made
// unique). 1, or 0 after a message.
int rdTableReaction(const char* file, const char* name, int unused, unsigned long long flags);
// Reads a SMILES file, each line a row split by the regular expression
// separators (null: " "), into a table. 1, or 0 after a message.
int rdTableSmiles(const char* file, const char* name, int unused, unsigned long long flags,
                  const char* separators);

#endif
