// The read object command: records of an object file, a selection of an
// object, or an object record of a project. One wanted record of current
// records is fetched from disk by seeking over the others by their
// lengths (the direct path); otherwise the whole file is loaded and walked
// in memory (the general path), where old and short records, which carry
// no length, are decoded to be passed over. Every record length is checked
// against the bytes that remain, so a damaged file can neither loop nor
// step backwards.
#include "engine/projectfile/objfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/dirpaths.h"  // fimopen
#include "engine/functions/text/fileopen.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"
#include "engine/projectfile/objarray.h"
#include "engine/projectfile/rdobject.h"
#include "engine/projectfile/rdobjold.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace rdobjfile {

// Every record starts with magic, version byte and length.
const int kHead = 9;

unsigned int be4(const unsigned char* p) {
  return static_cast<unsigned int>(p[0]) << 24 | static_cast<unsigned int>(p[1]) << 16 |
         static_cast<unsigned int>(p[2]) << 8 | p[3];
}

bool oldMagic(int magic) { return magic >= VEK_OLD_MAGIC_FIRST && magic <= VEK_OLD_MAGIC_LAST; }

const char* plural(int n) { return n == 1 ? "" : "s"; }

// One read object command.
struct S_OBREAD {
  std::string file;        // the object file as named
  std::string source;      // the file as opened
  std::string selection;   // partial read, "" for none
  const char* name = nullptr;
  std::vector<int> wanted;  // ordinals, empty: every record
  int counts[4] = {0, 0, 0, 0};
  int objects = 0;          // objects read
  int ordinal = 0;          // the record being read
  bool display = false;     // a record restored display state
  FILE* fp = nullptr;
  bool confirmSaved = false;
  unsigned char confirm = 0;

  bool wants(int k) const {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), k) != wanted.end();
  }
};

S_VALO* confirmSetting() {
  int type = 0;
  S_VALO* v = static_cast<S_VALO*>(fnimnaValue("l_confirm", &type));
  return type == WD_LOGICAL ? v : nullptr;
}

void restoreConfirm(S_OBREAD& r) {
  if (!r.confirmSaved) return;
  if (S_VALO* v = confirmSetting()) v->value = r.confirm;
  r.confirmSaved = false;
}

// S_out and i_out describe the objects of this command only.
void resetOut() {
  int type = 0;
  S_VASTAY* names = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  if (names && type == WD_SARRAY) freeSarray(names);
  S_VAII* count = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (count && type == WD_INTEGER) count->value = 0;
}

// Objects left without a name by failed reads or by a read that took over
// their name.
void deleteNameless() {
  for (S_OB* ob = sh->firstObject; ob;) {
    S_OB* next = ob->next;
    if (!ob->name[0]) dtObject(ob, 0);
    ob = next;
  }
}

void closeFile(S_OBREAD& r) {
  if (r.fp) std::fclose(r.fp);
  r.fp = nullptr;
}

// The end of every failure once reading has begun.
int fail(S_OBREAD& r) {
  closeFile(r);
  deleteNameless();
  restoreConfirm(r);
  bclose(0, nullptr);
  const char* file = r.source.empty() ? r.file.c_str() : r.source.c_str();
  if (r.objects == 0) return wrer("[3606] while reading molecular object from file %s", file);
  return wrer("[3607] while reading multiple molecular object (object #%d) from file %s",
              r.ordinal, file);
}

// A record reader failed: its own message came first; a refused name
// confirmation ("q") adds nothing of its own.
int readFailed(S_OBREAD& r, S_OB* ob, bool direct) {
  bool quiet = ob && !std::strcmp(ob->name, "q");
  free(ob);
  if (!quiet) wrer(direct ? "[2394] in rdObjectZZ()" : "[2397] in rdObjectZZ()");
  return fail(r);
}

int malformed(S_OBREAD& r) {
  wrer("[2409] while reading VEK-object (or stripped object) from file %s",
       r.source.empty() ? r.file.c_str() : r.source.c_str());
  return fail(r);
}

