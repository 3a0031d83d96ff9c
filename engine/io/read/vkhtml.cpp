// The PDB header page: the rows of the page collected from the header
// records (HEADER, COMPND, SOURCE, AUTHOR, REVDAT, JRNL, REMARK 1 to 99,
// CRYST1, HET, FORMUL), the continuation rule of multi-line records, the
// page put together from its rows, and the header text (the lines before
// the first ATOM line) plain or as an HTML document.
//
// Texts of the file go into the page and the document with &, < and >
// written as entities, so a file's text is never taken as markup (a file
// from a page could otherwise put script into the page); the plain header
// text is the file's lines byte for byte.
#include "engine/io/read/vkhtml.h"

#include <climits>  // INT_MAX
#include <cstdlib>  // strtol
#include <cstring>  // memchr

#include "engine/util/vkalloc.h"  // msncpy

// Named, not anonymous: the library is built in unity batches.
namespace vkhtml {

// The outside structure database of the link row: its web address, then
// the fixed path and query key of an entry's page.
const char kStructureDatabase[] = "https://www.rcsb.org";
const char kEntryPage[] = "/pdb/cgi/explore.cgi?pdbId=";

const char kSeparator[] = "<p>---------------------------------------------</p>";
const char kUnpublished[] = "<p>Unpublished work.</p>";

// The rows of the page in their order on it.
enum Row {
  R_LINK, R_TITLE, R_AUTHORS, R_PRIMARY, R_OTHER, R_DEPOSITION, R_RESOLUTION, R_CELL, R_MOLECULE,
  R_CLASS, R_CHEMID, R_CHEMNAME, R_FORMULA, R_SPECIES, R_UPDATE, R_LITERATURE, R_PROGRAMS,
  R_FORMAT, R_WARNINGS, R_REMARKS, R_COUNT
};

const char* const kLabels[R_COUNT] = {
    "PDB link: ",         "Title:",           "Authors:",          "Primary Citation:",
    "Other Citations:",   "Deposition Date: ", "Resolution:",      "Unit Cell: ",
    "Molecule:",          "Functional Class:", "Chemical ID:",     "Chemical Name:",
    "Chemical Formula:",  "Species:",         "Latest Update:",    "Primary Literature:",
    "Refinement Programs:", "Refinement Format:", "WARNINGS: ",    "More Remarks: "};

// The two rows of the cell table, a value in each %s.
const char kCellTable[] =
    "<table border=0 cellpadding=2 cellspacing=0><tr><td align=\"right\"><font color=\"#000077\"><em>length "
    ":</em></font></td><td align=\"right\"><font color=\"#000077\"><em>a=</em></font></td><td "
    "align=\"left\"><b>%s</b> &Aring;</td><td align=\"right\"><font color=\"#000077\"><em>b=</em></font></td><td "
    "align=\"left\"><b>%s</b> &Aring;</td><td align=\"right\"><font color=\"#000077\"><em>c=</em></font></td><td "
    "align=\"left\"><b>%s</b> &Aring;</td></tr><tr><td align=\"right\"><font color=\"#000077\"><em>angles "
    ":</em></font></td><td align=\"right\"><font color=\"#000077\"><em>&alpha;=</em></font></td><td "
    "align=\"left\"><b>%s</b> &deg;</td><td align=\"right\"><font color=\"#000077\"><em>&beta;=</em></font></td><td "
    "align=\"left\"><b>%s</b> &deg;</td><td align=\"right\"><font color=\"#000077\"><em>&gamma;=</em></font></td><td "
    "align=\"left\"><b>%s</b> &deg;</td></tr></table>";

// What the page collects while the lines are read.
struct S_PDBPAGE {
  KivString rows[R_COUNT];
  KivString id;  // the entry's identifier, for the page title
  int compnd = 0, source = 0, author = 0, revdat = 0;  // continuation counters
  long highestRevdat = -1;
  int titles = 0;    // JRNL TITL lines
  int refs = 0;      // finished references of REMARK 1 (j)
  int refTitles = 0; // title lines of the current reference (i)
  long lastRemark = 0;  // the last REMARK number from 6 to 99
  bool formul = false, het = false;
};

// Columns a to b of line (1-based, both included; b < 0: to the end), as
// much of them as the line has.
KivString col(const KivString& line, int a, int b = -1) {
  int n = line.length();
  if (a > n) return KivString("");
  int end = b < 0 || b > n ? n : b;
  return line.mid(a - 1, end - a + 1);
}

KivString trimmedCol(const KivString& line, int a, int b = -1) { return col(line, a, b).trimmed(); }
KivString upperCol(const KivString& line, int a, int b = -1) { return col(line, a, b).asUpper().trimmed(); }

// text with &, < and > as entities, for the page.
KivString escaped(const KivString& text) {
  KivString s("");
  const char* p = text.c_str();
  for (int i = 0, n = text.length(); i < n; i++) {
    switch (p[i]) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      default: s.append(p[i]);
    }
  }
  return s;
}

