// The header records of protein database entries: BER-encoded definition
// lines read naively into "identifier title" text, the cleaning a hit's
// header goes through, the move of an entry name to the front, and the
// split into identifier and description.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_SEQDBHEAD_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_SEQDBHEAD_H

#include <string>

// Turns the BER record of size bytes at record, in place, into the NUL-
// terminated text "identifier title" or the title alone (never longer than
// the record; record needs size + 1 bytes). Lengths are clipped to the
// record. 1, or 0 after "[1216] failed to parse ASN header" (record
// unchanged).
int parse_ASN_naively(char* record, int size);
// Moves a second word that looks like an entry name (a letter or digit
// first, a '_' inside) to the front, in place; a text that already starts
// with a name such as 1abc_A stays. Returns text.
char* fixUglySeqName(char* text);
// The cleaning of a hit's header record: BER (ber != 0) parsed and every
// unprintable byte made '_', else a leading '>' and the blanks after it
// dropped; then fixUglySeqName. The text ends at its first NUL. 1, or 0
// when the BER record could not be parsed ([1216]; cleaned as it stands).
int cleanSeqdbHeader(std::string* text, int ber);
// The identifier (up to the first blank) and the description (after the
// blanks that follow it).
void splitSeqdbHeader(const std::string& text, std::string* id, std::string* de);

#endif
