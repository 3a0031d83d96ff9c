// The HTML table page. Every text that comes from a table (cells, names,
// header values) is escaped, identifiers placed into an address are
// percent-encoded, and link patterns from the link table are filled in as
// text, never used as a printf format: a table from a downloaded project
// cannot put markup into the page or read the writer's stack.
#include "engine/io/write/showhtml.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chem/shell/chemtables.h"  // rdGetTable
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // unlinkWord
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/wildcard.h"

namespace showhtml {

std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Every byte but the unreserved ones of an address as %XX.
std::string percentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The one place of a link pattern that takes the identifier.
struct Slot {
  size_t at = 0, length = 0;
  int width = 0;  // N of "%Ns", 0 for "%s"
};

// The slots ("%s", "%Ns") of a link pattern; *other is set when it holds
// a "%" that is neither "%%" nor a slot.
int linkSlots(const std::string& p, Slot* first, bool* other) {
  int n = 0;
  *other = false;
  for (size_t i = 0; i < p.size(); i++) {
    if (p[i] != '%') continue;
    if (i + 1 < p.size() && p[i + 1] == '%') {
      i++;
      continue;
    }
    size_t j = i + 1;
    long width = 0;
    while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j])) && width < 100000)
      width = width * 10 + (p[j++] - '0');
    bool digits = j > i + 1;
    if (j < p.size() && p[j] == 's' && (!digits || width > 0)) {
      if (n++ == 0 && first) *first = {i, j + 1 - i, static_cast<int>(width)};
      i = j;
    } else {
      *other = true;
    }
  }
  return n;
}

// The "%s" of a scan pattern, "%%" being a percent sign.
int scanSlots(const std::string& p) {
  int n = 0;
  for (size_t i = 0; i + 1 < p.size(); i++) {
    if (p[i] != '%') continue;
    if (p[i + 1] == 's') n++;
    i++;
  }
  return n;
}

// The identifier that scan picks out of text, read as the scanf family
// reads one "%s": literals must match, a blank matches any run of white
// space, the identifier is the run of non-blank characters at the "%s"
// (never longer than the text itself). False when there is none.
bool scanIdentifier(const std::string& text, const std::string& scan, std::string* id) {
  size_t j = 0;
  auto skipSpace = [&] {
    while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) j++;
  };
  for (size_t i = 0; i < scan.size(); i++) {
    char c = scan[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      skipSpace();
      continue;
    }
    if (c == '%' && i + 1 < scan.size() && scan[i + 1] == 's') {
      skipSpace();
      size_t from = j;
      while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) j++;
      if (j == from) return false;
      *id = text.substr(from, j - from);
      return true;
    }
    if (c == '%') {
      if (i + 1 >= scan.size() || scan[i + 1] != '%') return false;
      i++;
      skipSpace();
    }
    if (j >= text.size() || text[j] != c) return false;
    j++;
  }
  return false;
}

std::string plainCell(const std::string& text) {
  std::string out = "<td>";
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    out += escaped(text.substr(from, at - from)) + "<br>\n";
  return out + escaped(text.substr(from)) + "\n";
}

std::string stringCell(const std::string& text, const char* scan, const char* link, bool* badFormat) {
  *badFormat = false;
  if (!scan || !link) return plainCell(text);
  if (text.empty()) return "<td>\n";
  std::string id;
  if (!scanIdentifier(text, scan, &id)) return plainCell(text);
  std::string pattern = link;
  Slot slot;
  bool other = false;
  if (linkSlots(pattern, &slot, &other) != 1 || other) {
    *badFormat = true;
    return plainCell(text);
  }
  if (slot.width > 0 && id.size() > static_cast<size_t>(slot.width)) id.resize(static_cast<size_t>(slot.width));
  // The address: the pattern's "%%" as "%", the slot as the encoded id.
  std::string address;
  for (size_t i = 0; i < pattern.size(); i++) {
    if (i == slot.at) {
      address += percentEncoded(id);
      i += slot.length - 1;
    } else {
      address += pattern[i];
      if (pattern[i] == '%') i++;  // the second of "%%"
    }
  }
  std::string head = "<td><a href=\"" + escaped(address) + "\">";
  size_t scanLength = std::strlen(scan);
  size_t linked = slot.width + (scanLength > 2 ? scanLength - 2 : 0);
  if (slot.width > 0 && text.size() > linked)
    return head + escaped(text.substr(0, linked)) + "</a>" + escaped(text.substr(linked)) + "\n";
  return head + escaped(text) + "</a>\n";
}

