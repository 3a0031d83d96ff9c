// The shell's text form of values ("#>" kind word, name, body): one value
// by kind (shAll), the arrays (also the columns an indexed database keeps
// in its files), matrices and macros, tables in the "#>T" form and as
// delimited text, and long strings in terminal pages. Reals of
// the scalar kind and of matrices are written by dtoa, those of arrays and
// cells by "%g"; both always carry a point or an exponent, so a reader
// takes them back as reals.
#include "engine/functions/science/smalldisplay.h"  // shParray
#include "engine/io/write/showtext.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chem/commands/reactcmd.h"  // shTableReaction
#include "engine/io/write/showcolumns.h"
#include "engine/io/write/showmap.h"
#include "engine/projectfile/wrgrob.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vsarray.h"
#include "engine/util/byteorder.h"
#include "engine/io/write/showseq.h"
#include "engine/projectfile/wrgrob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/environ.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/lineedit.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "base/values/kivstring.h"
#include "tables/shell/pitem.h"
#include "tables/shell/sdtext.h"

namespace showtext {

// A hidden record: array and table writers skip it.
const unsigned int kHidden = 0x40000;
// Null markers of table cells.
const int kNullInt = 0x7fffffff;
// Room for the "%f" text of any double (309 digits, sign, point, 6 decimals).
const int kRealText = 400;

bool hidden(const void* record) {
  return static_cast<const S_VAANY*>(record)->flags & kHidden;
}

// A value in the scratch (an expression result) has no name.
const char* nameOf(const void* record, const char* constant) {
  return isbfcm(record) ? constant : static_cast<const S_VAANY*>(record)->name;
}

// The name after its first "." (the whole name without one).
const char* afterDot(const char* name) {
  const char* dot = std::strchr(name, '.');
  return dot ? dot + 1 : name;
}

bool stopped() { return sh->pagerStop != 0; }

// A value that is not a number shows as the texts of its special kinds
// ("ND", "+INF", "-INF"), which read back; printf's "nan" and "inf" would
// not read back as reals.
const char* nonFinite(double value) {
  if (std::isnan(value)) return "ND";
  if (std::isinf(value)) return value > 0 ? "+INF" : "-INF";
  return nullptr;
}

std::string realText(double value) {
  if (const char* t = nonFinite(value)) return t;
  char buffer[kRealText + 1];
  return dtoa(buffer, kRealText, value);
}

// A kind byte that no writer makes (the bytes of an array read from
// outside may hold anything) counts as not determined, so the cell keeps
// a text.
std::string gText(int spec, double value) {
  if (spec < DB_PLAIN || spec > DB_PINF) return "ND";
  if (const char* t = nonFinite(value)) return spec == DB_PLAIN ? t : "ND";
  char buffer[kRealText + 1];
  buffer[0] = 0;
  return dspectoa_c(spec, buffer, kRealText, "%g", value);
}

// ---- columns kept in an indexed database (count -1)

// The values of an integer column: one block of its table's row count at
// the field's offset in the index file, big-endian elements of the width
// its kind gives (0 unsigned 8-bit, 1 signed 16-bit, 2 signed 32-bit).
// The index file comes from outside: a block that is not wholly inside it
// is a failed read.
int databaseIntegers(const S_VAIIAY* a, unsigned long long number) {
  S_VTVIEW v;
  if (!vtViewOf(a, nullptr, &v)) return wrer("[2712] vek-absurd");
  const int kind = v.field->kind;
  if (kind < 0 || kind > 2) return wrer("[2712] vek-absurd");
  const int width = kind == 0 ? 1 : kind == 1 ? 2 : 4;
  const char* path = v.header->indexPath;
  int fd = vtOpenFile(path, "index file \"%s\" not found");
  if (fd < 0) return 0;
  const long long n = static_cast<long long>(v.rows) * width, from = v.field->dataOffset;
  struct stat st;
  std::vector<unsigned char> block(static_cast<size_t>(n > 0 ? n : 1));
  bool ok = fstat(fd, &st) == 0 && from >= 0 && from <= st.st_size && n <= st.st_size - from &&
            readAt(fd, block.data(), n, from) == n;
  close(fd);
  if (!ok) return wrer("[2713] while reading index file \"%s\" ", path);
  for (int i = 0; i < v.rows; i++) {
    const unsigned long long u = bigEndian(block.data() + static_cast<size_t>(i) * width, width);
    const int value = kind == 0   ? static_cast<int>(u)
                      : kind == 1 ? static_cast<int16_t>(static_cast<uint16_t>(u))
                                  : static_cast<int32_t>(static_cast<uint32_t>(u));
    if (number & KF_number) wrou("  %d  %d\n", i + 1, value);
    else wrou("  %d\n", value);
  }
  return 1;
}

// The texts of a string column, one entry of the index file per row, each
// read from the data file the entry names (kept open while the rows stay
// in it) and written as it is.
int databaseTexts(const S_VASTAY* a) {
  S_VTREADER r;
  if (!vtOpenReader(&r, a, nullptr)) return 0;
  const std::string full = std::string("[2735] while reading index file \"") + r.view.header->indexPath + "\" ";
  int ok = 1;
  for (int i = 0; i < r.view.rows && !stopped(); i++) {
    char* text = vtReadElement(&r, i + 1, full.c_str());
    if (!text) {
      ok = 0;
      break;
    }
    wrou("%s\n", text);
    bfree(text);
  }
  vtCloseReader(&r);
  return ok;
}

// The kind word and name of a header; bare: the name after its dot only.
void header(const char* kind, const char* name, int bare) {
  if (bare) wrou("%s\n", afterDot(name));
  else wrou("#>%s %s\n", kind, name);
}

// ---- tables ----------------------------------------------------------------

bool wordGiven(int code) { return sh->keywordGiven[code] != 0; }

// The separator of the delimited form; 0 for the text form.
char tableSeparator(char separator) {
  if (separator) return separator;
  if (const char* option = geopst(cm_separator)) return option[0];
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_fieldDelimiter", &type));
  if (type == WD_STRING && s && s->vu && std::strlen(s->vu) == 1) return s->vu[0];
  return 0;
}

// A string cell of the text form: quoted, with tab, line ends and quotes
// escaped, when it holds a blank, one of them or "#". A backslash inside
// the quotes is doubled, so that a text holding a backslash and an "n"
// does not read back as a line end.
void textCell(const char* s) {
  if (!*s) {
    wrou(" \"\"         ");
    return;
  }
  if (!std::strpbrk(s, " \t\r\n\v\f\"#")) {
    wrou(" %-11s", s);
    return;
  }
  std::string q = " \"";
  for (const char* p = s; *p; p++) {
    switch (*p) {
      case '\t': q += "\\t"; break;
      case '\r': q += "\\r"; break;
      case '\n': q += "\\n"; break;
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      default: q += *p;
    }
  }
  q += '"';
  wrou("%s", q.c_str());
}

// A real cell of the text form: "%g" text in its 12-character field; a
// text past 11 characters without exponent is cut at 11 when its point
// lies within them (an exponent text stays whole: it keeps its value).
void realCell(const S_VADBAY* a, int row) {
  double v = a->pt[row];
  std::string t = v == DBL_MAX ? "NULL" : gText(dspecOf(a, row), v);
  size_t point = t.find('.');
  if (t.size() > 11 && t.find_first_of("eE") == std::string::npos && point != std::string::npos &&
      point < 11)
    t.resize(11);
  wrou(" %-11s", t.c_str());
}

void parrayCell(const S_VAPTAY* p, int row) {
  char* text = pitem_as_string(p->itemKind, p->pt ? p->pt[row] : nullptr, 0);
  wrou("\"%s\"", text ? text : "");
  std::free(text);
}

int columnSize(const S_VATB* t, int k) { return static_cast<const S_VAAY*>(t->tb[k])->size; }

void textRow(const S_VATB* t, int row, unsigned long long options) {
  if (options & KF_number) wrou("%4d", row + 1);
  else wrou("  ");
  for (int k = 0; k < t->nCol; k++) {
    if (row >= columnSize(t, k)) {
      wrou("            ");
      continue;
    }
    switch (t->tbty[k]) {
      case WD_IARRAYCONST: {
        int v = static_cast<const S_VAIIAY*>(t->tb[k])->pt[row];
        if (v == kNullInt) wrou(" %-11s", "NULL");
        else wrou(" %-11d", v);
        break;
      }
      case WD_RARRAYCONST: realCell(static_cast<const S_VADBAY*>(t->tb[k]), row); break;
      case WD_SARRAYCONST: {
        const char* s = static_cast<const S_VASTAY*>(t->tb[k])->pt[row];
        textCell(s ? s : "");
        break;
      }
      case WD_PARRAYCONST: parrayCell(static_cast<const S_VAPTAY*>(t->tb[k]), row); break;
      default: break;
    }
  }
  wrou("\n");
}

// The column names line of the text form; false after [2718].
bool textHeader(const S_VATB* t, unsigned long long options) {
  wrou("#>T %s\n#>", t->name);
  if (options & KF_number) wrou("-i");
  for (int k = 0; k < t->nCol; k++) {
    const char* name = static_cast<const S_VAANY*>(t->tb[k])->name;
    const char* dot = std::strchr(name, '.');
    if (!dot) {
      wrer("[2718] absurd in shColumn");
      return false;
    }
    std::string field = std::string("-") + (dot + 1);
    if (field.size() < 12) field.resize(12, '-');
    wrou("%s", field.c_str());
  }
  wrou("\n");
  return true;
}

// Double quotes around a CSV text that holds the separator, a line end or
// a double quote (doubled inside), so that it reads back as it was.
std::string csvText(const char* s, char separator) {
  if (!std::strchr(s, separator) && !std::strpbrk(s, "\r\n\"")) return s;
  std::string q = "\"";
  for (const char* p = s; *p; p++) {
    if (*p == '"') q += '"';
    q += *p;
  }
  return q + '"';
}

// A real of the delimited form in the numeric locale of the preferences.
std::string csvReal(const S_VADBAY* a, int row, char separator) {
  int spec = dspecOf(a, row);
  if (spec == DB_ND || std::isnan(a->pt[row])) return "";
  setLocaleFromPreference();
  std::string t = gText(spec, a->pt[row]);
  char point = currentLconv && currentLconv->decimal_point && *currentLconv->decimal_point
                   ? *currentLconv->decimal_point
                   : '.';
  restoreLocale();
  return point == separator ? "\"" + t + "\"" : t;
}

std::string csvCell(const S_VATB* t, int k, int row, char separator) {
  if (row >= columnSize(t, k)) return "";
  switch (t->tbty[k]) {
    case WD_IARRAYCONST: return std::to_string(static_cast<const S_VAIIAY*>(t->tb[k])->pt[row]);
    case WD_RARRAYCONST: return csvReal(static_cast<const S_VADBAY*>(t->tb[k]), row, separator);
    case WD_SARRAYCONST: {
      const char* s = static_cast<const S_VASTAY*>(t->tb[k])->pt[row];
      return csvText(s ? s : "", separator);
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[k]);
      KivString text = pitemToString(p->itemKind, p->pt ? p->pt[row] : nullptr, 0);
      KivString cell = text.escapedForCsv(separator);
      return std::string(cell.c_str(), static_cast<size_t>(cell.length()));
    }
    default: return "";
  }
}

