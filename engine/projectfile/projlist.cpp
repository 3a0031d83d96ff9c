// Listing a project's records on the screen or into a table, compressing a
// file with gzip, and the fix command's version keyword.
#include "engine/projectfile/projlist.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"  // fixSlidesVek_3_4
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/urladdr.h"  // urlShown
#include "engine/util/zwrap.h"
#include "tables/shell/vektable.h"

const char* listedKindName(int kind) {
  static char name[24];
  if ((kind >= 6 && kind <= 35) || (kind >= 38 && kind <= 42)) {
    // The shell's ten-character type name without its padding.
    std::snprintf(name, sizeof name, "%s", ic2name(kind | 1));
    for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; n--) name[n - 1] = '\0';
    return name;
  }
  switch (kind) {
    case 36:
    case 37: return "object";
    case 43: return "graphical view";
    case 44: return "conformational stack";
    case 45: return "tethers information";
    case 46: return "GUI layout";
    case 47: return "2D graphical labels";
    case 48: return "user information";
    case 49: return "user comments";
    case 50: return "aselection";
    case 51: return "vselection";
    case 53: return "drestrain information";
    default: return nullptr;  // 52, 54 and unknown kinds
  }
}

namespace projlist {

bool shortSkips(int kind) {
  switch (kind) {
    case 7: case 9: case 19: case 43: case 45: case 46: case 47: case 53: return true;
    default: return false;
  }
}

struct Row {
  KivStringVector names, types;
  NumVector<int> sizes, marks;
};

// The listing table: four columns and the double-click command.
int makeTable(const char* tableName, const char* file, const Row& rows) {
  VekTable t;
  t.makeInShell(KivString(tableName), rows.names.size(), false);
  if (t.isNull()) return 0;
  if (!t.addSarrayColumn("name", rows.names, -1, 0) || !t.addSarrayColumn("type", rows.types, -1, 0) ||
      !t.addIarrayColumn("size", rows.sizes, -1, 0) || !t.addIarrayColumn("vkbidx", rows.marks, -1, 0)) {
    VekTable::killInShell(t);
    return wrer("[4024] unable to create columns.\n");
  }
  KivString command = KivStringRep("read binary \"%1\" name=%%@.name[%#] only").arg(KivString(file));
  t.addSHeader("doubleClick", command, -1, 0);
  return 1;
}

}  // namespace projlist

int listBinaryFile(const char* file, const char* tableName, unsigned long long flags, int* rows) {
  if (rows) *rows = 0;
  S_VKBNFILE f;
  if (!file || !binopen(file, 0, &f)) return wrer("cannot open '%s' for reading", urlShown(file).c_str());
  if (!tableName) wrou("Binary file version: %d\n", f.version);
  projlist::Row r;
  int n = 0;
  for (int i = 0; i < f.nEntries; i++) {
    const S_VKDIRENTRY& e = f.dir_list[i];
    const char* type = listedKindName(e.kind);
    if (!type || ((flags & LB_SHORT) && projlist::shortSkips(e.kind))) continue;
    int mark = (e.flags & DE_FLAG8) ? 1 : 0;
    n++;
    if (tableName) {
      r.names.append(KivString(e.name));
      r.types.append(KivString(type));
      r.sizes.append(e.size);
      r.marks.append(mark);
    } else {
      wrou("%4d %-30s %-15s %10d %10d\n", n, e.name, type, e.size, mark);
    }
  }
  binclose(&f, 0);
  if (tableName && !projlist::makeTable(tableName, file, r)) return 0;
  if (rows) *rows = n;
  return 1;
}

int vkListBinary(unsigned long long flags) {
  if (gecmop(cm_only) || gecmop(cm_minimize)) flags |= LB_SHORT;
  const char* name = geopst(cm_name);
  const char* given = gelsst("vek.vkb");
  std::string file = given ? given : "vek.vkb";
  if (!KivDir::fileExists(file.c_str())) {
    size_t slash = file.rfind('/'), dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".vkb";
  }
  if (!pageMayRead(file.c_str())) return 0;
  const char* table = (flags & LB_SCREEN) ? nullptr : (name ? name : "FileContents");
  int rows = 0;
  if (!listBinaryFile(file.c_str(), table, flags, &rows)) return 0;
  if (table && settingOn("l_info")) wrou(" Info> %d objects from %s kept in %s\n", rows, file.c_str(), table);
  return 1;
}

