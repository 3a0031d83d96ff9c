// PDB entry files. The directory list of the style ("|"-separated) is
// searched in order; in each directory the plain name is tried first, then
// the layout of the style. A web template is filled with the code as text
// (never as a printf format), only for a well-formed code, and page input
// tries no remote directory at all.
#include "engine/functions/text/pdbentry.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/urladdr.h"

namespace {

// The PDB entry of the default file extensions.
const char kPdbExtension[] = ".pdb";

enum { STYLE_FLAT = 0, STYLE_ENT = 1, STYLE_DIVIDED = 2, STYLE_DIVIDED_Z = 3,
       STYLE_DIVIDED_GZ = 4, STYLE_FTP = 5, STYLE_WEB = 6 };

int pdbStyle() {
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("pdbDirStyle", &type));
  return type == WD_PREFERENCE && p ? p->current : STYLE_WEB;
}

std::vector<std::string> pdbDirectories(int style) {
  const char* name = style == STYLE_FTP ? "s_pdbDirFtp" : style == STYLE_WEB ? "s_pdbDirWeb" : "s_pdbDir";
  int type = 0;
  const S_VAST* v = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  std::string list = v && type == WD_STRING && v->vu ? v->vu : "";
  std::vector<std::string> dirs;
  for (size_t from = 0;;) {
    size_t bar = list.find('|', from);
    dirs.push_back(list.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return dirs;
}

// A scratch copy that lives for the current command.
const char* keptCopy(const std::string& s) {
  const char* c = scratchCopy(s.c_str(), s.size());
  return c ? c : "";
}

std::string withSlash(const std::string& dir) {
  return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

// A code of the archive: a digit and three letters or digits.
bool wellFormedCode(const std::string& code) {
  if (code.size() != 4 || !isdigit(static_cast<unsigned char>(code[0]))) return false;
  for (size_t i = 1; i < 4; i++)
    if (!isalnum(static_cast<unsigned char>(code[i]))) return false;
  return true;
}

// The template with every "%s" replaced by the code.
std::string fillTemplate(const std::string& format, const std::string& code) {
  std::string out;
  for (size_t i = 0; i < format.size(); i++) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += code;
      i++;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The layout attempt of a four-character code in directory dir.
char* codeAttempt(unsigned long long flags, S_FINA* fina, int style, const std::string& dir,
                  const std::string& code) {
  char* r = nullptr;
  const char* d = keptCopy(dir);
  switch (style) {
    case STYLE_FLAT:
      if (!fina->dir || !*fina->dir) fina->dir = keptCopy(withSlash(dir));
      return dual_open(flags, fina, d, ".pdb", nullptr);
    case STYLE_ENT:
    case STYLE_DIVIDED:
    case STYLE_DIVIDED_Z:
    case STYLE_DIVIDED_GZ:
    case STYLE_FTP:
      if (style == STYLE_ENT) {
        if (!fina->dir || !*fina->dir) fina->dir = keptCopy(withSlash(dir));
      } else {
        if (style >= STYLE_DIVIDED_Z && (!fina->comp || !*fina->comp))
          fina->comp = style == STYLE_DIVIDED_Z ? ".Z" : ".gz";
        fina->dir = keptCopy(dir + "/" + code.substr(1, 2) + "/");
      }
      fina->base = keptCopy("pdb" + code);
      r = dual_open(flags, fina, d, ".ent", nullptr);
      if (!r && (style == STYLE_FTP || urlIsURL(dir.c_str()))) fina->base = keptCopy(code);
      return r;
    case STYLE_WEB:
      if (!wellFormedCode(code)) return nullptr;
      fina->dir = keptCopy(fillTemplate(dir, code));
      r = dual_open(flags, fina, nullptr, nullptr, nullptr);
      if (!r) fina->base = keptCopy(code);
      return r;
    default:
      return nullptr;
  }
}

// The layout attempt of an archive name such as pdb1abc.
char* archiveAttempt(unsigned long long flags, S_FINA* fina, int style, const std::string& dir,
                     const std::string& name) {
  if (style == STYLE_DIVIDED) fina->dir = keptCopy(dir + "/" + name.substr(4, 2) + "/");
  else if (style != STYLE_ENT) return nullptr;
  return dual_open(flags, fina, keptCopy(dir), ".ent", nullptr);
}

}  // namespace

char* vkopen_pdb(unsigned long long flags, S_FINA* fina) {
  if (!sh || !fina) return nullptr;
  int style = pdbStyle();
  bool page = pageInput() != 0;
  if (page && style >= STYLE_FTP) return nullptr;
  const std::string saved = fina->base ? fina->base : "";
  // Each directory starts from the record as given: the layout of the one
  // before must not leave its subdirectory or suffix behind.
  const char* savedDir = fina->dir;
  const char* savedComp = fina->comp;
  for (const std::string& dir : pdbDirectories(style)) {
    if (page && urlIsURL(dir.c_str())) continue;
    fina->base = keptCopy(saved);
    fina->dir = savedDir;
    fina->comp = savedComp;
    // A web template is no directory: the plain names are not tried in it.
    if (style != STYLE_WEB) {
      if (char* r = dual_open(flags, fina, dir.c_str(), kPdbExtension, nullptr)) return r;
      if (char* r = dual_open(flags, fina, dir.c_str(), ".pdb", nullptr)) return r;
    }
    char* r = nullptr;
    if (saved.size() == 4) r = codeAttempt(flags, fina, style, dir, saved);
    else if (saved.size() == 7 && !saved.compare(0, 3, "pdb")) r = archiveAttempt(flags, fina, style, dir, saved);
    if (r) return r;
  }
  return nullptr;
}
