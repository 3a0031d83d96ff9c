// Readers of database texts: records of named fields, one field per line
// (a line begins with the field's name, the rest is its value), a record
// beginning where its first field comes again. read database makes one
// array per field, read database group a table of them. Both read the
// engine input buffer, so a file, an all-file section and an indexed
// entry are read alike.
#ifndef VKB_ENGINE_IO_READ_RDDATABASE_H
#define VKB_ENGINE_IO_READ_RDDATABASE_H

// Options of the current command: field= a text (the record-start field)
// or a string array (the fields kept), comment= the fields dropped
// (items split by ',' or '/'), the file ("def"). Arrays named after the
// fields (a free name when the shell knows one). 1, or 0 after the
// reported error.
int rdDatabase();

// As rdDatabase into a table (name=, else the first "#>T ", "#>db " or
// "#>col " line, else the input's stem) of arrays name.<field>; system
// lets a system table be replaced. 1, or 0 after the reported error.
int vkRdTableDatabase();

#endif