void newerVersion(int version) {
  if (settingOn("l_warn"))
    wrwarn(" Warning> ob-file (v.%d) was created with newer VEK binary. Newer fields may be "
           "skipped. The running version is %d\n",
           version, VEK_OBJECT_VERSION);
}

// Reads the record of the input buffer at the read position (just after
// its magic) into a new object of the shell.
bool readOne(S_OBREAD& r, int magic, int version, S_OB** out) {
  S_OB* ob = NEW0(S_OB);
  *out = ob;
  if (!ob) {
    wrer("[3605] can not create object");
    return false;
  }
  if (r.objects == 0)
    std::snprintf(ob->sourceFile, sizeof ob->sourceFile, "%s", r.source.c_str());
  r.counts[0] = magic;
  unsigned long long flags = oldMagic(magic) || version < 55 ? KF_auto : 0ULL;
  const char* sel = r.selection.empty() ? nullptr : r.selection.c_str();
  if (!rdObjectZZ(ob, r.counts, sel, r.name, nullptr, nullptr, flags)) return false;
  *out = nullptr;
  r.objects++;
  if (r.counts[0] == 0) r.display = true;
  return true;
}

// The common end of a read: nameless objects go, display bits are carried
// up, the display follows, and the closing line reports the totals.
int finish(S_OBREAD& r) {
  closeFile(r);
  deleteNameless();
  gf_ascend(1, nullptr);
  if (r.display && sh->graphicsActive) {
    compileLists(0xF7FFF, 0);
    vkRedraw(0);
  }
  if (!sh->graphicsActive) undisplay(0, 0, -1, -1);
  restoreConfirm(r);
  return bclose(0, " Info> %d object%s, %d molecule%s (of %d residues and %d atoms) loaded from  %s",
                r.objects, plural(r.objects), r.counts[1], plural(r.counts[1]), r.counts[2],
                r.counts[3], r.source.c_str());
}

// ---- general path ----------------------------------------------------------

// An unwanted old or short record decoded into a scratch object that is
// then freed; the position after it, or null when it did not read.
const unsigned char* passOver(const unsigned char* p, const unsigned char* end, int magic,
                              int version) {
  S_OB* scratch = NEW0(S_OB);
  if (!scratch) return nullptr;
  const char* e = reinterpret_cast<const char*>(end);
  const char* q = reinterpret_cast<const char*>(p) + (oldMagic(magic) ? 4 : 5);
  int ok = oldMagic(magic) ? rdOldObject(scratch, &q, e, VEK_OLD_MAGIC_LAST - magic, nullptr)
                           : rdShortObject(scratch, &q, e, version, nullptr);
  dtObject(scratch, KF_local);
  free(scratch);
  const unsigned char* after = reinterpret_cast<const unsigned char*>(q);
  return ok && after > p && after <= end ? after : nullptr;
}

int general(S_OBREAD& r) {
  closeFile(r);
  if (!vkuopen(UOPEN_BINARY, r.file.c_str(), nullptr, ".ob", nullptr, "object file")) {
    restoreConfirm(r);
    return 0;
  }
  r.source = sh->gbfina;
  r.ordinal = 0;
  const unsigned char* base = reinterpret_cast<const unsigned char*>(sh->gbfibf);
  const unsigned char* end = base + sh->gbfiln;
  const unsigned char* p = base;
  while (p < end) {
    r.ordinal++;
    long long left = end - p;
    int magic = left >= 4 ? static_cast<int>(be4(p)) : 0;
    bool old = oldMagic(magic);
    if (!old && magic != VEK_OBJECT_MAGIC) {
      wrer("[2395] this file is not an VEK (or stripped) object. What is that? (%d bytes left, "
           "magic=0x%x)",
           static_cast<int>(left), static_cast<unsigned int>(magic));
      return fail(r);
    }
    if (!old && left < 5) return malformed(r);
    int version = old ? 0 : p[4];
    bool current = !old && version >= 50;
    long long length = 0;
    if (current) {
      length = left >= kHead ? static_cast<int>(be4(p + 5)) : 0;
      if (length < kHead || length > left) return malformed(r);
    }
    if (r.wants(r.ordinal)) {
      sh->gbfipo = const_cast<char*>(reinterpret_cast<const char*>(p + 4));
      S_OB* ob = nullptr;
      if (!readOne(r, magic, version, &ob)) return readFailed(r, ob, false);
      // A current record ends where its length says, also when a newer
      // writer put fields after what was decoded; the others where their
      // decoding ended.
      if (current) {
        p += length;
      } else {
        const unsigned char* after = reinterpret_cast<const unsigned char*>(sh->gbfipo);
        if (!after || after <= p || after > end) return malformed(r);
        p = after;
      }
      if (sh->interruptRequest) break;
    } else if (current) {
      if (version > VEK_OBJECT_VERSION) newerVersion(version);
      p += length;
    } else {
      const unsigned char* after = passOver(p, end, magic, version);
      if (!after) return fail(r);
      p = after;
    }
  }
  return finish(r);
}

