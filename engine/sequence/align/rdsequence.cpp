// The dispatcher of read sequence and read alignment: the file name (or a
// web entry through the WEBLINK table), the group choice, the format by
// option word, extension or a look at the text (cksefm), one reader, then
// the optional sequence group, autoLink, i_out and the summary line.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdtext.h"
#include "chem/shell/chemtables.h"  // rdGetTable
#include "engine/objects/commands/autolink.h"
#include "engine/sequence/align/rdswiss.h"
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/sequence/align/seqstore.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace rdsequence {

// File kinds of the read command and their default extensions.
const int kSequenceKind = 24;
const char kSequenceExt[] = ".seq";
const char kAlignmentExt[] = ".ali";

// The first occurrence of the zero-ended word in the n bytes from p (the
// buffer's lines end in zero bytes, so a plain string search stops early).
const char* findIn(const char* p, const char* end, const char* word) {
  size_t m = std::strlen(word);
  for (; p && end - p >= static_cast<long>(m); p++) {
    p = static_cast<const char*>(std::memchr(p, word[0], static_cast<size_t>(end - p)));
    if (!p || end - p < static_cast<long>(m)) return nullptr;
    if (std::memcmp(p, word, m) == 0) return p;
  }
  return nullptr;
}

// The start of the first line beginning with '>', or null.
const char* firstHeader(const char* text, const char* end) {
  for (const char* line = text; line < end;) {
    if (*line == '>') return line;
    // The line ends at its zero byte or at an earlier newline; the newline
    // is looked for only up to that zero byte, so each byte is read once.
    const char* stop = static_cast<const char*>(std::memchr(line, 0, static_cast<size_t>(end - line)));
    const char* reach = stop ? stop : end;
    const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(reach - line)));
    if (nl) stop = nl;
    if (!stop) return nullptr;
    line = stop + 1;
  }
  return nullptr;
}

// With l_bug: the buffer's first line, at most 200 characters of it.
void showFirstLine(const char* text, long n) {
  long k = 0;
  while (k < n && k < 200 && text[k] && text[k] != '\n') k++;
  wrou("%.*s\n", static_cast<int>(k), text);
}

// The file the command names: the web entry of the SWISS-PROT link or the
// next string word ("aln" without one). False when there is none or the
// address is refused; *name holds it.
bool fileName(bool web, std::string* name) {
  if (!web) {
    *name = gecmst("aln");
    return true;
  }
  // The link table is the engine's own data, read for page input too.
  S_VATB* table = rdGetTable(settingText("s_vekhome"), "WEBLINK.tab", false, nullptr, SYSTABLE_READ, nullptr);
  if (!table) return false;
  const char* format = name2ValueInTab("SP", table, 0, 2);
  const char* id = gecmst(nullptr);
  if (!format || !id) return false;
  return swissWebAddress(format, id, name) && pageMayFetch(name->c_str());
}

// The command's field list for the SWISS-PROT reader: its field= array,
// else the system array swissFields.
const S_VASTAY* fieldList() {
  const S_CMWD* w = geopar(cm_field, WD_SARRAYCONST);
  if (!w) w = geopar(cm_field, WD_SARRAY);
  if (w && w->value) return static_cast<const S_VASTAY*>(w->value);
  return static_cast<const S_VASTAY*>(settingRecord("swissFields", WD_SARRAY));
}

// What the option words say before the file is opened.
struct S_RDSEOPT {
  bool alignment = false, group = false, autoGiven = false;
  unsigned long long flags = 0;
  bool msf = false, gcg = false, pir = false, fasta = false, swiss = false;
};

// Opens the named file with the default extension and label; the buffer
// or null after the opener's message.
bool openAs(const std::string& name, const char* ext, const char* label) {
  return vkuopen(0, name.c_str(), settingText("s_vekhome"), ext, nullptr, label) != nullptr;
}

// Reads the loaded text in the sniffed format; -1 when it is SWISS-PROT
// in an alignment read (no reader and no message of its own).
int readSniffed(int format, const S_RDSEOPT& o, const S_VASTAY* fields) {
  switch (format) {
    case SF_FASTA: return rd_pirfasta(false, o.alignment, o.group, groupName, &cual, o.flags);
    case SF_PIR: return rd_pirfasta(true, o.alignment, o.group, groupName, &cual, o.flags);
    case SF_MSF: return rd_msf(o.group, o.alignment, groupName);
    case SF_GCG: return rd_gcg();
    case SF_GENBANK: return rd_gb();
    case SF_SWISS: return o.alignment ? 0 : rdSwiss(fields ? fields->size : 0, fields ? fields->pt : nullptr);
    default: return 0;
  }
}

