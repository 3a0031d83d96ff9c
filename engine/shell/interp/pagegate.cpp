// The gate for page content: the start-up mark read in one place, the
// answers to what marked input may run, change, read, write, fetch and
// name, and each shell's private directory with the files its viewer
// received. Paths are judged where they really lead: "..", "." and symbolic
// links are resolved (realpath of the path, or of its existing parent).
#include "engine/shell/interp/pagegate.h"

#include <ftw.h>       // for nftw
#include <limits.h>    // for PATH_MAX
#include <signal.h>    // for SIGXFSZ
#include <stdlib.h>    // for mkdtemp, realpath
#include <sys/resource.h>  // for setrlimit
#include <sys/stat.h>  // for lstat
#include <unistd.h>    // for rmdir

#include <cctype>   // for isalnum, isalpha, tolower
#include <cstdio>   // for remove
#include <cstdlib>  // for free
#include <cstring>  // for strcmp, strncmp, strstr
#include <string>
#include <vector>

#include "base/io/kivdir.h"      // for KivDir::temporary
#include "base/values/kivstring.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/urladdr.h"  // for urlShown
#include "engine/util/vkalloc.h"

namespace {

const char kPrivatePattern[] = "vkbpage-XXXXXX";

// What the gate knows of one shell: its private directory (resolved, and as
// s_tempDir names it) and the files its viewer received.
struct GateShell {
  const S_VKSHELL_* shell;
  std::string dir;
  std::string dirText;
  std::vector<std::string> received;
};

// One entry per shell that has a private directory; viewers switch sh
// under the context lock, so the list is only used by one thread at a time.
std::vector<GateShell> shells;

S_VAST* tempDirSetting() {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue("s_tempDir", &type);
  return type == WD_STRING ? static_cast<S_VAST*>(record) : nullptr;
}

std::vector<GateShell>::iterator entryOf(const S_VKSHELL_* shell) {
  for (auto it = shells.begin(); it != shells.end(); ++it)
    if (it->shell == shell) return it;
  return shells.end();
}

// The current shell's entry while its s_tempDir still names the private
// directory; an entry left by a shell freed without the gate's knowledge
// never matches the fresh settings of a new shell at the same address.
const GateShell* currentEntry() {
  if (!sh) return nullptr;
  auto it = entryOf(sh);
  if (it == shells.end()) return nullptr;
  const S_VAST* temp = tempDirSetting();
  if (!temp || !temp->vu || it->dirText != temp->vu) return nullptr;
  return &*it;
}

// Where the path really leads: its realpath when it exists, else the
// realpath of its parent with the last name added. False when neither
// resolves, for a last name "." or "..", and for a path that exists but
// does not resolve (a link into nowhere, which an open would follow).
bool resolvedLocation(const char* path, std::string* where) {
  if (!path || !*path) return false;
  char real[PATH_MAX];
  if (realpath(path, real)) {
    *where = real;
    return true;
  }
  struct stat st;
  if (lstat(path, &st) == 0) return false;
  std::string p = path;
  std::string::size_type slash = p.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return false;
  if (!realpath(parent.c_str(), real)) return false;
  *where = real;
  if (where->back() != '/') *where += '/';
  *where += last;
  return true;
}

bool below(const std::string& where, const std::string& dir) {
  return where.size() > dir.size() + 1 && where.compare(0, dir.size(), dir) == 0 &&
         where[dir.size()] == '/';
}

// Open PageOwnDataRead scopes: the engine reads one of its own data files.
int ownDataReads = 0;

// Whether the resolved location lies below the installation directory
// s_vekhome (which page input cannot change); never for an empty or root
// directory.
bool belowHome(const std::string& where) {
  const char* home = settingText("s_vekhome");
  char real[PATH_MAX];
  if (!home || !*home || !realpath(home, real)) return false;
  std::string dir = real;
  return dir != "/" && below(where, dir);
}

// Whether what the resolved location names could hold an open or a read
// forever: a named pipe without a writer, a device, a socket. stat never
// opens, so asking does not block; a missing file is no such thing.
bool blockingKind(const std::string& where) {
  struct stat st;
  if (stat(where.c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Whether page input of the current shell may read the path (no message).
// Not even its own files when they are pipes or devices: nothing the page
// names may stop the viewer in an open.
bool readAllowed(const char* path) {
  std::string where;
  if (!resolvedLocation(path, &where) || blockingKind(where)) return false;
  // The engine's own data needs no private directory of the shell.
  if (ownDataReads > 0 && belowHome(where)) return true;
  const GateShell* g = currentEntry();
  if (!g) return false;
  if (where == g->dir || below(where, g->dir)) return true;
  for (const std::string& r : g->received)
    if (r == where) return true;
  return false;
}

const char* shown(const char* text) { return text ? text : ""; }

// The scheme of an address ("http" in "http://…"), or empty for a plain
// path: a letter, then letters, digits, "+", "-" or ".", then ":".
std::string schemeOf(const char* address) {
  if (!address || !isalpha(static_cast<unsigned char>(address[0]))) return std::string();
  std::string scheme;
  for (const char* p = address; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == ':') return scheme;
    if (!isalnum(c) && c != '+' && c != '-' && c != '.') return std::string();
    scheme += static_cast<char>(tolower(c));
  }
  return std::string();
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file: address ("file:///p", "file://localhost/p",
// "file:/p", %XX decoded), as a fetcher would open it; false for another
// host or a decoded NUL.
bool fileAddressPath(const char* address, std::string* path) {
  std::string rest = address + 5;  // after "file:"
  if (rest.compare(0, 2, "//") == 0) {
    rest.erase(0, 2);
    if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return false;
  }
  path->clear();
  for (std::string::size_type i = 0; i < rest.size(); i++) {
    int hi, lo;
    if (rest[i] == '%' && i + 2 < rest.size() && (hi = hexValue(rest[i + 1])) >= 0 &&
        (lo = hexValue(rest[i + 2])) >= 0) {
      char c = static_cast<char>(hi * 16 + lo);
      if (c == '\0') return false;
      *path += c;
      i += 2;
    } else {
      *path += rest[i];
    }
  }
  return true;
}

// The bytes the files below a folder take, links not followed.
long long folderBytes = 0;
int addEntry(const char*, const struct stat* st, int kind, struct FTW*) {
  if (kind == FTW_F) folderBytes += static_cast<long long>(st->st_size);
  return 0;
}
long long bytesBelow(const std::string& dir) {
  folderBytes = 0;
  nftw(dir.c_str(), addEntry, 16, FTW_PHYS | FTW_MOUNT);
  return folderBytes;
}

// The file-size limit of a page call: the process's own limit and signal
// action before it, kept to be put back at the call's end.
struct WriteLimit {
  bool set = false;
  struct rlimit before {};
  struct sigaction action {};
};
WriteLimit writeLimit;

// Limits every file the process writes to `bytes`, the room left in the
// private directory; a write beyond fails with EFBIG (its signal ignored),
// which the writers report as a failed write.
void limitWrites(long long bytes) {
  if (!writeLimit.set) {
    if (getrlimit(RLIMIT_FSIZE, &writeLimit.before) != 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGXFSZ, &ignore, &writeLimit.action) != 0) return;
    writeLimit.set = true;
  }
  struct rlimit r = writeLimit.before;
  rlim_t room = static_cast<rlim_t>(bytes > 0 ? bytes : 0);
  // A tighter limit of the process's owner stays.
  if (r.rlim_max == RLIM_INFINITY || room < r.rlim_max) r.rlim_cur = room;
  if (writeLimit.before.rlim_cur != RLIM_INFINITY && writeLimit.before.rlim_cur < r.rlim_cur)
    r.rlim_cur = writeLimit.before.rlim_cur;
  setrlimit(RLIMIT_FSIZE, &r);
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;
}

// One row per setting (or family of settings, by prefix) that page input
// may not have: what it names decides whether the page may change it and
// what the page reads of it. Every setting whose name holds "Dir" names a
// directory besides these.
enum SettingKind {
  NAMES_PROGRAM,  // a program, filter, directory, library file or key: never changed
  NAMES_HOME,     // a directory built from the user's home: also reads as the private directory
  NAMES_INSTALL,  // the installation directory or a data path made from it: also reads as
                  // the name below it, or empty
  NAMES_USER,     // who the user is: reads as empty
  NAMES_PRIVATE   // a host, account or the user's files: never read back
};
struct SettingRow {
  const char* name;
  bool prefix;
  SettingKind kind;
};
const SettingRow kSettings[] = {
    {"FILTER.", true, NAMES_PROGRAM},        {"LIBRARY.", true, NAMES_PROGRAM},
    {"PAGE.", true, NAMES_PROGRAM},  // the page's own budgets
    {"s_sys", true, NAMES_PROGRAM},          {"IMAGE.previewer", false, NAMES_PROGRAM},
    {"IMAGE.print", false, NAMES_PROGRAM},   {"PLOT.previewer", false, NAMES_PROGRAM},
    {"TOOLS.qsubFormat", false, NAMES_PROGRAM}, {"s_editor", false, NAMES_PROGRAM},
    {"s_helpEngine", false, NAMES_PROGRAM},  {"s_imageViewer", false, NAMES_PROGRAM},
    {"s_printCommand", false, NAMES_PROGRAM}, {"s_psViewer", false, NAMES_PROGRAM},
    {"s_vekhome", false, NAMES_INSTALL},     {"s_lib", false, NAMES_PROGRAM},
    {"s_reslib", false, NAMES_PROGRAM},      {"s_scriptKey", false, NAMES_PROGRAM},
    {"s_prositeDat", false, NAMES_INSTALL},  {"s_swissprotDat", false, NAMES_INSTALL},
    {"s_xpdbDir", false, NAMES_INSTALL},     {"s_blastdbDir", false, NAMES_INSTALL},
    {"GUI.splashScreenImage", false, NAMES_PROGRAM},
    {"s_projectKey", false, NAMES_PROGRAM},  {"s_userDir", false, NAMES_HOME},
    {"s_projectsDir", false, NAMES_HOME},    {"s_logDir", false, NAMES_HOME},
    {"s_inxDir", false, NAMES_HOME},         {"USER.", true, NAMES_USER},
    {"TOOLS.dravex", true, NAMES_PRIVATE},   {"FTP.proxy", false, NAMES_PRIVATE},
    {"HTTP.proxy", false, NAMES_PRIVATE},    {"s_currentProject", false, NAMES_PRIVATE},
    {"S_Recent", true, NAMES_PRIVATE},
};

// The part of a path below the installation directory as s_vekhome spells
// it (the values made from it begin with its text), else "": where the
// engine lies on this machine, and a path elsewhere, are the user's.
const char* belowInstallation(const char* value) {
  const char* home = settingText("s_vekhome");
  size_t n = home ? strlen(home) : 0;
  if (!value || n == 0 || home[n - 1] != '/' || strncmp(value, home, n) != 0) return "";
  return value + n;
}

// The row of the setting, or null for one page input may have.
const SettingRow* settingRow(const char* name) {
  static const SettingRow directory = {"Dir", false, NAMES_PROGRAM};
  if (!name) return nullptr;
  for (const SettingRow& row : kSettings)
    if (row.prefix ? !strncmp(name, row.name, strlen(row.name)) : !strcmp(name, row.name))
      return &row;
  return strstr(name, "Dir") ? &directory : nullptr;
}

}  // namespace

int pageInput() {
  if (!sh) return 0;
  return (sh->inputSource.lineMode & CMFI_AUTO_STARTUP) || sh->autoStartup ? 1 : 0;
}

int pageMayRun(int kind, const char* what) {
  if (!pageInput()) return 1;
  switch (kind) {
    case PAGE_RUN_UNIX: wrer(PAGE_UNIX_REFUSED); break;
    case PAGE_RUN_FILTER: wrer(PAGE_FILTER_REFUSED, shown(what)); break;
    case PAGE_RUN_PIPE: wrer(PAGE_PIPE_REFUSED, shown(what)); break;
    default: wrer(PAGE_PROGRAM_REFUSED, shown(what)); break;
  }
  return 0;
}

int isProgramSetting(const char* name) {
  const SettingRow* row = settingRow(name);
  return row && (row->kind == NAMES_PROGRAM || row->kind == NAMES_HOME || row->kind == NAMES_INSTALL)
             ? 1
             : 0;
}

int isPrivateSetting(const char* name) { return settingRow(name) ? 1 : 0; }

const char* pageSettingText(const S_VAANY* record) {
  if (!record || record->level != 0 || !pageInput()) return nullptr;
  const SettingRow* row = settingRow(record->name);
  if (!row) return nullptr;
  if (row->kind == NAMES_HOME) return pagePrivateDir();
  if (row->kind == NAMES_INSTALL) return belowInstallation(static_cast<const S_VAST*>(record)->vu);
  return row->kind == NAMES_USER ? "" : nullptr;
}

const char* pageShownInstallPath(const char* path) {
  if (!pageInput()) return path ? path : "";
  return belowInstallation(path);
}

int pageMaySet(const char* name) {
  if (!pageInput() || !isProgramSetting(name)) return 1;
  wrer(PAGE_SETTING_REFUSED, shown(name));
  return 0;
}

PageOwnDataRead::PageOwnDataRead() { ++ownDataReads; }
PageOwnDataRead::~PageOwnDataRead() { --ownDataReads; }

int pageMayRead(const char* path) {
  if (!pageInput() || readAllowed(path)) return 1;
  wrer(PAGE_READ_REFUSED, urlShown(shown(path)).c_str());
  return 0;
}

int pageMayReadQuietly(const char* path) { return !pageInput() || readAllowed(path) ? 1 : 0; }

int pageMayOpen(const char* path) {
  if (!pageInput()) return 1;
  struct stat st;
  if (readAllowed(path) && !(stat(path, &st) == 0 && S_ISDIR(st.st_mode))) return 1;
  wrer(PAGE_READ_REFUSED, urlShown(shown(path)).c_str());
  return 0;
}

int pageMayWrite(const char* path) {
  if (!pageInput()) return 1;
  const GateShell* g = currentEntry();
  std::string where;
  if (!(g && resolvedLocation(path, &where) && below(where, g->dir))) {
    wrer(PAGE_WRITE_REFUSED, urlShown(shown(path)).c_str());
    return 0;
  }
  const long long quota = static_cast<long long>(PAGE_PRIVATE_DIR_QUOTA_MB) << 20;
  const long long used = bytesBelow(g->dir);
  if (used >= quota) {
    wrer(PAGE_QUOTA_REFUSED, shown(path), static_cast<int>(PAGE_PRIVATE_DIR_QUOTA_MB));
    return 0;
  }
  // The file written may already hold bytes counted in `used`: it may
  // grow by the room left.
  struct stat st;
  long long own = stat(where.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
  limitWrites(quota - used + own);
  return 1;
}

void pageEndWriteLimit() {
  if (!writeLimit.set) return;
  setrlimit(RLIMIT_FSIZE, &writeLimit.before);
  sigaction(SIGXFSZ, &writeLimit.action, nullptr);
  writeLimit.set = false;
}

int pageMayFetch(const char* address) {
  if (!pageInput()) return 1;
  std::string scheme = schemeOf(address);
  bool allowed;
  std::string path;
  if (scheme == "http" || scheme == "https" || scheme == "ftp")
    return pageMayConnect(urlShown(address).c_str());
  if (scheme == "file")
    allowed = fileAddressPath(address, &path) && readAllowed(path.c_str());
  else
    allowed = scheme.empty() && readAllowed(address);
  if (allowed) return 1;
  wrer(PAGE_FETCH_REFUSED, urlShown(address).c_str());
  return 0;
}

int pageMayConnect(const char* shown) {
  if (!pageInput()) return 1;
  wrer(PAGE_CONNECT_REFUSED, shown ? shown : "");
  return 0;
}

int pageMayName(const char* name) {
  if (!pageInput()) return 1;
  bool ok = name && *name && strcmp(name, ".") != 0 && !strstr(name, "..");
  for (const char* p = name; ok && *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    ok = isalnum(c) || c == '_' || c == '.' || c == '-';
  }
  if (ok) return 1;
  wrer(PAGE_NAME_REFUSED, shown(name));
  return 0;
}

int pageMakePrivateDir() {
  if (!sh) return 0;
  pageRemovePrivateDir();  // a second call replaces the first directory
  S_VAST* temp = tempDirSetting();
  std::string base = temp && temp->vu && *temp->vu ? temp->vu : KivDir::temporary().c_str();
  std::string pattern = base;
  if (pattern.back() != '/') pattern += '/';
  pattern += kPrivatePattern;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  char real[PATH_MAX];
  if (!temp || !mkdtemp(name.data())) {
    wrer(PAGE_PRIVATE_DIR_FAILED, base.c_str());
    return 0;
  }
  char* text = nullptr;
  if (!realpath(name.data(), real) ||
      !(text = msncpy((std::string(real) + "/").c_str(), -1))) {
    rmdir(name.data());
    wrer(PAGE_PRIVATE_DIR_FAILED, base.c_str());
    return 0;
  }
  if (temp->vu && temp->vu != sh->emptyText) free(temp->vu);
  temp->vu = text;
  shells.push_back(GateShell{sh, real, text, {}});
  return 1;
}

const char* pagePrivateDir() {
  const GateShell* g = currentEntry();
  return g ? g->dirText.c_str() : "";
}

void pageAddReceivedFile(const char* path) {
  char real[PATH_MAX];
  if (!sh || !path || !realpath(path, real)) return;
  auto it = entryOf(sh);
  if (it == shells.end()) return;
  for (const std::string& r : it->received)
    if (r == real) return;
  it->received.push_back(real);
}

void pageRemovePrivateDir() {
  if (!sh) return;
  auto it = entryOf(sh);
  if (it == shells.end()) return;
  // Depth first and without following links: only what lies inside goes.
  nftw(it->dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  shells.erase(it);
}
