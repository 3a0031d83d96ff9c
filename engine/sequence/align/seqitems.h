// Sequence items of object arrays (item kind 5, each a heap Sequence):
// making, converting, storing and comparing them, and the byte form in
// which project files keep the sites of a sequence variable.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQITEMS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQITEMS_H

struct S_VASE;

// The default item: the amino-acid alphabet, null codes.
void* sequence_create();
// The letters under the alphabet of an E_RESO type (2 nucleotide; 0 and
// 13 amino acid); null for a null text, another type or no codes.
void* sequence_from_string(const char* text, int type);
// The amino-acid residues of the molecules marked in the slots of mask;
// null when that fails.
void* sequence_from_rs(unsigned int mask);
// A full conversion of the record; null when it fails, an empty sequence
// for a null record.
void* sequence_from_se(const S_VASE* record);
// A new record (scratch or heap) from a copy of the item (empty for null).
S_VASE* sequence_as_se(const void* item, bool scratch);
// A malloc'd sequence record with its length; null and 0 when writing
// fails. A null item is written as an empty Sequence.
char* sequence_as_bin(const void* item, unsigned int* length);
// A new sequence from the bytes (the bytes used go to *consumed); null for
// null bytes, length 0 or bytes that do not read as a whole sequence.
void* sequence_from_bin(const char* bytes, unsigned int length, unsigned int* consumed);
// A malloc'd text: the letters, "\n", then every site's print text.
char* sequence_as_string(const void* item);
// VekSequence::distance of the two items.
double sequence_distance(const void* first, const void* second);

// The record's sites (with ss and ac as their sites) as a malloc'd block:
// an int64 byte count, then the site list. Null for a null record (length
// untouched) or a failed write (*length 0).
char* vase_sites_as_bin(const S_VASE* record, long long* length);
// Replaces the record's sites by those of the block; false with the
// record unchanged when the block is short or unreadable.
bool vase_sites_from_bin(S_VASE* record, const char* bytes, long long length);

// Installs kind 5's operations in the parray item table; true.
bool installSequenceItems();

#endif
