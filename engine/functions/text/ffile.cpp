// File: the status text, kind, length and age of a file, the script
// opened last and the files objects and shell values were read from;
// guessFileType, the content sniffer; and the two name classifiers. Under
// the start-up mark a file outside the viewer's private directory is
// answered as missing and local paths are not told: source files keep
// only their base names.
#include "engine/functions/text/ffile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/functions/objects/fnresult.h"

namespace ffile {

const char* const kFileSyntax =
    "Syntax: \n File( <s_file> ) => <s_info> : \"t r w x size\"\n File( <s_file> type ) => <s_type>\n File( "
    "<s_file> \"length\"|\"time\") => i_size or i_timeModified\n File( <vekObject> ) => <s_sourceFileName>\n "
    "File( <T_index> database ) => <s_sourceDbFile>\n File( last ) => s_lastScriptFileCalled\n File( <os1_> map "
    "table ...) => s_sourceFilename\n";

// Longest name the length and time form accepts.
const int kMaxName = 256;

int fileWrong() { return wrer("[4042] wrong arguments. %s", kFileSyntax); }

int countOut(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

char kindOf(mode_t m) {
  if (S_ISREG(m)) return 'f';
  if (S_ISDIR(m)) return 'd';
  if (S_ISFIFO(m)) return 'p';
  if (S_ISBLK(m)) return 'b';
  if (S_ISCHR(m)) return 'c';
  return '?';
}

// 1. "t r w x size"; the rights of the class the real user belongs to.
std::string statusText(const char* name) {
  std::string copy = name;
  if (!copy.empty() && (copy.back() == '/' || copy.back() == '\\')) copy.pop_back();
  struct stat st;
  if (!pageMayReadQuietly(copy.c_str()) || stat(copy.c_str(), &st) != 0) return "- - - - 0";
  unsigned r = S_IROTH, wr = S_IWOTH, x = S_IXOTH;
  if (st.st_uid == getuid()) {
    r = S_IRUSR, wr = S_IWUSR, x = S_IXUSR;
  } else if (st.st_gid == getgid()) {
    r = S_IRGRP, wr = S_IWGRP, x = S_IXGRP;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%c %c %c %c %ld", kindOf(st.st_mode), (st.st_mode & r) ? 'r' : '-',
                (st.st_mode & wr) ? 'w' : '-', (st.st_mode & x) ? 'x' : '-', static_cast<long>(st.st_size));
  return text;
}

// The first marker of a piece: its kind, or null.
const char* pieceKind(const char* p, size_t n) {
  if (std::strncmp(p, "$RXN", 4) == 0) return "rxn";
  if (std::strncmp(p, "ATOM", 4) == 0) return "pdb";
  if (std::strncmp(p, "@<TRIPOS>", 9) == 0) return "mol2";
  if (std::strncmp(p, "M  END", 6) == 0) return "mol";
  static const char kHtml[] = "<html>";
  for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '<', n - static_cast<size_t>(q - p))));
       q++) {
    if (static_cast<size_t>(p + n - q) < 6) break;
    int k = 1;
    while (k < 6 && std::tolower(static_cast<unsigned char>(q[k])) == kHtml[k]) k++;
    if (k == 6) return "html";
  }
  return nullptr;
}

// 5. Size or modification time; -1 when the status cannot be read.
int lengthOrTime(S_CMWD* w, const char* name, const char* what) {
  int n = static_cast<int>(std::strlen(name));
  if (n > kMaxName) {
    wrer(" file name length (l=%d) exceeds %d\n", n, kMaxName);
    return fileWrong();
  }
  bool length = std::strcmp(what, "length") == 0;
  if (!length && std::strcmp(what, "time") != 0) return fileWrong();
  struct stat st;
  if (!pageMayReadQuietly(name) || stat(name, &st) != 0) return countOut(w, -1);
  if (length) return countOut(w, static_cast<long long>(st.st_size));
  return countOut(w, static_cast<int>(st.st_mtime));
}

// 3. last or binary.
int rememberedPath(S_CMWD* w, const S_CMWD* keyword) {
  if (isKeywordOf(keyword, "last")) return fnStringResult(w, pageInput() ? "" : sh->lastScript);
  // No project file has been read in this engine yet.
  if (isKeywordOf(keyword, "binary")) return fnStringResult(w, "");
  return fileWrong();
}

// A source file's name as the current input may see it.
int sourceName(S_CMWD* w, const char* name) {
  if (!name) return fnStringResult(w, "");
  if (pageInput()) {
    const char* base = name;
    for (const char* p = name; *p; p++)
      if (*p == '/' || *p == '\\') base = p + 1;
    name = base;
  }
  return fnStringResult(w, name);
}