// For an attribute in double quotes: the quote as an entity as well.
KivString attribute(const KivString& text) { return escaped(text).asReplaced("\"", "&quot;"); }

void add(S_PDBPAGE& g, Row r, const char* markup) { g.rows[r] += markup; }
void addText(S_PDBPAGE& g, Row r, const KivString& text) { g.rows[r] += escaped(text); }

// A blank, column 20 upper-cased and columns 21 to last lower-cased and
// trimmed: the first line of a title.
KivString capitalised(const KivString& line, int last) {
  return KivString(" ") + col(line, 20, 20).asUpper() + col(line, 21, last).asLower().trimmed();
}

// The decimal number of text, 0 when it holds none.
long number(const KivString& text) {
  KivString t = text.trimmed();
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  return end == t.c_str() ? 0 : v;
}

void linkRow(S_PDBPAGE& g, const KivString& line) {
  KivString id = trimmedCol(line, 63);
  if (id.length() != 4) return;
  add(g, R_LINK, "<a href = \"");
  add(g, R_LINK, kStructureDatabase);
  add(g, R_LINK, kEntryPage);
  g.rows[R_LINK] += attribute(id);
  add(g, R_LINK, "\">Open PDB home Structure Explorer page for ");
  addText(g, R_LINK, id);
  add(g, R_LINK, "</a>");
}

// A REF line of a journal record: the journal's name (as given), the
// volume when the line names one, the page and the year.
void addReference(S_PDBPAGE& g, Row r, const KivString& line, const KivString& name) {
  add(g, r, " <em>");
  addText(g, r, name);
  add(g, r, "</em>");
  if (col(line, 50, 51).asUpper() == "V.") {
    add(g, r, ", Volume ");
    addText(g, r, trimmedCol(line, 52, 55));
  }
  add(g, r, ", Page ");
  addText(g, r, trimmedCol(line, 57, 61));
  add(g, r, ", ");
  addText(g, r, trimmedCol(line, 63, 66));
}

void journal(S_PDBPAGE& g, const KivString& line) {
  KivString sub = upperCol(line, 13, 16);
  Row r = R_LITERATURE;
  if (sub == "AUTH") {
    addText(g, r, KivString(" ") + trimmedCol(line, 20, 70));
  } else if (sub == "TITL") {
    if (g.titles == 0) addText(g, r, capitalised(line, 70));
    else addText(g, r, KivString(" ") + col(line, 20, 70).asLower().trimmed() + ".");
    g.titles++;
  } else if (sub == "REF") {
    if (upperCol(line, 20, 34) == "TO BE PUBLISHED") {
      add(g, r, "<p>Publication Status: TO BE PUBLISHED</p>");
      return;
    }
    addReference(g, r, line, col(line, 20, 20).asUpper() + col(line, 21, 47).asLower().trimmed());
    add(g, r, "</p>");
  } else if (sub == "REFN") {
    if (trimmedCol(line, 67, 70) == "0353") {
      add(g, r, "Unpublished work");
      return;
    }
    add(g, r, "<p>ASTM Number: ");
    addText(g, r, col(line, 25, 30));
    add(g, r, ", Published in: ");
    addText(g, r, col(line, 33, 34));
    add(g, r, col(line, 36, 39).asUpper() == "ISBN" ? ", ISBN: " : ", ISSN: ");
    addText(g, r, col(line, 41, 65));
    add(g, r, "</p>");
  }
}

