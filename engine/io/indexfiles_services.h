// What the index-entry reader needs of the indexed files and databases
// until they are built: the reader of indexed mmCIF entries.
#ifndef VKB_ENGINE_IO_INDEXFILES_SERVICES_H
#define VKB_ENGINE_IO_INDEXFILES_SERVICES_H

struct S_VATB;

// Reads the selected entries of an indexed mmCIF file: "[2796] not
// supported in this configuration" and 0 until that family is built.
int vkReadEntryIxMmcif(S_VATB* table, unsigned int bit);

#endif