// 4. The source file of the last object marked at object level.
int objectSource(S_CMWD* w, const S_VASLAT* selection) {
  int slot = selection ? selection->slot : 0;
  if (slot <= 0 || slot >= 32 || sh->slotLevel[slot] != LEVEL_OBJECT)
    return wrer("[3643] object selection level expected");
  const char* last = "";
  int marked = 0;
  for (const S_OB* o = sh->firstObject; o; o = o->next)
    if (o->selMask & (1u << slot)) {
      marked++;
      last = o->sourceFile;
    }
  if (marked > 1 && settingOn("l_warn"))
    wrwarn(" Warning> [445] more than 1 obj.selected. Only the last object's filename is returned\n");
  return sourceName(w, last);
}

// The source file kept by the record of a matched value letter.
const char* recordSource(char letter, const void* r) {
  switch (letter) {
    case 'g': return static_cast<const S_VAGROB*>(r)->filename;
    case 'T': return static_cast<const S_VATB*>(r)->sourceFile;
    case 'A': return static_cast<const S_VAAL*>(r)->sourceFile;
    case 'M': return static_cast<const S_VAMT*>(r)->sourceFile;
    case 'm': return static_cast<const S_VAMP*>(r)->sourceFile;
    case 'h': return static_cast<const S_VAPF*>(r)->sourceFile;
    case 'S': return static_cast<const S_VASTAY*>(r)->sourceFile;
    case 'D': return static_cast<const S_VADBAY*>(r)->sourceFile;
    case 'I': return static_cast<const S_VAIIAY*>(r)->sourceFile;
    default: return nullptr;
  }
}

bool extensionIs(const KivString& ext, const char* what, bool anyCase) {
  if (ext.isNull()) return false;
  return anyCase ? strcasecmp(ext.c_str(), what) == 0 : std::strcmp(ext.c_str(), what) == 0;
}

}  // namespace ffile

KivString guessFileType(const KivString& path) {
  using namespace ffile;
  if (path.isNull()) return KivString();
  // Only regular files are read: a FIFO would block, a device never end.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return KivString();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return KivString();
  KivFileFormat kind = KivDir::guessType(f);
  if (kind != FileFormatUnknown) {
    KivString ext = KivDir::formatExtension(kind);
    if (!ext.isNull()) {
      std::fclose(f);
      return ext;
    }
  }
  std::rewind(f);
  char piece[1024];
  const char* found = nullptr;
  while (!found && std::fgets(piece, sizeof piece, f)) found = pieceKind(piece, std::strlen(piece));
  std::fclose(f);
  return found ? KivString(found) : KivString();
}

int isDataFile(const char* name) {
  KivString ext;
  KivDir::fileNameSplit(KivString(name ? name : ""), nullptr, &ext);
  if (ext.isNull() || ext.isEmpty()) return 0;
  return !ffile::extensionIs(ext, ".vek", false) && !ffile::extensionIs(ext, ".cgi", true);
}

int isVekScript(const char* name) {
  KivString ext;
  KivString base = KivDir::fileNameSplit(KivString(name ? name : ""), nullptr, &ext);
  if (ffile::extensionIs(ext, ".vek", true) || ffile::extensionIs(ext, ".cgi", true)) return 1;
  return !base.isNull() && base.startsWith("_");
}

int f_fILE(S_CMWD* w) {
  using namespace ffile;
  long long s[12];
  if (tryLineInto({"s(s)", -1, nullptr}, s)) {
    const char* name = fnSlotPointer<const char*>(s[0]);
    return fnStringResult(w, statusText(name ? name : "").c_str());
  }
  if (tryLineInto({"s(s{type})", -1, nullptr}, s)) {
    const char* name = fnSlotPointer<const char*>(s[0]);
    KivString kind;
    if (name && pageMayReadQuietly(name)) kind = guessFileType(KivString(name));
    return fnStringResult(w, kind.isNull() ? "unknown" : kind.c_str());
  }
  if (tryLineInto({"s(c)", -1, nullptr}, s)) return rememberedPath(w, fnSlotPointer<const S_CMWD*>(s[0]));
  if (tryLineInto({"s(a)", -1, nullptr}, s)) return objectSource(w, fnSlotPointer<const S_VASLAT*>(s[0]));
  if (tryLineInto({"i(ss)", -1, nullptr}, s)) {
    const char* name = fnSlotPointer<const char*>(s[0]);
    const char* what = fnSlotPointer<const char*>(s[1]);
    return lengthOrTime(w, name ? name : "", what ? what : "");
  }
  // 6-15. The prototype's letter is the kind of the record; an index
  // table's database files are linked by the index reader, which no table
  // has yet: form 8 cannot be served.
  static const char* const kSources[] = {"s(g)", "s(T)", "s(Tc)", "s(A)", "s(M)", "s(m)", "s(h)", "s(S)", "s(D)", "s(I)"};
  for (const char* p : kSources) {
    if (!tryLineInto({p, -1, nullptr}, s)) continue;
    if (p[3] == 'c') return fileWrong();
    const void* record = fnSlotPointer<const void*>(s[0]);
    return sourceName(w, record ? recordSource(p[2], record) : nullptr);
  }
  return fileWrong();
}
