// What the edit command needs of the data file readers, in a least form:
// the all-file reader over the sections the shell's text form writes.
#ifndef VKB_ENGINE_PROJECTFILE_READERS_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_READERS_SERVICES_H

// The table flag of rdAll: the default extension ".tab".
constexpr unsigned long long RDALL_TABLE = 0x1000000000ULL;

// Reads the all-file file ("#>kind name" headers, each section a
// variable) in section mode. Kinds read: i, r, s, l, I, R, S, M, pre and T
// as the shell's text form writes them (one value per line; tables in
// the "#>T" form); other kinds of the shell's lists: "[2321] can't read
// this"; unknown words: [2323]. 1, or 0 after the message (the sections
// read before stay).
int rdAll(const char* file, unsigned long long flags);

#endif