// ---- the page ---------------------------------------------------------------

const unsigned int kHidden = 0x40000;
const int kAuto = -2, kNone = -1;

bool stopped() { return sh->pagerStop != 0; }

void setOut(int value) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = value;
}

// The string column of t named name, or null.
S_VASTAY* stringColumn(const S_VATB* t, const char* name) {
  for (int k = 0; k < t->nCol; k++)
    if ((t->tbty[k] | 1) == WD_SARRAY && std::strcmp(static_cast<const S_VAANY*>(t->tb[k])->name, name) == 0)
      return static_cast<S_VASTAY*>(t->tb[k]);
  return nullptr;
}

const char* element(const S_VASTAY* a, int i) {
  return a && i >= 0 && i < a->size && a->pt && a->pt[i] ? a->pt[i] : "";
}

// The link table's columns and the automatic table's.
struct Links {
  S_VATB* table = nullptr;
  S_VASTAY *db = nullptr, *dr = nullptr, *link = nullptr;
  S_VASTAY *autoDb = nullptr, *autoDr = nullptr;
  int typeIndex(const char* name) const {
    for (int i = 0; db && i < db->size; i++)
      if (std::strcmp(element(db, i), name) == 0) return i;
    return -1;
  }
};

int corrupt(const char* number, const char* elementName, const char* table) {
  return wrer("[%s] table element %s was not found. Table %s is corrupt", number, elementName, table);
}

// 1 with links filled, 0 after the report, -1 for a hidden link table.
int linkTables(Links* l) {
  l->table = rdGetTable(settingText("s_vekhome"), "WEBLINK.tab", false, nullptr, SYSTABLE_READ, nullptr);
  if (!l->table) return 0;
  if (l->table->flags & kHidden) return -1;
  if (!(l->db = stringColumn(l->table, "WEBLINK.DB"))) return corrupt("2722", "WEBLINK.DB", "WEBLINK");
  if (!(l->dr = stringColumn(l->table, "WEBLINK.DR"))) return corrupt("2723", "WEBLINK.DR", "WEBLINK");
  if (!(l->link = stringColumn(l->table, "WEBLINK.LINK"))) return corrupt("2724", "WEBLINK.LINK", "WEBLINK");
  int type = 0;
  S_VATB* a = static_cast<S_VATB*>(fnimnaValue("WEBAUTOLINK", &type));
  if (type != WD_TABLE || !a)
    return wrer("[2725] table %s was not found. Hint: read table \"%s\"", "WEBAUTOLINK", "WEBAUTOLINK");
  if (!(l->autoDb = stringColumn(a, "WEBAUTOLINK.DB")))
    return wrer("[2726] \a Error> table element %s was not found. Table %s is corrupt", "WEBAUTOLINK.DB", "WEBAUTOLINK");
  if (!(l->autoDr = stringColumn(a, "WEBAUTOLINK.DR")))
    return wrer("[2727] \a Error> table element %s was not found. Table %s is corrupt", "WEBAUTOLINK.DR", "WEBAUTOLINK");
  return 1;
}

int columnOf(const S_VATB* t, const void* record) {
  for (int k = 0; k < t->nCol; k++)
    if (t->tb[k] == record) return k;
  return -1;
}

bool isString(const S_CMWD* w) { return w && (w->type | 1) == WD_STRING && w->value; }
bool isStringArray(const S_CMWD* w) { return w && (w->type | 1) == WD_SARRAY && w->value; }

// The "Dopt=" display option of a link pattern set to the first letter of
// webEntrezOption's current value, in the stored pattern.
void displayOption(char* pattern) {
  char* at = pattern ? std::strstr(pattern, "Dopt=") : nullptr;
  if (!at || !at[5]) return;
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("webEntrezOption", &type));
  if (type != WD_PREFERENCE || !p || p->current < 0 || p->current >= p->nItems || !p->items[p->current]) return;
  char c = p->items[p->current][0];
  if (c && c != '%') at[5] = c;
}