// REMARK 1: the references, the first one the primary citation.
void references(S_PDBPAGE& g, const KivString& line) {
  KivString sub = upperCol(line, 13, 16);
  Row r = g.refs > 0 ? R_OTHER : R_PRIMARY;
  if (sub == "AUTH") {
    addText(g, r, KivString(" ") + trimmedCol(line, 20, 70));
  } else if (sub == "TITL") {
    KivString t = g.refTitles == 0 ? capitalised(line, 70) : KivString(" ") + col(line, 20, 70).asLower().trimmed();
    addText(g, r, t);
    if (g.refs == 0) addText(g, R_TITLE, t);
    g.refTitles++;
  } else if (sub == "REF") {
    if (upperCol(line, 20, 34) == "TO BE PUBLISHED") {
      add(g, r, "Publication Status: TO BE PUBLISHED");
      return;
    }
    addReference(g, r, line, trimmedCol(line, 20, 47));
  } else if (sub == "REFN") {
    if (upperCol(line, 67, 70) == "0353") {
      add(g, r, kUnpublished);
      if (g.refs > 0) add(g, r, kSeparator);
    } else {
      add(g, r, ", ");
      addText(g, r, col(line, 33, 34));
      add(g, r, col(line, 36, 39).asUpper() == "ISBN" ? "<p>ISBN: " : "<p>ISSN: ");
      addText(g, r, col(line, 41, 65));
      add(g, r, "</p>");
      if (g.refs > 0) add(g, r, kSeparator);
    }
    g.refs++;
    g.refTitles = 0;
  }
}

void remark(S_PDBPAGE& g, const KivString& line) {
  KivString field = trimmedCol(line, 8, 10);
  char* end = nullptr;
  long n = std::strtol(field.c_str(), &end, 10);
  if (end == field.c_str()) return;
  KivString text = col(line, 12, 70);
  bool filled = !text.trimmed().isEmpty();
  if (n == 1) {
    references(g, line);
  } else if (n == 2) {
    if (upperCol(line, 12, 38) == "RESOLUTION. NOT APPLICABLE.") {
      add(g, R_RESOLUTION, "\nResolution - Not Applicable\n");
      KivString why = trimmedCol(line, 41, 70);
      if (!why.isEmpty()) addText(g, R_RESOLUTION, why + "\n");
    } else if (upperCol(line, 12, 22) == "RESOLUTION.") {
      addText(g, R_RESOLUTION, col(line, 23, 27));
      add(g, R_RESOLUTION, " &Aring;\n");
    }
  } else if (n == 3) {
    if (!filled) return;
    add(g, R_PROGRAMS, "<tt>");
    addText(g, R_PROGRAMS, text);
    add(g, R_PROGRAMS, "</tt>");
  } else if (n == 4 || n == 5) {
    if (!filled) return;
    Row r = n == 4 ? R_FORMAT : R_WARNINGS;
    addText(g, r, text);
    add(g, r, "<br />\n");
  } else if (n >= 6 && n <= 99) {
    if (n != g.lastRemark) add(g, R_REMARKS, "<p>\n");
    if (filled) addText(g, R_REMARKS, text);
    g.lastRemark = n;
  }
}

void cell(S_PDBPAGE& g, const KivString& line) {
  // The lengths are nine columns wide (F9.3): all nine, or a digit is lost.
  static const int kFrom[6] = {7, 16, 25, 34, 41, 48}, kTo[6] = {15, 24, 33, 40, 47, 54};
  KivString v[6];
  for (int k = 0; k < 6; k++) v[k] = escaped(trimmedCol(line, kFrom[k], kTo[k]));
  KivString t;
  t.sprintf(kCellTable, v[0].c_str(), v[1].c_str(), v[2].c_str(), v[3].c_str(), v[4].c_str(), v[5].c_str());
  g.rows[R_CELL] += t;
}

