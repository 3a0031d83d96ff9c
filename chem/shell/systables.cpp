// The engine's data tables (normalisation rules, filters, salts, links,
// colour schemes, projects of data): read once per shell from the user's
// copy or the installation directory into a global table named by a
// prefix and the file's base name, and found again by that name.
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "chem/shell/chemtables.h"
#include "engine/io/read/rdsdtable.h"      // rdTableMol
#include "engine/projectfile/projread.h"   // rdBinaryAll
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"  // pageInput, PageOwnDataRead
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"   // dtTable
#include "engine/shell/vars/vkvars.h"
#include "engine/util/compressed.h"        // mcrypt_password
#include "tables/shell/rdtablecsv.h"

namespace systables {

const unsigned long long kInfoOff = 0x40000, kFresh = 0x100, kSystem = 1ULL << 52;
const unsigned long long kQuietMissing = SYSTABLE_QUIET_MISSING;
const unsigned long long kReaderOwn = 0x40000000;  // the table readers' option
const unsigned long long kProjectRead = 0x2000000000000004ULL;
const unsigned int kSystemFlags = 0x48;

int tableIndex(const std::string& name) {
  int index = -1;
  return fnimna(name.c_str(), &index) == WD_TABLE ? index : -1;
}

// The table record and every column and header record get (or lose) bits.
void flagTable(S_VATB* t, unsigned int bits, bool on) {
  if (on) t->flags |= bits;
  else t->flags &= ~bits;
  for (int k = 0; t->tb && k < t->nCol + t->nHeader; k++) {
    S_VAANY* d = static_cast<S_VAANY*>(t->tb[k]);
    if (!d) continue;
    if (on) d->flags |= bits;
    else d->flags &= ~bits;
  }
}

// The shell state a read changes, put back on every way out: the variable
// nesting level (the table is made global) and, when asked, l_info.
struct ReadState {
  int level;
  S_VALO* info = nullptr;
  unsigned char savedInfo = 0;
  explicit ReadState(bool infoOff) : level(sh->macroLevel) {
    sh->macroLevel = 0;
    if (infoOff && (info = static_cast<S_VALO*>(settingRecord("l_info", WD_LOGICAL)))) {
      savedInfo = info->value;
      info->value = 0;
    }
  }
  ~ReadState() {
    sh->macroLevel = level;
    if (info) info->value = savedInfo;
  }
  ReadState(const ReadState&) = delete;
  ReadState& operator=(const ReadState&) = delete;
};

// The key of enciphered input, set for one read only.
struct Password {
  explicit Password(const char* key) { mcrypt_password = key; }
  ~Password() { mcrypt_password = nullptr; }
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;
};

// The user's own copy of file when there is one; never for page input,
// which reads only the installation's data.
std::string userCopy(const char* file) {
  if (pageInput()) return std::string();
  const char* dir = settingText("s_userDir");
  if (!dir || !*dir) return std::string();
  std::string path = std::string(dir) + "/" + file;
  return KivDir::fileExists(path.c_str()) ? path : std::string();
}

std::string installed(const char* dir, const char* file) {
  std::string path = dir ? dir : "";
  if (!path.empty() && path.back() != '/') path += '/';
  return path + file;
}

int readFile(const std::string& path, const std::string& name, bool chemical, unsigned long long options) {
  if (chemical) return rdTableMol(path.c_str(), name.c_str(), false, options | kReaderOwn, nullptr, nullptr);
  if (KivDir::guessType(KivString(path.c_str())) == FileFormatVekBinary)
    return rdBinaryAll(path.c_str(), kProjectRead, nullptr, nullptr);
  // The shipped text tables are tab-separated with a header line and
  // "#" comment lines.
  unsigned long long csv = CSV_HEADER | ((options & kInfoOff) ? CSV_MUTE : 0ULL);
  return vkRdTableCsv('\t', path.c_str(), name.c_str(), "#", 0, csv);
}

}  // namespace systables

using namespace systables;

S_VATB* rdGetTable(const char* dir, const char* file, bool chemical, const char* password,
                   unsigned long long options, const char* prefix) {
  if (!sh || !file || !*file) return nullptr;
  std::string name = std::string(prefix ? prefix : "") + KivDir::fileNameSplit(KivString(file)).c_str();
  ReadState state((options & kInfoOff) != 0);
  int index = tableIndex(name);
  if (index >= 0 && (options & kFresh)) {
    // Leave for this one deletion the mark that makes delete refuse it.
    flagTable(&sh->vatb[index], VA_PROTECTED, false);
    dtTable(index, 1);
    index = tableIndex(name);
  }
  if (index >= 0) return &sh->vatb[index];
  std::string path = userCopy(file);
  int ok;
  if (!path.empty()) {
    Password key(password);
    ok = readFile(path, name, chemical, options & ~kQuietMissing);
  } else {
    path = installed(dir, file);
    // Data whose absence has a fallback of its own: no reader message.
    if ((options & kQuietMissing) && !KivDir::fileExists(path.c_str())) return nullptr;
    // The engine's own data below the installation directory, under a
    // name fixed in its code, is read for page input too.
    PageOwnDataRead own;
    Password key(password);
    ok = readFile(path, name, chemical, options & ~kQuietMissing);
  }
  if (!ok) return nullptr;
  index = tableIndex(name);
  if (index < 0) {
    wrer(" Absurd in rdGetTable. \n");
    return nullptr;
  }
  S_VATB* t = &sh->vatb[index];
  if (options & kSystem) flagTable(t, kSystemFlags, true);
  return t;
}
