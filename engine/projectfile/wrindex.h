// Index files of text databases (".inx"): the write index handler, the
// MOL2, FASTA and SWISS-PROT writers and the placeholders of the other
// kinds. An index lets a reader fetch entry k of a database with one seek
// and lets a text search skip entries by their trigram signatures.
#ifndef VKB_ENGINE_PROJECTFILE_WRINDEX_H
#define VKB_ENGINE_PROJECTFILE_WRINDEX_H

struct S_VATB;

// write index {swiss|fasta|mol|mol2|object|pdb|sequence} [table] names...:
// chooses the writer from the keywords, the table and the file names. The
// writer's flag; 0 after a message, or silently when nothing selects one.
int vkWrIndex();

// The writers take a description table (members "fd", "DIR", "FI", "EXT")
// or, where the argument may be null, the data file's name with the
// writer's default fields. 1 after writing the index (i_out = entries), 0
// after a message or an interrupt. MOL2 takes the index name from the
// command and the keyword "heavy" itself.
int vkWrIndexMol2(S_VATB* table);
int vkWrIndexFasta(S_VATB* table, const char* data, const char* index);
int vkWrIndexSwiss(S_VATB* table, const char* data, const char* index, int heavy);
// Not built: each prints its message and fails.
int vkWrIndexPDB(S_VATB* table);
int vkWrIndexObject(S_VATB* table);
// compress pdb: the compressed PDB database is not kept; the message and 0.
int vkCompressPDB();

// Index file layout: magics and the entry-length limit of normal records.
enum { INX_MAGIC = 77887, INX_MAGIC_MOL2_HEAVY = 77888, INX_MAGIC_SWISS_HEAVY = 77889, INX_SHORT = 65535 };

#endif
