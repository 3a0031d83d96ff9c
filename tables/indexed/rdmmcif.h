// mmCIF files of chemical components read into shell tables: one row per
// data block with the component in "mol", one text column per item name
// and the block's error count in "nErrors"; the read mmcif table command and
// the reader of the selected entries of an mmCIF index table.
#ifndef VKB_TABLES_INDEXED_RDMMCIF_H
#define VKB_TABLES_INDEXED_RDMMCIF_H

class KivFindex;
class VekTable;
struct S_VATB;

// Fills the empty table from every block of the index (over an open
// file), the flags passed to the component reader. False when the table
// cannot take the rows, a block is rejected, the item columns pass a budget
// of cells tied to the bytes read or the room of the shell's stores, or a
// column cannot be added (the rows stay, without columns); an interrupt
// leaves the empty rows and answers true.
bool readMMCIF(KivFindex& index, VekTable& table, bool useIdeal, bool fallback);
// read mmcif table <s_file> [name=<s_tablename>] [symmetry] [auto]: 1, or
// 0 after the message.
int vkReadMmcif();
// The entries of an index table selected by bit, read into a new table
// (name= or a unique name from "T"); 1 or 0.
int vkReadEntryIxMmcif(S_VATB* table, unsigned int bit);

#endif