// One line of the page's reading.
void pageLine(S_PDBPAGE& g, const KivString& line) {
  KivString name = col(line, 1, 6).asUpper();
  if (name == "HEADER") {
    addText(g, R_CLASS, KivString(" ") + trimmedCol(line, 11, 50));
    g.id = trimmedCol(line, 63);
    addText(g, R_DEPOSITION, trimmedCol(line, 51, 59));
  } else if (name == "COMPND") {
    if (isContinued(g.compnd, col(line, 9, 10))) addText(g, R_MOLECULE, KivString(" ") + trimmedCol(line, 11, 70));
  } else if (name == "SOURCE") {
    if (isContinued(g.source, col(line, 9, 10))) addText(g, R_SPECIES, KivString(" ") + trimmedCol(line, 11, 65));
  } else if (name == "AUTHOR") {
    if (isContinued(g.author, col(line, 9, 10))) addText(g, R_AUTHORS, trimmedCol(line, 11, 70));
  } else if (name == "REVDAT") {
    long modification = number(col(line, 8, 10));
    if (modification > g.highestRevdat) {
      addText(g, R_UPDATE, KivString(" ") + trimmedCol(line, 11, 50));
      g.highestRevdat = modification;
    }
    isContinued(g.revdat, col(line, 11, 12));
  } else if (name == "JRNL  ") {
    journal(g, line);
  } else if (name == "REMARK") {
    remark(g, line);
  } else if (name == "CRYST1") {
    cell(g, line);
  } else if (name == "HET   ") {
    if (g.het) return;
    g.het = true;
    addText(g, R_CHEMID, col(line, 8, 10));
    addText(g, R_CHEMNAME, col(line, 31, 70));
  } else if (name == "FORMUL") {
    if (g.formul) return;
    g.formul = true;
    addText(g, R_FORMULA, trimmedCol(line, 20, 70));
  }
}

// Lines of interest to the page: the records it reads, told by their
// first two letters before a line is copied (atom lines are most of a file).
bool pageRecord(const char* p, int n) {
  if (n < 4) return false;
  char a = static_cast<char>(p[0] | 0x20), b = static_cast<char>(p[1] | 0x20);
  switch (a) {
    case 'h': return b == 'e';              // HEADER, HET
    case 'c': return b == 'o' || b == 'r';  // COMPND, CRYST1
    case 's': return b == 'o';              // SOURCE
    case 'a': return b == 'u';              // AUTHOR
    case 'r': return b == 'e';              // REVDAT, REMARK
    case 'j': return b == 'r';              // JRNL
    case 'f': return b == 'o';              // FORMUL
    default: return false;
  }
}

// Calls f(start, length) for each line of text; stops when f says false.
template <class F>
void eachLine(const KivString& text, F f) {
  const char* p = text.c_str();
  int n = text.length(), at = 0;
  while (at < n) {
    const char* nul = static_cast<const char*>(std::memchr(p + at, 0, static_cast<size_t>(n - at)));
    int end = nul ? static_cast<int>(nul - p) : n;
    if (!f(p + at, end - at)) return;
    at = end + 1;
  }
}

KivString headerText(const KivString& text, int flags) {
  bool document = (flags & PDBHTML_DOCUMENT) != 0;
  KivString s("");
  if (document) s += "<html>";
  eachLine(text, [&](const char* p, int n) {
    KivString line(p, n);
    if (col(line, 1, 6).asUpper() == "ATOM  ") return false;
    if (document) {
      s += escaped(line);
      s += "<br>\n";
    } else {
      s += line;
      s += "\n";
    }
    return true;
  });
  if (document) s += "</html>";
  return s;
}

KivString page(const KivString& text) {
  S_PDBPAGE g;
  bool first = true;
  eachLine(text, [&](const char* p, int n) {
    if (first || pageRecord(p, n)) {
      KivString line(p, n);
      if (first) linkRow(g, line);
      pageLine(g, line);
    }
    first = false;
    return true;
  });
  KivString s("<html><head><title>PDB entry '");
  s += escaped(g.id);
  s += "'</title></head>\n<body><table>";
  for (int r = 0; r < R_COUNT; r++) {
    if (g.rows[r].isEmpty()) continue;
    s += "<tr><td><em>";
    s += kLabels[r];
    s += "</em></td><td>";
    s += g.rows[r];
    s += "</td></tr>";
  }
  s += "</table></body></html>\n";
  return s;
}

}  // namespace vkhtml

bool isContinued(int& counter, const KivString& field) {
  if (vkhtml::number(field) < counter) return false;
  counter++;
  return true;
}

KivString makePdbHtml(const KivString& text, int flags) {
  return (flags & PDBHTML_HEADER) ? vkhtml::headerText(text, flags) : vkhtml::page(text);
}

char* html_read_pdb(long long length, const char* text, int flags) {
  // The string does not own the buffer: it is neither copied nor freed.
  int n = !text || length <= 0 ? 0 : length > INT_MAX ? INT_MAX : static_cast<int>(length);
  KivString source;
  if (n > 0)
    source = KivString(new StrData{const_cast<char*>(text), 0, n, n, 0,
                                   StrData::BufferBorrowed | StrData::BufferReadOnly});
  KivString made = makePdbHtml(source, flags);
  return msncpy(made.c_str(), made.length());
}
