// Readers of text tables of whitespace- or separator-delimited columns:
// one shell array per column (read column) or a shell table of them (read
// column group, the table sections of all-files, index entries of kind
// table). Both read the engine input buffer the opener fills, so a file,
// an all-file section and an indexed entry are read alike.
#ifndef VKB_ENGINE_IO_READ_RDCOLUMNS_H
#define VKB_ENGINE_IO_READ_RDCOLUMNS_H

// Flag bits of the table reader: the opener is not to look at the
// command's words (stdin, input=, unix), and an existing system table of
// the name may be replaced, the new table being a system table.
constexpr unsigned long long RDCOL_NO_OPTIONS = 0x40000000ULL;
constexpr unsigned long long RDCOL_SYSTEM = 0x10000000000000ULL;

// The table reader over the options of the current command: the file is
// the next string argument ("def"), field= a string array of the columns
// kept, split= the separator set, the table name the argument or name=.
// 1, or 0 after the reported error.
int vkRdTableColumn(const char* name, unsigned long long flags);

// Reads file into the table name (null: the input's stem, or the text of
// its "#>T " line), each column an array name.<column>. fields (count
// nFields) keeps only the columns listed, in their order; separators null
// is "  \t\t". 1, or 0 after the reported error; no table is made then.
int rdTableColumnVek(const char* file, const char* name, int nFields, const char* const* fields,
                     const char* separators, unsigned long long flags);

// read column: one array per column named by the column (a free name
// when the shell knows it), over separator= (s_fieldDelimiter for the
// read), none (backslash-continued lines joined) and the file ("def").
// 1, or 0 after the reported error.
int rdColumn();

#endif
