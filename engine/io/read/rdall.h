// The all-file reader: one text of "#>kind name" sections, each section a
// shell variable (or object data) read by the ordinary reader of its kind.
#ifndef VKB_ENGINE_IO_READ_RDALL_H
#define VKB_ENGINE_IO_READ_RDALL_H

// Flags of rdAll. RDALL_TABLE (the flag of table): the default extension
// ".tab", and the tables of dotted section names are assembled at the end.
// RDALL_BUFFER: the text is the open input buffer, which stays the
// caller's. The whole word also goes to the column reader of T and col.
constexpr unsigned long long RDALL_TABLE = 0x1000000000ULL;
constexpr unsigned long long RDALL_BUFFER = 0x20000000000ULL;

// Reads the all-file file (or the input buffer) section by section in
// section mode: every reader opens its section as its whole input and
// takes the section's name as its file's base name. 1, or 0 after a
// reported error (the variables of earlier sections stay).
int rdAll(const char* file, unsigned long long flags);

#endif
