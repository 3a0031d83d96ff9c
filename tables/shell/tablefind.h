// The table forms of the find and move commands and the rule that names
// the result tables of table-producing commands.
#ifndef VKB_TABLES_SHELL_TABLEFIND_H
#define VKB_TABLES_SHELL_TABLEFIND_H

class KivString;
class KivVariant;
struct S_VATB;

// The name of a new result table: requested, else the command's name=
// option, else base made a valid unique shell name (returned at once). A
// table of that name is deleted (" Warning> overwriting table %s." under
// l_warn); a name held by any other shell object gives "name '%s' is
// already used." and the null string.
KivString vkGetResultTableName(const KivString& base, const KivString& requested);

// find <T_> filter=<s_expression> [name=<s_tablename>]: the rows where the
// filter holds copied into a new shell table (see vkCopyFoundRows).
// 1, or 0 after the message.
int vkFindInTable(S_VATB* table);
// modify table: the table form of the modify verb does nothing; 0.
int vkModifyTable();
// The rows of table whose element of found (one logical per row, as a
// collection or a logical vector) is true, copied in order into a new
// shell table of the same columns named by vkGetResultTableName of the
// table's name and "_s"; headers are not copied. Prints the found count
// under l_info. 1, or 0 after the message.
int vkCopyFoundRows(S_VATB* table, const KivVariant& found);

// The column record of a shell table moved to the 0-based place newIndex
// (clamped to the columns); 0 without a message when it is no table column.
int vkMoveTableCol(void* column, int newIndex);
// The one row marked with the table word's selection bit rowSlot moved to
// the place of the next integer argument (1-based). 1, or 0 after the
// message, which quotes syntax.
int vkMoveTableRow(S_VATB* table, int rowSlot, const char* syntax);

#endif
