// The HTML table reader behind read table html: the innermost tables of a
// page found by a scan for their tags (any letter case), each turned into
// the columns of a shell table.
#ifndef VKB_TABLES_SHELL_RDTABLEHTML_H
#define VKB_TABLES_SHELL_RDTABLEHTML_H

template <class T> class NumVector;
class VekTable;

// The spans (text after the opening tag's '>' up to the closing tag's '<')
// of the innermost tables of text, and in *best the one with most rows
// (-1 for none). False for a null text, one of at most 9 characters or of
// 2 GB or more (past int offsets), or a table tag without its '>'.
bool findTablesInHtml(const char* text, NumVector<int>& starts, NumVector<int>& lengths, int* best);
// The empty shell table filled from the table text text[0, length):
// headerMode 0 decides from the first row, 1 takes it as header, 2 reads
// every row as data; simple strips the cells' markup. False when the text
// ends inside a row or a cell.
bool readTableFromHtml(VekTable& table, const char* text, int length, int headerMode, bool simple);
// read table html: the command handler; 1, or 0 after a message.
int vkReadHtmlTable();

#endif