// Opens the file by the option words and the extension, then calls one
// reader. The count read; 0 after the message (or a failed open: *opened
// false). *sniffed gets the format the text showed, SF_NONE otherwise.
int dispatch(const std::string& name, const char* ext, const S_RDSEOPT& o, const S_VASTAY* fields,
             bool* opened, int* sniffed) {
  *sniffed = SF_NONE;
  *opened = false;
  if (o.msf || !std::strcmp(ext, ".msf")) {
    if (!(*opened = openAs(name, ".msf", "MSF-file"))) return 0;
    return rd_msf(o.group, o.alignment, groupName);
  }
  if (o.gcg || !std::strcmp(ext, ".gcg")) {
    if (!(*opened = openAs(name, ".gcg", "GCG-file"))) return 0;
    return rd_gcg();
  }
  if (o.pir || !std::strcmp(ext, ".pir")) {
    if (!(*opened = openAs(name, ".pir", "PIR-file"))) return 0;
    return rd_pirfasta(true, o.alignment, o.group, groupName, &cual, o.flags);
  }
  const char* kindExt = o.alignment ? kAlignmentExt : kSequenceExt;
  if (o.fasta) {
    if (!(*opened = openAs(name, kindExt, "Fasta-seq."))) return 0;
    return rd_pirfasta(false, o.alignment, o.group, groupName, &cual, o.flags);
  }
  if (!o.alignment && (o.swiss || !std::strcmp(ext, ".dat"))) {
    if (!(*opened = openAs(name, ".dat", "SWISSPROT-file"))) return 0;
    return rdSwiss(fields ? fields->size : 0, fields ? fields->pt : nullptr);
  }
  if (!(*opened = openAs(name, kindExt, o.alignment ? "alignment" : "file"))) return 0;
  int format = SF_NONE;
  if (!cksefm(sh->gbfibf, static_cast<long>(sh->gbfiln), &format)) {
    // An alignment in none of the public formats may be the engine's own
    // text; that reader reports nothing when the text is not its own.
    if (o.alignment) {
      int n = rdVEKalignment(o.group, o.alignment, groupName);
      if (n >= 1) return n;
    }
    wrer("[3424] unrecognized sequence file format");
    return 0;
  }
  *sniffed = format;
  return readSniffed(format, o, fields);
}

// The sequence group of the read: alignment variable groupName holding the
// sequences read, without column maps. False when it can not be made.
bool makeGroup(int count) {
  int n = count < npseli ? count : npseli;
  int index = -1;
  if (!pseli || n < 1 || !mkshva(groupName, WD_ALIGNMENT, &index)) return false;
  S_VASE** se = NNEW(S_VASE*, static_cast<long long>(n) + 1);
  if (!se) {
    dtAlignment(index);
    return false;
  }
  std::memcpy(se, pseli, static_cast<size_t>(n) * sizeof(S_VASE*));
  se[n] = nullptr;
  S_VAAL* g = &sh->vaal[index];
  g->se = se;
  g->nseq = n;
  g->length = 0;
  g->al = nullptr;
  cual = g;
  return true;
}

// The summary line of a read of count sequences that made fresh new slots.
void summary(const S_RDSEOPT& o, int count, int fresh, const std::string& shown) {
  std::string line;
  char buf[400];
  bool grouped = o.group && cual;
  if (count == 1) {
    std::snprintf(buf, sizeof buf, " Info> sequence %s", settingText("s_out"));
    line = buf;
  } else if ((o.alignment || o.autoGiven) && !o.group && cual) {
    std::snprintf(buf, sizeof buf, " Info> %d sequences and one alignment %s (s_out)", count, cual->name);
    line = buf;
    grouped = false;
  } else {
    std::snprintf(buf, sizeof buf, " Info> %d sequences", count);
    line = buf;
  }
  if (grouped) line += std::string(" and sequence group '") + groupName + "'";
  if (fresh == count)
    line += " read from " + shown + "\n";
  else
    line += " read from " + shown + ", " + std::to_string(fresh) + " new sequences created (ident. named seq. overwritten)\n";
  wrou("%s", line.c_str());
}

}  // namespace rdsequence

bool cksefm(const char* text, long n, int* format) {
  if (!text || n < 0) return false;
  if (settingOn("l_bug")) rdsequence::showFirstLine(text, n);
  if (n < 4 || std::strncmp(text, "ml ", 3) == 0) return false;
  const char* end = text + n;
  int found = SF_NONE;
  const char* header = rdsequence::firstHeader(text, end);
  if (header && end - header >= 6 && header[3] == ';') {
    found = SF_PIR;
  } else if (text[0] != '>') {
    const char* id = nullptr;
    if (rdsequence::findIn(text, end, "Check:") && rdsequence::findIn(text, end, ".."))
      found = rdsequence::findIn(text, end, "MSF:") ? SF_MSF : SF_GCG;
    else if ((id = rdsequence::findIn(text, end, "ID ")) && rdsequence::findIn(id + 3, end, "SQ "))
      found = SF_SWISS;
    else if (rdsequence::findIn(text, end, "LOCUS "))
      found = SF_GENBANK;
  } else {
    found = SF_FASTA;
  }
  if (found == SF_NONE) return false;
  if (format) *format = found;
  return true;
}