// ---- direct path -----------------------------------------------------------

enum { DIRECT_GENERAL = -1 };

// Up to n bytes at offset at of the descriptor (fewer only at the end of
// the file); -1 on an error. The records passed over cost one call each.
long long readAt(int fd, void* to, size_t n, long long at) {
  size_t got = 0;
  while (got < n) {
    off_t from = static_cast<off_t>(at + static_cast<long long>(got));
    ssize_t k = pread(fd, static_cast<char*>(to) + got, n - got, from);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return -1;
    if (k == 0) break;
    got += static_cast<size_t>(k);
  }
  return static_cast<long long>(got);
}

// The wanted current record at offset at: its bytes after the magic
// become the input buffer, read as one object.
int readWanted(S_OBREAD& r, const unsigned char head[kHead], long long at, long long length) {
  size_t size = static_cast<size_t>(length - 4);
  char* buf = static_cast<char*>(std::malloc(size + 1));
  if (!buf) {
    wrer("[2392] can not allocate memory to load file %s", r.source.c_str());
    return fail(r);
  }
  std::memcpy(buf, head + 4, kHead - 4);
  size_t rest = size - (kHead - 4);
  if (readAt(fileno(r.fp), buf + kHead - 4, rest, at + kHead) != static_cast<long long>(rest)) {
    free(buf);
    wrer("[2393] can not read file '%s' ", r.source.c_str());
    return fail(r);
  }
  buf[size] = 0;
  closeFile(r);
  free(sh->gbfibf);
  sh->gbfibf = buf;
  sh->gbfiln = static_cast<long long>(size);
  sh->gbfipo = buf;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", r.source.c_str());
  S_OB* ob = nullptr;
  if (!readOne(r, VEK_OBJECT_MAGIC, head[4], &ob)) return readFailed(r, ob, true);
  return finish(r);
}

int direct(S_OBREAD& r) {
  if (!finadiv(r.file.c_str(), &sh->fina)) {
    restoreConfirm(r);
    return wrer("[2388] object file \"%s\" not found", r.file.c_str());
  }
  if (sh->fina.comp && *sh->fina.comp) return DIRECT_GENERAL;
  r.fp = fimopen(&sh->fina, nullptr, ".ob");
  if (!r.fp) {
    restoreConfirm(r);
    return wrer("[2389] object file \"%s\" not found", r.file.c_str());
  }
  r.source = sh->fina.full;
  int fd = fileno(r.fp);
  struct stat st;
  long long size = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  long long at = 0;  // offset of the record being looked at
  int wanted = r.wanted[0];
  for (r.ordinal = 1;; r.ordinal++) {
    unsigned char head[kHead];
    long long got = readAt(fd, head, kHead, at);
    if (got < 4) return got < 0 ? malformed(r) : finish(r);  // the end of the file
    int magic = static_cast<int>(be4(head));
    if (magic != VEK_OBJECT_MAGIC) {
      if (oldMagic(magic) || r.ordinal == 1) return DIRECT_GENERAL;
      wrer("[2390] this file is not an VEK (or stripped) object. What is that? (%d bytes left, "
           "magic=0x%x)",
           static_cast<int>(size - at), static_cast<unsigned int>(magic));
      return fail(r);
    }
    if (got < 5) return malformed(r);
    int version = head[4];
    if (version < 50) return DIRECT_GENERAL;
    if (version > VEK_OBJECT_VERSION) newerVersion(version);
    if (got < kHead) return malformed(r);
    long long length = static_cast<int>(be4(head + 5));
    if (length < kHead || length > size - at) return malformed(r);
    if (r.ordinal == wanted) return readWanted(r, head, at, length);
    at += length;
  }
}