// ---- compress binary -------------------------------------------------------------

namespace projlist {

const char kCompressSyntax[] = "compress binary <s_inputfile> [filename=<s_gzipFileName>|delete]";

// Copies in to the gzip file out; its size, or -1.
long long gzipCopy(FILE* in, const std::string& out) {
  UGzipFile gz;
  if (!gz.open(KivString(out.c_str()), "wb")) return -2;
  static char block[262144];
  size_t n;
  bool ok = true;
  while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = gz.writeBytes(static_cast<int>(n), block);
  if (std::ferror(in)) ok = false;
  if (!gz.close()) ok = false;
  return ok ? KivDir::fileSize(out.c_str()) : -1;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

KivString bytes(long long n) { return KivStringRep("%1").byteSize(static_cast<long>(n)).s(); }

}  // namespace projlist

int vkCompressZlib() {
  using namespace projlist;
  const char* output = geopst(cm_filename);
  bool replace = gecmop(cm_delete) != 0;
  const char* given = gecmst(nullptr);
  if (!given) return wrer("file not specified. %s", kCompressSyntax);
  // The command writes and deletes files: never for a page's script.
  if (pageInput()) return wrer(PAGE_WRITE_REFUSED, urlShown(given).c_str());
  std::string input = given;
  std::string out;
  if (output && KivDir::standardize(output) == KivDir::standardize(given)) replace = true;
  if (output && !replace) {
    out = output;
  } else if (!replace) {
    out = input + ".gz";
    if (KivDir::fileExists(out.c_str()))
      return wrer("implicit output file %s already exists. Please specify the output file explicitly.",
                  out.c_str());
  } else {
    KivString t = KivDir::tempFileName("tmpgz", directoryOf(input).c_str(), false);
    if (t.isNull()) return wrer("cannot open file %s for writing.", "tmpgz");
    out = t.c_str();
  }
  long long before = KivDir::fileSize(input.c_str());
  FILE* in = std::fopen(input.c_str(), "rb");
  if (!in) {
    if (replace) KivDir::deleteFile(out.c_str());
    return wrer("cannot open file %s for reading.", urlShown(input.c_str()).c_str());
  }
  long long after = gzipCopy(in, out);
  std::fclose(in);
  if (after == -2) {
    if (replace) KivDir::deleteFile(out.c_str());
    return wrer("cannot open file %s for writing.", out.c_str());
  }
  // The input is replaced only by a complete compressed copy.
  if (after < 0) {
    KivDir::deleteFile(out.c_str());
    return wrer("compression not successful");
  }
  if (replace) {
    // rename replaces the input in one step: it is never lost in between.
    if (std::rename(out.c_str(), input.c_str()) != 0) {
      KivDir::deleteFile(out.c_str());
      return wrer("unable to modify file %s", input.c_str());
    }
  }
  if (settingOn("l_info")) {
    if (replace)
      wrou("%s", KivStringRep(" Info> File %3 succesfully compressed from %1 to %2.\n")
                     .arg(bytes(before), bytes(after), KivString(input.c_str()))
                     .cs());
    else
      wrou("%s", KivStringRep(" Info> File %3 (%1) succesfully compressed to %4 (%2).\n")
                     .arg(bytes(before), bytes(after), KivString(input.c_str()), KivString(out.c_str()))
                     .cs());
  }
  return 1;
}

// ---- fix version -------------------------------------------------------------------

int vkFixVersionVek_3_4() {
  if (gecmii(0) != 34) return wrer("wrong version.");
  // The slides live with the display, above this folder.
  return fixSlidesVek_3_4();
}