void csvHeader(const S_VATB* t, char separator, unsigned long long options) {
  std::string line;
  if (options & KF_number) line = separator == ',' ? "\"i\"," : std::string("i") + separator;
  for (int k = 0; k < t->nCol; k++) {
    if (k) line += separator;
    const char* name = afterDot(static_cast<const S_VAANY*>(t->tb[k])->name);
    line += separator == ',' ? "\"" + std::string(name) + "\"" : std::string(name);
  }
  wrou("%s\n", line.c_str());
}

void csvRow(const S_VATB* t, int row, char separator) {
  std::string line;
  for (int k = 0; k < t->nCol; k++) {
    if (k) line += separator;
    line += csvCell(t, k, row, separator);
  }
  wrou("%s\n", line.c_str());
}

void setOut(int value) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = value;
}

// The rows of selection bit; their count.
int tableRows(const S_VATB* t, unsigned int bit, char separator, unsigned long long options) {
  int written = 0;
  for (int row = 0; row < t->nRow && !stopped(); row++) {
    if (!(static_cast<unsigned int>(t->ms[row]) & bit)) continue;
    if (separator) csvRow(t, row, separator);
    else textRow(t, row, options);
    written++;
  }
  return written;
}

// ---- strings in pages ------------------------------------------------------

void stringPiece(const char* from, size_t n) {
  std::string piece(from, n);
  if (settingOn("l_showSpecialChar")) wrou("\"%s\"\n", shSpecCh(piece.c_str()));
  else wrou("%s\n", piece.c_str());
}

}  // namespace showtext

