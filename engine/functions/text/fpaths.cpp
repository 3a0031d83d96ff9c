// Extension and Path: the extension and directory parts of file names,
// the current directory, absolute and standardized paths, the folder of
// the preference file and of the script opened last. Under the start-up
// mark Path answers as if the current folder could not be read and tells
// nothing of the local preference and script folders.
#include <cstring>
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "engine/functions/text/dirpaths.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "engine/functions/objects/fnresult.h"

namespace fpaths {

const char* const kExtensionSyntax =
    "Syntax:\n Extension( <s_|S_filename> ) => <s_|S_fileExtWithDot>\n Extension( <s_|S_filename> dot ) => "
    "<s_|S_fileExtWithoutDot>\n";

const char* const kPathSyntax =
    "Syntax:\n Path( <s_path/file.ext> ) -> s_path\n Path( <s_relOrAbsFileName> full ) -> s_fullPathFileName "
    "#extends relative names to current directory \n Path( <s_path> fix ) -> s_nicePath \n Path( <T_db_index> "
    ") -> s_path_of_db_file\n Path( [directory] ) -> s_currentDirectory\n Path( preference ) -> "
    "s_vekPrefFileDir\n Path( origin [<s_script_with_arguments>] ) -> s_pathToExecutable_plus_args  # old "
    "versions: Path(unix) Path(macro)\n Path( last ) -> s_lastScriptFilePath (see also File(last))\n";


// The extension part of name, without its dot when asked; null when the
// name could not be split.
const char* extensionOf(const char* name, bool withoutDot) {
  if (!finadiv(name ? name : "", &sh->fina)) return nullptr;
  const char* ext = sh->fina.ext ? sh->fina.ext : "";
  return withoutDot && ext[0] ? ext + 1 : ext;
}

int extensionOfText(S_CMWD* w, const char* name, bool withoutDot) {
  const char* ext = extensionOf(name, withoutDot);
  return ext ? fnStringResult(w, ext) : 0;
}

int extensionOfArray(S_CMWD* w, const S_VASTAY* a, bool withoutDot) {
  S_VASTAY* r = mkbfstay(a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) {
    const char* ext = extensionOf(a->pt[i], withoutDot);
    if (!ext) return 0;
    r->pt[i] = bstrdup(ext);
    if (!r->pt[i]) return 0;
  }
  w->value = r;
  return 1;
}

// The current directory; page input is answered as if it could not be read.
int currentDirectory(S_CMWD* w) {
  if (pageInput()) return fnStringResult(w, "");
  char* d = dir_current(1);
  return d ? fnStringResult(w, d) : 0;
}

// 3. A path with full, simple or fix.
int pathByKeyword(S_CMWD* w, const char* path, const S_CMWD* keyword) {
  if (isKeywordOf(keyword, "simple")) return fnStringResult(w, path);
  if (isKeywordOf(keyword, "fix")) {
    char* s = dir_standardize_path(path, 1);
    return s ? fnStringResult(w, s) : 0;
  }
  if (isKeywordOf(keyword, "full")) {
    // Page input is not told the current folder: a relative name stays so.
    if (pageInput() && !KivDir::isAbsolutePath(KivString(path))) return fnStringResult(w, path);
    char* s = dir_make_absolute_path(path, 1);
    return s ? fnStringResult(w, s) : 0;
  }
  return wrer("[3976] wrong arguments. %s", kPathSyntax);
}

// A text with a blank in it in double quotes, for macro.
void appendArgument(std::string* out, const char* text, bool quote) {
  if (!text) text = "";
  bool wrap = quote && std::strchr(text, ' ');
  if (wrap) *out += '"';
  *out += text;
  if (wrap) *out += '"';
  *out += ' ';
}

// origin, unix, macro: the program's path with blanks escaped, then the
// texts of the following words. The plug-in has no program file of its
// own: the path part is empty.
int programWithArguments(S_CMWD* w, const S_CMWD* keyword, const S_CMWD* rest) {
  std::string out;
  const char* program = "";
  for (const char* p = program; *p; p++) {
    if (*p == ' ') out += '\\';
    out += *p;
  }
  bool quote = isKeywordOf(keyword, "macro");
  if (rest) out += ' ';
  for (const S_CMWD* a = rest; a; a = a->next) {
    if ((a->type == WD_STRCONST || a->type == WD_STRING) && a->value) {
      appendArgument(&out, static_cast<const S_VAST*>(a->value)->vu, quote);
    } else if ((a->type == WD_SARRAYCONST || a->type == WD_SARRAY) && a->value) {
      const S_VASTAY* s = static_cast<const S_VASTAY*>(a->value);
      for (int i = 0; i < s->size; i++) appendArgument(&out, s->pt[i], quote);
    }
  }
  return fnStringResult(w, out.c_str(), out.size());
}

const char* settingText(const char* name) {
  int type = WD_UNKNOWN;
  const S_VAST* v = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  return v && type == WD_STRING && v->vu ? v->vu : "";
}

// The folder of the preference file: the user's config folder holding
// ini.vkb, else the program's home holding ini.vek; 0 without a message.
int preferenceDirectory(S_CMWD* w) {
  if (pageInput()) return 0;
  const char* user = settingText("s_userDir");
  if (user && user[0]) {
    std::string config = std::string(user) + "config";
    if (KivDir::isDirectory(KivString(config.c_str())) && KivDir::isReadable((config + "/ini.vkb").c_str()))
      return fnStringResult(w, (config + "/").c_str());
  }
  const char* home = settingText("s_vekhome");
  if (home && home[0]) {
    std::string dir = home;
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    if (KivDir::isDirectory(KivString(dir.c_str())) && KivDir::isReadable((dir + "/ini.vek").c_str())) {
      std::string r = home;
      if (r.back() != '/' && r.back() != '\\') r += '/';
      return fnStringResult(w, r.c_str());
    }
  }
  return 0;
}

// The folder of the script opened last, with its final "/".
int lastScriptDirectory(S_CMWD* w) {
  if (pageInput() || !sh->lastScript[0]) return fnStringResult(w, "");
  KivString dir;
  KivDir::fileNameSplit(KivString(sh->lastScript), &dir);
  return fnStringResult(w, dir.isNull() ? "" : dir.c_str());
}

// 5, 6. One keyword, perhaps with further words.
int pathOfKeyword(S_CMWD* w, const S_CMWD* keyword, const S_CMWD* rest) {
  if (isKeywordOf(keyword, "directory")) return currentDirectory(w);
  if (isKeywordOf(keyword, "origin unix macro")) return programWithArguments(w, keyword, rest);
  if (isKeywordOf(keyword, "preference")) return preferenceDirectory(w);
  if (isKeywordOf(keyword, "last")) return lastScriptDirectory(w);
  return wrer("[3976] wrong arguments. %s", kPathSyntax);
}

}  // namespace fpaths

