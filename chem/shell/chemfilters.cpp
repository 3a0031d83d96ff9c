// Chemical filters in the shell: the process-wide cache of filter files by
// path (checked against the file's size, time and inode so that an edited
// or replaced file is read again), filters from shell tables, the SD
// writer's shell entry, the filter run over a chemical array with its
// progress line, and the system filter table.
#include "chem/shell/chemfilters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/io/kivdir.h"
#include "base/io/kivfd.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/chemfilter.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemtables.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace chemfilters_cpp {

// The file a cached filter was read from; a different stamp for the same
// path means the file was edited or replaced since.
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtimeNs = -1;
  bool operator==(const FileStamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
  }
};

FileStamp stampOf(const struct stat& st) {
  FileStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

struct CacheEntry {
  ChemFilter filter;
  FileStamp stamp;
};

// Process-wide, as the searches of every shell share the files; only the
// thread holding the context lock runs commands, so no lock of its own.
KivMap<KivString, CacheEntry>& cache() {
  static KivMap<KivString, CacheEntry> entries;
  return entries;
}

// The current stamp of path; false when it cannot be looked at.
bool currentStamp(const char* path, FileStamp* out) {
  struct stat st;
  if (::stat(path, &st) != 0) return false;
  *out = stampOf(st);
  return true;
}

// A fresh filter of the file, in the form its extension names; false when
// the file is not a readable regular file or its reader fails. A FIFO or
// device named as a filter would block or never end.
bool readFile(const char* path, ChemFilter& out, FileStamp* stamp) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  *stamp = stampOf(st);
  KivIn in(fd, 1, true);
  in.setName(KivString(path));
  KivString ext = KivDir::fileExtension(KivString(path));
  if (ext.equals(KivString("sdf"), CaseInsensitive)) return out.readFromSDF(in);
  return out.readFromFile(in);
}

// The cell of row i of the text column k as a text ("" for none).
KivString textCell(const S_VATB* t, int k, int i) {
  if (k < 0 || t->tbty[k] != WD_SARRAYCONST) return KivString("");
  const S_VASTAY* a = static_cast<const S_VASTAY*>(t->tb[k]);
  const char* c = a->pt && i < a->size ? a->pt[i] : nullptr;
  return KivString(c ? c : "");
}

// The number in row i of an integer (or real) column k; 0 without one.
float numberCell(const S_VATB* t, int k, int i) {
  if (k < 0) return 0;
  if (t->tbty[k] == WD_IARRAYCONST) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[k]);
    return a->pt && i < a->size ? float(a->pt[i]) : 0.0f;
  }
  if (t->tbty[k] == WD_RARRAYCONST) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(t->tb[k]);
    return a->pt && i < a->size ? float(int(a->pt[i])) : 0.0f;
  }
  return 0;
}

int column(const S_VATB* t, const char* name) { return columnIndexByName(t, name, false, false, false); }

// The pattern of row i: a copy of the chemical cell (its own data items
// dropped, so only the table's columns speak), else the SMARTS text.
Chemical rowPattern(const S_VATB* t, int chem, int smarts, int i) {
  Chemical p;
  if (chem >= 0) {
    const S_VAPTAY* a = static_cast<const S_VAPTAY*>(t->tb[chem]);
    ChemicalData* d = a->pt && i < a->size ? static_cast<ChemicalData*>(a->pt[i]) : nullptr;
    if (!d) return p;
    d->refCount++;
    p = Chemical(d).makeCopy();
    p->props.clear();
    return p;
  }
  KivString text = textCell(t, smarts, i);
  if (text.isEmpty() || !p.fromSmarts(text, nullptr, 0)) return Chemical();
  return p;
}

void setItem(Chemical& p, const char* name, const KivString& value) {
  p->props.append(S_CHEM_PROP(KivString(name), KivVariant(value)));
}

}  // namespace chemfilters_cpp

bool readChemFilter(ChemFilter& filter, const char* path, const char*, uint64_t options) {
  using namespace chemfilters_cpp;
  if (!path) return false;
  KivString key(path);
  FileStamp now;
  bool present = currentStamp(path, &now);
  if (!(options & CHEMFILTER_FRESH)) {
    CacheEntry& e = cache()[key];
    // An entry of another version of the file is of no use any more.
    if (!present || !(e.stamp == now)) e = CacheEntry();
    filter = e.filter;
    if (filter.elements.size() > 0) return true;
  }
  CacheEntry fresh;
  if (!readFile(path, fresh.filter, &fresh.stamp)) return false;
  cache()[key] = fresh;
  filter = fresh.filter;
  return true;
}