// One type of a link pair for column k; 0 after the report.
int linkType(const Links& l, const char* type, int* mode) {
  if (strcasecmp(type, "AUTO") == 0) return 1;
  int k = l.typeIndex(type);
  if (k < 0) {
    std::string allowed;
    for (int i = 0; i < l.db->size; i++) allowed += std::string(i ? ", " : "") + "\"" + element(l.db, i) + "\"";
    return wrer("unrecognized s_DBtype. Your WEBLINK table allows %s and \"AUTO\".", allowed.c_str());
  }
  if (scanSlots(element(l.dr, k)) != 1) return wrer("[2729] weblink name patterns MUST contain exactly 1 %%s pattern");
  bool other = false;
  if (linkSlots(element(l.link, k), nullptr, &other) != 1)
    return wrer("[2730] weblink link patterns MUST contain exactly 1 %%s or %%Ns pattern");
  if (l.link->pt && l.link->pt[k]) displayOption(l.link->pt[k]);
  *mode = k;
  return 1;
}

// The pairs after the word link; removes link and all after it. 0 after
// the report.
int linkOption(const S_VATB* t, const Links& l, std::vector<int>* modes) {
  S_CMWD* w = fncmar(WD_COMMAND, cm_link);
  if (!w) return 1;
  S_CMWD* p = w->next;
  int r = 1;
  while (p) {
    int k = isStringArray(p) ? columnOf(t, p->value) : -1;
    if (k < 0) {
      r = wrer("[2728] Use: ... link T.Sar1 \"DBtype\" .. T.SarN \"DBtypeN\"");
      break;
    }
    (*modes)[static_cast<size_t>(k)] = kAuto;
    S_CMWD* q = p->next;
    if (isString(q)) {
      const S_VAST* s = static_cast<const S_VAST*>(q->value);
      if (!(r = linkType(l, s->vu ? s->vu : "", &(*modes)[static_cast<size_t>(k)]))) break;
      p = q->next;
    } else if (!q || isStringArray(q)) {
      p = q;
    } else {
      r = wrer("[2731] Use: option link with pairs of T.Sx and s_DBtype");
      break;
    }
  }
  while (w->next) unlinkWord(w->next);
  unlinkWord(w);
  return r;
}

std::string realText(double v) {
  if (std::isnan(v)) return "ND";
  if (std::isinf(v)) return v > 0 ? "+INF" : "-INF";
  char b[400];
  return dtoa(b, sizeof b - 1, v);
}

// A header value of the shown table in the bare text form (the name after
// its dot, then the value), escaped.
std::string headerValue(const void* record, int type) {
  const char* name = static_cast<const S_VAANY*>(record)->name;
  const char* dot = std::strchr(name, '.');
  std::string text = std::string(dot ? dot + 1 : name) + "\n";
  switch (type | 1) {
    case WD_INTEGER: text += " " + std::to_string(static_cast<const S_VAII*>(record)->value) + "\n"; break;
    case WD_REAL: text += "  " + realText(static_cast<const S_VADB*>(record)->value) + "\n"; break;
    case WD_STRING: {
      const char* s = static_cast<const S_VAST*>(record)->vu;
      text += std::string(s ? s : "") + "\n";
      break;
    }
    case WD_LOGICAL: text += std::string("  ") + (static_cast<const S_VALO*>(record)->value ? "yes" : "no") + "\n"; break;
    default: break;  // other kinds show their name only
  }
  return escaped(text);
}

// The database type of an automatic cell: the first WEBAUTOLINK row whose
// type is known and whose pattern matches; -1 for none.
int autoType(const Links& l, const std::vector<int>& autoMap, const char* text) {
  for (size_t i = 0; i < autoMap.size(); i++)
    if (autoMap[i] >= 0 && pn_new_match(element(l.autoDr, static_cast<int>(i)), text)) return autoMap[i];
  return -1;
}

