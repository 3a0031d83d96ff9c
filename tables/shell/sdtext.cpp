// Tables written as SD records: per row the molfile block of its chemical,
// one data item per ordinary column, the table's headers in the first
// record and the "$$$$" line. The columns and settings of a table are
// looked at once per output, then every row is one pass over its cells.
#include "tables/shell/sdtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/molwriter.h"
#include "engine/io/write/showtext.h"    // shAll
#include "engine/shell/interp/environ.h"  // setNewlineStyleFromPref, setLocaleFromPreference
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"  // PT_MOL

namespace sdtext {

enum : unsigned { NAME_COLUMN = 0x400000, TABLE_HIDDEN = 0x40000 };

const char kHeaderItem[] = "> <" SD_TABLE_HEADER_ITEM ">";

// A column written as data items: its tag name, kind and real format.
struct ItemColumn {
  const void* array;
  int type;
  std::string tag;
  const char* format;
};

// Whether the text at p would read as a record end or a tag line when it
// starts a line of an SD record.
bool forges(const char* p) { return *p == '>' || std::strncmp(p, "$$$$", 4) == 0; }

// The tag name of a column: its name after the table's, without the
// characters that would end the tag or its line.
std::string tagName(const char* fullName) {
  const char* dot = std::strchr(fullName, '.');
  std::string tag;
  for (const char* p = dot ? dot + 1 : fullName; *p; p++)
    if (*p != '<' && *p != '>' && *p != '\r' && *p != '\n') tag += *p;
  return tag;
}

// The shell text of the table's headers, as shAll prints them.
std::string headerText(const S_VATB* t) {
  int pageRequest = sh->pageRequest;
  wrou("INIT_WROU");  // what the pager holds belongs to the real output
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) return sh->pageRequest = pageRequest, std::string();
  FILE* saved = sh->fpou;
  sh->fpou = f;
  for (int k = t->nCol; k < t->nCol + t->nHeader; k++) shAll(t->tb[k], t->tbty[k] + 1, 0);
  std::fflush(f);
  sh->fpou = saved;
  sh->pageRequest = pageRequest;
  std::fclose(f);
  std::string text = buffer ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return text;
}

class Writer {
public:
  Writer(const S_VATB* t, unsigned long long flags) : t_(t), flags_(flags), nl_(ChemicalData::newline) {
    molFlags_ = MOL_HEADER | (settingOn("TOOLS.sdfStereoParityOutput") ? MOL_PARITIES : 0u) |
                ((flags & SDOUT_COMPRESS) ? MOL_SHORT_LINES : 0u);
    bool nameAsItem = settingOn("TOOLS.sdfMolecularNameAsFieldOutput");
    // Only a locale other than C is set and reset around each row's items.
    localized_ = setLocaleFromPreference() != 0;
    if (localized_) restoreLocale();
    int chemical = -1, name = -1;
    for (int c = 0; c < t->nCol; c++) {
      const S_VAANY* a = static_cast<const S_VAANY*>(t->tb[c]);
      if (!a) continue;
      int type = t->tbty[c] + 1;
      if (chemical < 0 && type == WD_PARRAY && static_cast<const S_VAPTAY*>(a)->itemKind == PT_MOL) chemical = c;
      if (name < 0 && !nameAsItem && type == WD_SARRAY && (a->flags & NAME_COLUMN)) name = c;
    }
    chemicals_ = chemical >= 0 ? static_cast<const S_VAPTAY*>(t->tb[chemical]) : nullptr;
    for (int c = 0; !(flags & SDOUT_NONE) && c < t->nCol; c++) {
      const S_VAANY* a = static_cast<const S_VAANY*>(t->tb[c]);
      int type = t->tbty[c] + 1;
      if (!a || c == chemical || c == name) continue;
      if (type != WD_IARRAY && type != WD_RARRAY && type != WD_SARRAY) continue;
      const char* format = "";
      if (type == WD_RARRAY) {
        const ArrayExtra* x = static_cast<const ArrayExtra*>(static_cast<const S_VADBAY*>(a)->extra);
        if (x && x->format.c_str()) format = x->format.c_str();
      }
      columns_.push_back(ItemColumn{a, type, tagName(a->name), format});
    }
  }

  KivString record(int row) {
    KivString out;
    molfile(out, row);
    if (!(flags_ & SDOUT_NONE)) {
      if (localized_) setLocaleFromPreference();
      for (const ItemColumn& c : columns_) item(out, c, row);
      if (localized_) restoreLocale();
    }
    if (row == 0 && t_->nHeader > 0 && (flags_ & SDOUT_HEADER)) {
      out += kHeaderItem;
      out += nl_;
      guarded(out, headerText(t_).c_str());
      out += nl_;
    }
    out += "$$$$";
    out += nl_;
    return out;
  }

