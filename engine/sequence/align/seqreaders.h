// The readers of sequence and alignment files and their dispatcher. Each
// reader works on the file loaded into the shell's input buffer and
// returns the number of sequences read, 0 after its message.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQREADERS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQREADERS_H

#include <string>

struct S_VAAL;

// FASTA (pir false) or PIR with annotation blocks; flags are the option
// values of auto and select.
int rd_pirfasta(bool pir, bool alignment, bool group, const char* alignmentName, S_VAAL** out, unsigned long long flags);
// GenBank entries, one GCG sequence, an MSF alignment.
int rd_gb();
int rd_gcg();
int rd_msf(bool group, bool alignment, const char* alignmentName);
// The engine's own alignment text ("#>ali" blocks): sequences of the shell
// with the file's names are reused when their residues agree and replaced
// otherwise; group: no distance matrix. The alignment is named
// alignmentName when given. 0 when the text holds no sequence line (no
// message) or after the message.
int rdVEKalignment(bool group, bool alignment, const char* alignmentName);

// Format words of the sniffer.
enum E_SEQFORMAT { SF_NONE, SF_FASTA, SF_PIR, SF_MSF, SF_GCG, SF_SWISS, SF_GENBANK };
// Recognises the format of the loaded text of n bytes; false when none.
bool cksefm(const char* text, long n, int* format);
// read sequence (file kind 24) and read alignment (25): 1, or 0 after the
// message.
int rdSequence(int kind);

struct S_VATB;
// The text in the value column of the first row of a table of text columns
// whose key-column text equals key; null for a null table or key, no rows,
// a column outside the table or not of texts, or no match.
const char* name2ValueInTab(const char* key, const S_VATB* table, int keyColumn, int valueColumn);

// The address of the SWISS-PROT entry id from the WEBLINK.tab text format:
// its one "%s" replaced by id as it stands. The text must hold no other
// '%' and begin with http:// or https://; id is letters, digits and
// "_.-". False after the message.
bool swissWebAddress(const char* format, const char* id, std::string* address);

#endif
