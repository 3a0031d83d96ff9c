// HTML and TeX text of tables and the row pipe's summary line. Names and
// cells are escaped for the page or document they go into, so that a cell
// read from a file can neither add markup nor break the TeX source.
#include "engine/shell/interp/messages.h"  // wrou
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"

namespace {

void appendHtml(KivString& out, const char* text) {
  for (const char* p = text ? text : ""; *p; p++) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.append(*p); break;
    }
  }
}

// Every character TeX would read as a command, a group, a comment, math,
// an alignment tab, a parameter, a sub- or superscript or a tie is written
// as its text.
void appendTex(KivString& out, const char* text) {
  for (const char* p = text ? text : ""; *p; p++) {
    switch (*p) {
      case '\\': out += "\\textbackslash{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '~': out += "\\~{}"; break;
      case '&': case '#': case '}': case '{': case '%': case '$': case '_':
        out.append('\\');
        out.append(*p);
        break;
      default: out.append(*p); break;
    }
  }
}

KivString cellText(const S_VATB* t, int col, int row) {
  return VekTable::elementAsString(t->tbty[col], t->tb[col], row, "");
}

// One HTML row of nCol cells, text(c) the text of cell c.
template <class Text>
void htmlRow(KivString& out, int nCol, Text text) {
  out += "<tr>\n";
  for (int c = 0; c < nCol; c++) {
    out += "<td>";
    appendHtml(out, KivString(text(c)).c_str());
    out += "</td>";
  }
  out += "\n</tr>\n";
}

// One TeX row of nCol cells joined by " & ", without its ending.
template <class Text>
void texRow(KivString& out, int nCol, Text text) {
  out += "      ";
  for (int c = 0; c < nCol; c++) {
    if (c) out += " & ";
    appendTex(out, KivString(text(c)).c_str());
  }
}

}  // namespace

KivString VekTable::showAsHtml(bool heading) const {
  int nCol = t && t->tb ? t->nCol : 0;
  int nRow = t ? t->nRow : 0;
  KivString out("<table>\n");
  if (heading) htmlRow(out, nCol, [&](int c) { return getColumnName(c, true); });
  for (int r = 0; r < nRow; r++) htmlRow(out, nCol, [&](int c) { return cellText(t, c, r); });
  out += "\n</table>\n";
  return out;
}

KivString VekTable::showAsTex(bool heading) const {
  int nCol = t && t->tb ? t->nCol : 0;
  int nRow = t ? t->nRow : 0;
  KivString out("    \\begin{tabular}{");
  for (int c = 0; c < nCol; c++) out.append('c');
  out += "} \\hline\n";
  if (heading) {
    texRow(out, nCol, [&](int c) { return getColumnName(c, true); });
    out += " \\\\ \\hline\n";
  }
  for (int r = 0; r < nRow; r++) {
    texRow(out, nCol, [&](int c) { return cellText(t, c, r); });
    out += r == nRow - 1 ? " \\\\ \\hline\n" : " \\\\ \n";
  }
  out += "    \\end{tabular}\n";
  return out;
}

int VekTable::showBinaryInfo(int rowBit) const {
  int nCol = t && t->tb ? t->nCol : 0;
  int nRow = t ? t->nRow : 0;
  KivString names = nCol > 0 ? columnNames(true).join(",") : KivString("");
  unsigned int m = 1u << (((rowBit % 32) + 32) % 32);
  int count = nRow;
  if (m != 1) {
    count = 0;
    for (int r = 0; t && t->ms && r < nRow; r++)
      if (static_cast<unsigned int>(t->ms[r]) & m) count++;
  }
  wrou(" %d rows of itb-stream: %s\n", count, names.c_str());
  return 1;
}