using namespace showtext;

int shIarray(const S_VAIIAY* a, unsigned long long number) {
  if (!a || hidden(a)) return 1;
  wrou("#>I %s\n", nameOf(a, ""));
  if (a->size == -1) return databaseIntegers(a, number);
  for (int i = 0; i < a->size && !stopped(); i++) {
    if (number & KF_number) wrou("  %d  %d\n", i + 1, a->pt[i]);
    else wrou("  %d\n", a->pt[i]);
  }
  return 1;
}

int shRarray(const S_VADBAY* a, unsigned long long number) {
  if (!a || hidden(a)) return 1;
  wrou("#>R %s\n", nameOf(a, ""));
  if (a->size == -1) {
    wrou("Hmm.. virtual rarray\n");
    return 1;
  }
  for (int i = 0; i < a->size && !stopped(); i++) {
    if (number & KF_number) wrou("  %d  %s\n", i + 1, gText(0, a->pt[i]).c_str());
    else wrou("  %s\n", gText(dspecOf(a, i), a->pt[i]).c_str());
  }
  return 1;
}

int shSarray(const S_VASTAY* a, unsigned long long options) {
  if (!a || hidden(a) || (!a->pt && a->size != 0)) return 0;
  wrou("#>S %s\n", nameOf(a, "string_array"));
  if (a->size == -1) return databaseTexts(a);
  bool quoted = (options & KF_full) || settingOn("l_showSpecialChar");
  bool numbered = options & KF_number;
  for (int i = 0; i < a->size && !stopped(); i++) {
    const char* s = a->pt[i] ? a->pt[i] : "";
    if (quoted) s = shSpecCh(s);
    if (numbered) wrou(quoted ? "%d  \"%s\"\n" : "%d  %s\n", i + 1, s);
    else wrou(quoted ? "\"%s\"\n" : "%s\n", s);
  }
  return 1;
}

