// A shell table as an HTML page: header values, a row of column names and
// the rows in striped sub-tables; string cells can link into outside
// databases by the patterns of the link table read from WEBLINK.tab.
#ifndef VKB_ENGINE_IO_WRITE_SHOWHTML_H
#define VKB_ENGINE_IO_WRITE_SHOWHTML_H

#include <string>

// show html T [split=n] [none] [link T.col "type" ...]: the page on the
// output channel; leaves the cells written in i_out. 1 (also when there is
// nothing to show), or 0 after an error.
int shHtml();

namespace showhtml {

// Text with <, >, & and " as character references.
std::string escaped(const std::string& text);
// Every byte but the unreserved ones of an address (letters, digits and
// "-._~") as %XX.
std::string percentEncoded(const std::string& text);

// The <td> cell of a string cell's text: linked when scan (one "%s" that
// picks the identifier out of the text) finds an identifier and link (one
// "%s" or "%Ns" for it, "%%" a percent sign) builds an address; plain
// text, line feeds as line breaks, otherwise. Null patterns: plain. A link
// pattern holding any other "%" sets *badFormat and gives the plain cell.
std::string stringCell(const std::string& text, const char* scan, const char* link, bool* badFormat);

}  // namespace showhtml

#endif