const char* name2ValueInTab(const char* key, const S_VATB* table, int keyColumn, int valueColumn) {
  if (!key || !table || table->nRow < 1 || !table->tb || !table->tbty) return nullptr;
  if (keyColumn < 0 || keyColumn >= table->nCol || valueColumn < 0 || valueColumn >= table->nCol) return nullptr;
  if ((table->tbty[keyColumn] | 1) != WD_SARRAY || (table->tbty[valueColumn] | 1) != WD_SARRAY) return nullptr;
  const S_VASTAY* keys = static_cast<const S_VASTAY*>(table->tb[keyColumn]);
  const S_VASTAY* values = static_cast<const S_VASTAY*>(table->tb[valueColumn]);
  if (!keys || !values || !keys->pt || !values->pt) return nullptr;
  int rows = table->nRow;
  if (keys->size < rows) rows = keys->size;
  for (int i = 0; i < rows; i++)
    if (keys->pt[i] && !std::strcmp(keys->pt[i], key)) return i < values->size ? values->pt[i] : nullptr;
  return nullptr;
}

bool swissWebAddress(const char* format, const char* id, std::string* address) {
  // The table's text is no printf format: its one "%s" is replaced by the
  // identifier as it stands, and any other '%' refuses it.
  const char* at = format ? std::strstr(format, "%s") : nullptr;
  if (!at || std::strchr(at + 2, '%') || std::strchr(format, '%') != at)
    return wrer("swiss web: the address \"%s\" of WEBLINK.tab must hold one %%s and no other %%",
                format ? format : "");
  bool legal = id && *id;
  for (const char* p = id; legal && *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    legal = std::isalnum(c) || c == '_' || c == '.' || c == '-';
  }
  if (!legal)
    return wrer("swiss web: illegal entry identifier \"%s\" (letters, digits and _.- only)", id ? id : "");
  if (std::strncmp(format, "http://", 7) != 0 && std::strncmp(format, "https://", 8) != 0)
    return wrer("swiss web: the address \"%s\" of WEBLINK.tab is not http or https", format);
  *address = std::string(format, static_cast<size_t>(at - format)) + id + (at + 2);
  return true;
}

int rdSequence(int kind) {
  const S_VASTAY* fields = rdsequence::fieldList();
  rdsequence::S_RDSEOPT o;
  o.swiss = gecmop(cm_swiss);
  bool web = gecmop(cm_web);
  std::string name;
  if (!rdsequence::fileName(o.swiss && web, &name)) return 0;
  S_FINA split;
  std::memset(&split, 0, sizeof split);
  if (!finadiv(name.c_str(), &split)) return 0;
  std::string base = split.base ? split.base : "";
  std::string ext = split.ext ? split.ext : "";
  // A section of an all-file is named by its header, whatever file it is in.
  if (sh->sectionMode && sh->sectionName && *sh->sectionName) base = sh->sectionName;
  o.alignment = kind != rdsequence::kSequenceKind;
  cual = nullptr;
  o.autoGiven = fncmop(cm_auto);
  o.flags = gecmo_(cm_auto);
  // Both words go, either means select.
  int select = gecmop(cm_select);
  select |= gecmop(cm_selection);
  if (select) o.flags |= fncmo_(cm_select);
  int before = n_vase();
  const char* named = geopst(cm_name);
  const char* groupValue = geopst(cm_group);
  const char* chosen = named ? named : base.c_str();
  if (groupValue) {
    o.group = true;
    chosen = groupValue;
  } else {
    o.group = gecmop(cm_group);
  }
  std::snprintf(groupName, sizeof groupName, "%s", chosen);
  o.msf = gecmop(cm_msf);
  o.gcg = gecmop(cm_gcg);
  o.pir = gecmop(cm_pir);
  o.fasta = gecmop(cm_fasta);
  bool opened = false;
  int sniffed = SF_NONE;
  int count = rdsequence::dispatch(name, ext.c_str(), o, fields, &opened, &sniffed);
  if (count < 1) return opened ? bclose(rdtext::kCloseError, nullptr) : 0;
  setSettingInteger("i_out", count);
  if (o.group && !cual && sniffed != SF_MSF && !rdsequence::makeGroup(count) && settingOn("l_warn"))
    wrwarn(" Warning> [448] failed to create a group. nse=%d\n", count);
  if (settingOn("l_autoLink")) autoLink(nullptr, settingOn("l_info") ? 0 : AUTOLINK_QUIET);
  if (settingOn("l_info")) rdsequence::summary(o, count, n_vase() - before, rdtext::shownFile(name.c_str()));
  return bclose(0, nullptr);
}