int shMatrix(const S_VAMT* m, unsigned long long number) {
  if (!m || hidden(m)) return 1;
  wrou("#>M %s", nameOf(m, ""));
  for (int r = 0; r < m->rows && !stopped(); r++) {
    if (number & KF_number) wrou("\n  %d ", r + 1);
    else wrou("\n");
    for (int c = 0; c < m->cols; c++) wrou("%s ", realText(m->mt[r][c]).c_str());
  }
  wrou("\n");
  return 1;
}

int shMacro(int index, unsigned long long) {
  if (!sh->macros || index < 0 || index >= sh->nMacros) return 1;
  for (const S_HISTORY* h = sh->macros[index].definition; h; h = h->next) {
    const char* line = h->text ? h->text : "";
    wrou("%s\n", line);
    if (std::strstr(line, "endmacro") || std::strstr(line, "endfunction")) break;
  }
  return 1;
}

int shTable(const S_VATB* t, int rowBit, char separator, unsigned long long options) {
  if (!t || hidden(t)) return 1;
  // molecule writes the rows as SD records (the word header puts the
  // headers into the first); the reaction export belongs to a writer not
  // built here; an index table lists its database entries, the word
  // database asks for the record form.
  bool headerGiven = wordGiven(cm_header);
  if (options & KF_molecule) return shTableMol(t, rowBit, headerGiven ? options | KF_header : options);
  if (options & KF_reaction) return shTableReaction(t, rowBit, options);
  if (hasIndexEntries(t)) return getIndexEntries(t, rowBit);
  if (wordGiven(cm_database)) return shTableDatabase(t, rowBit);
  if (settingOn("l_bug")) wrou(" debug> classMask[W_HEADER=%d]=%d\n", cm_header, headerGiven ? 1 : 0);
  separator = tableSeparator(separator);
  if (!separator && !(options & KF_simple))
    for (int k = t->nCol; k < t->nCol + t->nHeader; k++) shAll(t->tb[k], t->tbty[k] + 1, 0);
  if (!t->ms && settingOn("l_bug")) wrou("#debug: ptb->ms=NULL!\n");
  setOut(0);
  if (t->nCol == 0) return 1;
  if (separator) {
    if (headerGiven) csvHeader(t, separator, options);
  } else if (!headerGiven && !textHeader(t, options)) {
    return 0;
  }
  if (!t->ms) return 1;
  unsigned int bit = 1u << (rowBit & 31);
  setOut(tableRows(t, bit, separator, options));
  for (int row = 0; row < t->nRow; row++)
    if (!(static_cast<unsigned int>(t->ms[row]) & bit)) t->ms[row] |= 1;
  return 1;
}