// One cell; false when the page ends.
bool cell(const S_VATB* t, int k, int row, int mode, const Links& l, const std::vector<int>& autoMap) {
  switch (t->tbty[k] | 1) {
    case WD_RARRAY: wrou("<td>%s\n", realText(static_cast<const S_VADBAY*>(t->tb[k])->pt[row]).c_str()); return true;
    case WD_IARRAY: wrou("<td>%d\n", static_cast<const S_VAIIAY*>(t->tb[k])->pt[row]); return true;
    case WD_SARRAY: {
      const char* s = element(static_cast<const S_VASTAY*>(t->tb[k]), row);
      int type = mode == kAuto ? autoType(l, autoMap, s) : mode;
      bool bad = false;
      std::string out = type >= 0 ? stringCell(s, element(l.dr, type), element(l.link, type), &bad)
                                  : stringCell(s, nullptr, nullptr, &bad);
      if (bad) wrer("[2733] bad format in %s", element(l.link, type));
      wrou("%s", out.c_str());
      return true;
    }
    case WD_PARRAY: wrer("Can't show this parray yet"); return false;
    default: return true;
  }
}

int columnSize(const S_VATB* t, int k) { return static_cast<const S_VAAY*>(t->tb[k])->size; }

// The header row; false after [2732].
bool headerRow(const S_VATB* t, const Links& l) {
  wrou("<table border=1 width=100%%><tr bgcolor=#80C080>\n");
  for (int k = 0; k < t->nCol; k++) {
    const char* dot = std::strchr(static_cast<const S_VAANY*>(t->tb[k])->name, '.');
    if (!dot) {
      wrer("[2732] absurd in shHtml");
      return false;
    }
    std::string name = escaped(dot + 1), href;
    std::string wanted = std::string("WEBLINK.") + (dot + 1);
    for (int h = l.table->nCol; h < l.table->nCol + l.table->nHeader; h++) {
      const S_VAST* v = static_cast<const S_VAST*>(l.table->tb[h]);
      if ((l.table->tbty[h] | 1) == WD_STRING && wanted == v->name) href = v->vu ? v->vu : "";
    }
    if (!href.empty()) wrou("<td><a href=\"%s\">%s</a>\n", escaped(href).c_str(), name.c_str());
    else wrou("<td>%s\n", name.c_str());
  }
  return true;
}

int page() {
  int split = geopii1(cm_split, 20);
  Links l;
  int got = linkTables(&l);
  if (got <= 0) return got < 0 ? 1 : 0;
  S_VATB* t = gecmtb(nullptr);
  if (!t || (t->flags & kHidden)) return 1;
  gecmop(cm_table);
  if (!t->ms && settingOn("l_bug")) wrou("#debug: ptb->ms=NULL!\n");
  bool none = gecmop(cm_none);
  std::vector<int> modes(static_cast<size_t>(t->nCol), kNone);
  if (!linkOption(t, l, &modes)) return 0;
  std::vector<int> autoMap(static_cast<size_t>(l.autoDb->size > 0 ? l.autoDb->size : 0), -1);
  for (size_t i = 0; i < autoMap.size(); i++) autoMap[i] = l.typeIndex(element(l.autoDb, static_cast<int>(i)));
  setOut(0);
  if (!none) {
    std::string name = escaped(t->name);
    wrou("<HTML><HEAD><TITLE>Table %s</TITLE></HEAD>\n<center>Table %s</center><p>\n", name.c_str(), name.c_str());
  }
  if (t->nHeader > 0) {
    wrou("<table border=1 width=100%% bgcolor=#C08080>\n");
    for (int k = t->nCol; k < t->nCol + t->nHeader; k++)
      wrou("<tr><td>\n%s</td></tr>\n", headerValue(t->tb[k], t->tbty[k]).c_str());
    wrou("</table>\n");
  }
  int cells = 0;
  if (t->nCol > 0) {
    if (!headerRow(t, l)) return 0;
    for (int row = 0; t->ms && row < t->nRow && !stopped(); row++) {
      if (!(t->ms[row] & 1)) continue;
      if (row != 0 && split != 0 && row % split == 0) wrou("</table><table border=1 width=100%%>\n");
      else wrou("</tr><tr bgcolor=#%s>\n", row % 2 == 0 ? "FFFFFF" : "E0E0E0");
      for (int k = 0; k < t->nCol; k++) {
        if (row >= columnSize(t, k)) continue;
        if (!cell(t, k, row, modes[static_cast<size_t>(k)], l, autoMap)) return 0;
        cells++;
      }
    }
    wrou("</tr></table>\n");
  }
  if (!none) wrou("<hr>\n<small><i>Table page written by the show html command.</i></small>\n</HTML>\n");
  setOut(cells);
  return 1;
}

}  // namespace showhtml

int shHtml() { return showhtml::page(); }