char** chemical_match_multi_names_filter(ChemicalData** chemicals, int count, const ChemFilter& filter,
                                         bool scratch, const char* sep) {
  if (count < 0) count = 0;
  size_t slots = size_t(count > 0 ? count : 1);
  char** out = nullptr;
  if (scratch) {
    out = static_cast<char**>(banew0(slots * sizeof(char*)));
    if (!out) {
      wrer(NOMORE_MESSAGE[2], "char*", count, __FILE__, __LINE__);
      sh->noMemory = 1;
      return nullptr;
    }
    sh->noMemory = 0;
  } else {
    out = static_cast<char**>(std::calloc(slots, sizeof(char*)));
    if (!out) {
      wrer(NOMORE_MESSAGE[2], "char*", count, __FILE__, __LINE__);
      sh->noMemory = 1;
      return nullptr;
    }
    sh->noMemory = 0;
  }
  bool progress = settingOn("l_info");
  if (progress) rdots("Find", count / 20);
  for (int i = 0; i < count; ++i) {
    KivString names("");
    if (ChemicalData* d = chemicals ? chemicals[i] : nullptr) {
      d->refCount++;
      Chemical c(d);
      names = filter.match(c, sep ? sep : ",", CF_AVAILABLE, nullptr);
    }
    char* copy = scratch ? bstrdup(names.c_str()) : msncpy(names.c_str(), -1);
    if (!copy) {
      if (!scratch) {
        for (int k = 0; k < i; ++k) std::free(out[k]);
        std::free(out);
      }
      if (progress) rdots("Done", -1);
      sh->noMemory = 1;
      return nullptr;
    }
    out[i] = copy;
    if (progress && i % 20 == 0 && rdots(".", i / 20)) {
      rdots("Done", -1);
      return out;
    }
  }
  if (progress) rdots("Done", -1);
  return out;
}

ChemFilter* tableToFilter(const S_VATB* table) {
  using namespace chemfilters_cpp;
  if (!table || !table->tb) return nullptr;
  int chem = findParrayColumn(table, 1);
  int smarts = column(table, "smarts");
  if (chem < 0 && smarts < 0) return nullptr;
  int name = column(table, "name"), comment = column(table, "pcomment");
  int fr = column(table, "fr"), to = column(table, "to");
  ChemFilter* out = new ChemFilter();
  for (int i = 0; i < table->nRow; ++i) {
    Chemical p = rowPattern(table, chem, smarts, i);
    if (p.isNull() || p->nAtoms() == 0) continue;
    // The R-group restrictions of the pattern's labels come from the text
    // columns "R<n>", as the SD reader takes them from data items.
    for (int a = 0; a < p->nAtoms(); ++a) {
      const S_KIV_AT& at = p->atom(a);
      int n = at.element() >= EL_R1 && at.element() <= EL_R19 ? at.element() - EL_RGROUP
                                                               : int(at.common.rgroupNum);
      if (n == 0) continue;
      char label[16];
      std::snprintf(label, sizeof label, "R%d", n);
      int k = column(table, label);
      if (k >= 0 && table->tbty[k] == WD_SARRAYCONST) setItem(p, label, textCell(table, k, i));
    }
    if (name >= 0) setItem(p, "name", textCell(table, name, i));
    if (comment >= 0) setItem(p, "comment", textCell(table, comment, i));
    ChemFilterElem e;
    if (!e.fromRecord(p)) continue;
    e.fr = numberCell(table, fr, i);
    e.to = numberCell(table, to, i);
    out->elements.append(e);
  }
  return out;
}

bool writeChemFilter(const ChemFilter& filter, const char* path) {
  // The path form checks every write and the close: a full disk must not
  // pass for a written filter.
  return path && filter.writeAsSDF(path);
}

S_VATB* rdChemFilter(S_VAPTAY** chemicals, S_VASTAY** names) {
  if (chemicals) *chemicals = nullptr;
  if (names) *names = nullptr;
  S_VATB* t = rdGetTable(settingText("s_vekhome"), "CHEMFILTER.sdf", true, nullptr, SYSTABLE_READ, "sys_");
  if (!t) return nullptr;
  int chem = findParrayColumn(t, 1);
  if (chemicals && chem >= 0) *chemicals = static_cast<S_VAPTAY*>(t->tb[chem]);
  int name = columnIndexByName(t, "Name", false, true, false);
  if (names && name >= 0 && t->tbty[name] == WD_SARRAYCONST) *names = static_cast<S_VASTAY*>(t->tb[name]);
  return t;
}