int shStringPages(const char* text) {
  if (!text) text = "";
  fnwwsz();
  int width = sh->termColumns > 0 ? sh->termColumns : 80;
  int height = sh->termLines > 1 ? sh->termLines : 24;
  const char* start = text;
  do {
    int column = 0, lines = 1;
    const char* p = start;
    for (; *p; p++) {
      if (*p == '\t') column = (column / 8 + 1) * 8;
      else if (*p == '\n') lines++, column = 0;
      else if (++column >= width) lines++, column = 0;
      if (lines >= height) break;
    }
    if (p == start && *p && *p != '\n') p++;  // a page holds at least one character
    stringPiece(start, static_cast<size_t>(p - start));
    if (!*p) break;
    start = *p == '\n' ? p + 1 : p;
  } while (*start && !stopped());
  return 1;
}

int shAll(const void* record, int type, int bare) {
  if (!record) return 0;
  const char* name = static_cast<const S_VAANY*>(record)->name;
  switch (type | 1) {
    case WD_INTEGER:
      header("i", name, bare);
      return wrou(" %lld\n", static_cast<const S_VAII*>(record)->value), 1;
    case WD_REAL:
      header("r", name, bare);
      return wrou("  %s\n", realText(static_cast<const S_VADB*>(record)->value).c_str()), 1;
    case WD_STRING: {
      const char* s = static_cast<const S_VAST*>(record)->vu;
      header("s", name, bare);
      if (settingOn("l_showSpecialChar")) wrou("\"%s\"\n", shSpecCh(s ? s : ""));
      else wrou("%s\n", s ? s : "");
      return 1;
    }
    case WD_LOGICAL:
      header("l", name, bare);
      return wrou("  %s\n", static_cast<const S_VALO*>(record)->value ? "yes" : "no"), 1;
    case WD_IARRAY: return shIarray(static_cast<const S_VAIIAY*>(record), 0);
    case WD_RARRAY: return shRarray(static_cast<const S_VADBAY*>(record), 0);
    case WD_SARRAY: return shSarray(static_cast<const S_VASTAY*>(record), 0);
    case WD_MATRIX: return shMatrix(static_cast<const S_VAMT*>(record), 0);
    case WD_SEQUENCE:
      header("seq", name, bare);
      return shSequence(static_cast<const S_VASE*>(record));
    case WD_ALIGNMENT: return shAlignment(static_cast<const S_VAAL*>(record), 0);
    case WD_PROFILE: return shProfile(static_cast<const S_VAPF*>(record));
    case WD_TABLE: return shTable(static_cast<const S_VATB*>(record), 0, 0, 0);
    case WD_PREFERENCE: {
      const S_VAPREF* p = static_cast<const S_VAPREF*>(record);
      const char* current = p->current >= 0 && p->current < p->nItems && p->items[p->current]
                                ? p->items[p->current]
                                : "";
      header("pre", name, bare);
      return wrou("\"%s\"\n", current), 1;
    }
    case WD_PARRAY: return shParray(static_cast<const S_VAPTAY*>(record), 0);
    case WD_MAP: return shMap(static_cast<const S_VAMP*>(record), nullptr);
    case WD_GROB:
      // The name line in both modes, then the object as OBJ text.
      wrou("#>g %s\n", name);
      return wrGrob(const_cast<S_VAGROB*>(static_cast<const S_VAGROB*>(record)));
    default:
      if (type == WD_MACRO) {
        wrou("#>mac %s\n", name);
        return shMacro(static_cast<int>(static_cast<const S_MACRO*>(record) - sh->macros), 0);
      }
      return wrer("[2719] can not show object %s", ic2name(type));
  }
}