// ---- the command -----------------------------------------------------------

// "p.vkb?name": the named record of a project. 1 with *result set when the
// project opened; 0 when it did not (the text before '?' is then read as
// an object file).
int projectRecord(const std::string& project, const std::string& record, int* result) {
  std::string path = project;
  if (!split_filename(path.c_str())) path += ".vkb";
  S_VKBNFILE f;
  if (binopen(path.c_str(), 0, &f) != 1) return 0;
  S_VKDIRENTRY* e = dirByName(&f, record.c_str());
  if (!e) {
    binclose(&f, 0);
    *result = wrer("can not find object '%s' in file '%s'\n", record.c_str(), path.c_str());
    return 1;
  }
  *result = rdBinaryVar(&f, e, nullptr, 0, nullptr) ? 1 : 0;
  binclose(&f, 0);
  return 1;
}

// The wanted ordinals of number=.
void wantedOrdinals(S_OBREAD& r) {
  if (S_CMWD* w = geopar(cm_number, WD_INTCONST)) {
    r.wanted.push_back(static_cast<int>(w->code));
    return;
  }
  S_CMWD* w = geopar(cm_number, WD_IARRAYCONST);
  const S_VAIIAY* a = w ? static_cast<const S_VAIIAY*>(w->value) : nullptr;
  if (a && a->pt) r.wanted.assign(a->pt, a->pt + a->size);
}

}  // namespace rdobjfile

int vkReadObject() {
  using namespace rdobjfile;
  if (gecmop(cm_parray)) return vkReadObjectParray();
  resetOut();
  if (vknolb(1, 0)) return 0;
  S_OBREAD r;
  const char* given = fncmst(nullptr);
  std::string text = given ? given : "";
  if (!text.empty() && text.back() != '/' && text.find('?') != std::string::npos) {
    size_t q = text.find('?');
    int result = 0;
    if (projectRecord(text.substr(0, q), text.substr(q + 1), &result)) {
      gecmst(nullptr);
      return result;
    }
    text.resize(q);
  } else if (text.size() >= 3 && text.back() == '/') {
    size_t dot = text.rfind('.', text.size() - 2);
    if (dot != std::string::npos && dot >= 1) {
      r.selection = text.substr(dot + 1);
      text.resize(dot);
      if (settingOn("l_info") && settingOn("l_warn"))
        wrou(" Info> reading selection  a_%s  from file \"%s\"\n", r.selection.c_str(), text.c_str());
    }
  }
  wantedOrdinals(r);
  r.name = geopst(cm_name);
  if (gecmop(cm_delete)) {
    if (S_VALO* v = confirmSetting()) {
      r.confirm = v->value;
      r.confirmSaved = true;
      v->value = 0;
    }
  }
  if (given) gecmst(nullptr);
  if (given) r.file = text;
  else r.file = sh->cuob && sh->cuob->name[0] ? sh->cuob->name : "def";
  // Object names come from files: page input must not make a path of one.
  if (!given && !pageMayName(r.file.c_str())) {
    restoreConfirm(r);
    return 0;
  }
  if (r.wanted.size() == 1) {
    int result = direct(r);
    if (result != DIRECT_GENERAL) return result;
  }
  return general(r);
}
