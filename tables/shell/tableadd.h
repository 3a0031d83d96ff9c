// The add command: columns, headers and rows added to shell tables, rows
// to matrices, a molecule linked to a model molecule, and the forms handed
// to other subsystems (slide, wire, dravex).
#ifndef VKB_TABLES_SHELL_TABLEADD_H
#define VKB_TABLES_SHELL_TABLEADD_H

#include "engine/shell/interp/vkwords.h"  // E_VKWDTY

class KivString;
class VekTable;
struct S_VATB;

// The whole verb; 1, or 0 after the message.
int vkAdd();
// add column and add header; syntax is the verb's text that the errors
// quote. True on success.
bool vkAddColumn(const char* syntax);
bool vkAddHeader(const char* syntax);
// Inserts count empty rows at the 0-based position, or (source not null)
// the rows of source whose row word has selection bit rowBit, its columns
// matched by name unless flags hold the bit of "simple".
bool addRow2Table(S_VATB* destination, S_VATB* source, int position, int count, int rowBit,
                  unsigned long long flags);
// Clears the way for a new descriptor name of variable type type: a shell
// variable table.name of that type (or of any type with overwrite) is
// deleted and its descriptor index stored in index; false after "Unable to
// overwrite shell object" when one of another type stands in the way.
// The table keeps its rows when its last column goes.
bool deleteByName(VekTable table, const KivString& name, E_VKWDTY type, bool overwrite,
                  int& index);

#endif