int f_eXTENSION(S_CMWD* w) {
  using namespace fpaths;
  long long slot[12];
  if (tryLineInto({"s(s)", -1, nullptr}, slot)) return extensionOfText(w, fnSlotPointer<const char*>(slot[0]), false);
  if (tryLineInto({"s(sc)", 1, "dot"}, slot)) return extensionOfText(w, fnSlotPointer<const char*>(slot[0]), true);
  if (tryLineInto({"S(S)", -1, nullptr}, slot)) return extensionOfArray(w, fnSlotPointer<const S_VASTAY*>(slot[0]), false);
  if (tryLineInto({"S(Sc)", 1, "dot"}, slot)) return extensionOfArray(w, fnSlotPointer<const S_VASTAY*>(slot[0]), true);
  return wrer("wrong arguments. %s", kExtensionSyntax);
}

int f_pATH(S_CMWD* w) {
  using namespace fpaths;
  long long slot[12];
  if (tryLineInto({"s(s)", -1, nullptr}, slot)) {
    const char* name = fnSlotPointer<const char*>(slot[0]);
    if (!finadiv(name ? name : "", &sh->fina)) return 0;
    return fnStringResult(w, sh->fina.dir ? sh->fina.dir : "");
  }
  // Index tables link no database files yet: a table has no such path.
  if (tryLineInto({"s(T)", -1, nullptr}, slot)) return 0;
  if (tryLineInto({"s(sc)", -1, nullptr}, slot))
    return pathByKeyword(w, fnSlotPointer<const char*>(slot[0]) ? fnSlotPointer<const char*>(slot[0]) : "",
                         fnSlotPointer<const S_CMWD*>(slot[1]));
  if (tryLineInto({"s()", -1, nullptr}, slot)) return currentDirectory(w);
  if (tryLineInto({"s(c)", -1, nullptr}, slot)) return pathOfKeyword(w, fnSlotPointer<const S_CMWD*>(slot[0]), nullptr);
  if (tryLineInto({"s(c..)", -1, nullptr}, slot))
    return pathOfKeyword(w, fnSlotPointer<const S_CMWD*>(slot[0]), fnSlotPointer<const S_CMWD*>(slot[1]));
  return wrer("[3976] wrong arguments. %s", kPathSyntax);
}