  // One warning for every output that moved a value line.
  void warn() const {
    if (guardedLines_ > 0 && settingOn("l_warn"))
      wrwarn(" Warning> %d value line%s that would read as a record end or a tag line got a leading blank\n",
             guardedLines_, guardedLines_ == 1 ? "" : "s");
  }

private:
  void molfile(KivString& out, int row) {
    ChemicalData* d = nullptr;
    if (chemicals_ && chemicals_->pt && row < chemicals_->size) d = static_cast<ChemicalData*>(chemicals_->pt[row]);
    KivString block = chemAsString(d, molFlags_, nullptr);
    // A chemical too big for the counts line still gets a record the
    // readers can skip.
    if (block.isNull()) block = chemAsString(nullptr, molFlags_, nullptr);
    out += block;
  }

  void tag(KivString& out, const ItemColumn& c) {
    out += "> <";
    out += c.tag.c_str();
    out += ">";
    out += nl_;
  }

  void item(KivString& out, const ItemColumn& c, int row) {
    switch (c.type) {
      case WD_IARRAY: {
        const S_VAIIAY* a = static_cast<const S_VAIIAY*>(c.array);
        if (row >= a->size) return;
        out.appendf(48, "> <%s>%s%d%s%s", c.tag.c_str(), nl_, a->pt[row], nl_, nl_);
        return;
      }
      case WD_RARRAY: {
        const S_VADBAY* a = static_cast<const S_VADBAY*>(c.array);
        if (row >= a->size) return;
        int q = a->spec ? a->spec[row] : static_cast<int>(DB_PLAIN);
        if (q == DB_ND) return;
        double x = a->pt[row];
        if (q == DB_PLAIN)
          out.appendf(48, "> <%s>%s%s%s%s", c.tag.c_str(), nl_, ftoa(x, c.format).c_str(), nl_, nl_);
        else
          out.appendf(48, "> <%s>%s%c%g%s%s", c.tag.c_str(), nl_, q == DB_BELOW ? '<' : '>', x, nl_, nl_);
        return;
      }
      default: {
        const S_VASTAY* a = static_cast<const S_VASTAY*>(c.array);
        const char* text = a->pt && row < a->size && a->pt[row] ? a->pt[row] : "";
        if (!*text && !(flags_ & SDOUT_FULL)) return;
        tag(out, c);
        guarded(out, text);
        out += nl_;
        out += nl_;
      }
    }
  }

  // text with its line breaks ("\n", "\r\n") made the newline text; a line
  // (also after a lone "\r", a break to the readers) that would read as a
  // record end or a tag gets one leading blank.
  void guarded(KivString& out, const char* text) {
    const char* p = text;
    bool lineStart = true;
    while (*p) {
      if (lineStart && forges(p)) {
        out.append(' ');
        guardedLines_++;
      }
      size_t n = std::strcspn(p, "\r\n");
      if (n) out += KivString(p, static_cast<int>(n));
      p += n;
      lineStart = true;
      if (p[0] == '\r' && p[1] == '\n') {
        out += nl_;
        p += 2;
      } else if (*p == '\n') {
        out += nl_;
        p++;
      } else if (*p == '\r') {
        out.append('\r');
        p++;
      }
    }
  }

  const S_VATB* t_;
  unsigned long long flags_;
  const char* nl_;
  unsigned molFlags_ = 0;
  bool localized_ = false;
  const S_VAPTAY* chemicals_ = nullptr;
  std::vector<ItemColumn> columns_;
  int guardedLines_ = 0;
};

}  // namespace sdtext

KivString shTableMolEntry(const S_VATB* table, int row, unsigned long long flags) {
  if (!table || row < 0 || row >= table->nRow) return KivString();
  sdtext::Writer w(table, flags);
  KivString text = w.record(row);
  w.warn();
  return text;
}

int shTableMol(const S_VATB* table, int rowBit, unsigned long long flags) {
  setNewlineStyleFromPref();
  if (!table || (table->flags & sdtext::TABLE_HIDDEN) || !table->ms) return 1;
  sdtext::Writer w(table, flags);
  unsigned int bit = 1u << (rowBit & 31);
  for (int row = 0; row < table->nRow; row++) {
    if (sh->interruptRequest || sh->pagerStop) break;
    if (!(static_cast<unsigned int>(table->ms[row]) & bit)) continue;
    wrou("%s", w.record(row).c_str());
  }
  w.warn();
  return 1;
}

KivString formatForSDF(const KivString& text) {
  KivString out;
  const char* s = text.c_str();
  if (!s) return out;
  for (const char* p = s; *p; p++)
    if (*p != '\n' || (p[1] && p[1] != '\n')) out.append(*p);
  return out;
}
