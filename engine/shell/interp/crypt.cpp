// The crypt command: scrambles a string variable in place, or a file into
// its partner name (name.e, or name without its ".e"), under the key given
// with key=. The transformation undoes itself under the same key. A file
// is written whole to a temporary file beside it and renamed only then,
// so a failed read or write leaves both names as they were.
#include "engine/shell/interp/crypt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/encipher.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"

namespace crypt_cmd {

enum { BLOCK = 10240 };

// The scrambler state of one command; the offset runs on from block to
// block.
struct Scrambler {
  unsigned char pairs[CRYPT_PAIRS];
  unsigned char mask[CRYPT_MASK];
  int offset = 0;
  int step = 0;
  void apply(char* text, long n) { offset = crypt_buffer(text, n, offset, step, pairs, mask); }
};

bool infoOn() { return settingOn("l_info"); }

// The option's word is a constant of the command line unless its record
// is one of the shell's string variables.
S_VAST* stringVariable(const S_CMWD* w) {
  S_VAST* v = static_cast<S_VAST*>(w->value);
  std::less<const S_VAST*> before;
  if (!v || !sh->vast || before(v, sh->vast) || !before(v, sh->vast + sh->nStrings)) return nullptr;
  return v;
}

int cryptString(Scrambler& s, S_VAST* v) {
  if (!pageMaySet(v->name)) return 0;
  if (v->vu && v->vu != sh->emptyText) s.apply(v->vu, static_cast<long>(std::strlen(v->vu)));
  if (infoOn()) wrou(" Info> string `%s' crypted in place\n", v->name);
  return 1;
}

// The system's reason after the command's prefix, on the error stream.
void systemError() {
  std::fprintf(stderr, " Error> in crypt: %s\n", std::strerror(errno));
  std::fflush(stderr);
}

// Copies in through the scrambler into out; false at a read or write error.
bool transform(Scrambler& s, FILE* in, FILE* out) {
  char block[BLOCK];
  for (;;) {
    size_t n = std::fread(block, 1, BLOCK, in);
    if (n) {
      s.apply(block, static_cast<long>(n));
      if (std::fwrite(block, 1, n, out) != n) return false;
    }
    if (n < BLOCK) return !std::ferror(in);
  }
}

// The file transformed into a temporary file beside it, which then takes
// the partner name; the old name goes last.
int cryptFile(Scrambler& s, const std::string& from, const std::string& to) {
  if (!pageMayWrite(from.c_str()) || !pageMayWrite(to.c_str())) return 0;
  FILE* in = efopen(from.c_str(), "rb");
  if (!in) return 0;
  std::string temp = to + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out) {
    systemError();
    if (fd >= 0) close(fd), unlink(temp.c_str());
    std::fclose(in);
    return wrer("[2504] cannot rename file from \"%s\" to \"%s\"\n\tHint: check write permissions for the directory",
                from.c_str(), to.c_str());
  }
  struct stat st;
  if (fstat(fileno(in), &st) == 0) fchmod(fd, st.st_mode & 07777);
  bool written = transform(s, in, out);
  std::fclose(in);
  if (std::fclose(out) != 0) written = false;
  if (!written) {
    systemError();
    unlink(temp.c_str());
    return wrer("cannot crypt file \"%s\": it is left as it was", from.c_str());
  }
  if (std::rename(temp.c_str(), to.c_str()) != 0) {
    systemError();
    unlink(temp.c_str());
    return wrer("[2504] cannot rename file from \"%s\" to \"%s\"\n\tHint: check write permissions for the directory",
                from.c_str(), to.c_str());
  }
  if (from != to) unlink(from.c_str());
  return 1;
}

}  // namespace crypt_cmd

using namespace crypt_cmd;

int vkCrypt() {
  const char* key = geopst(cm_key);
  if (!key) return wrer("[2501] password ( key=s_password ) is not defined");
  Scrambler s;
  if (!init_crypt(key, s.pairs, s.mask, &s.offset, &s.step)) return 0;
  if (S_CMWD* w = geopar(cm_string, WD_STRCONST)) {
    S_VAST* v = stringVariable(w);
    if (!v) return wrer("[2503] cannot crypt a constant string");
    return cryptString(s, v);
  }
  const char* file = gecmst(nullptr);
  if (!file) return wrer("[2505] file name is not defined");
  const std::string from = file;
  // The ending is judged on the base name: a file named ".e" is enciphered.
  size_t n = from.size();
  size_t slash = from.rfind('/');
  size_t base = slash == std::string::npos ? n : n - slash - 1;
  bool decrypt = base > 2 && from.compare(n - 2, 2, ".e") == 0;
  const std::string to = decrypt ? from.substr(0, n - 2) : from + ".e";
  if (!cryptFile(s, from, to)) return 0;
  if (infoOn())
    wrou(" Info> file `%s' %scrypted to `%s'. To %scrypt: crypt key=\"<pass>\" \"%s\"\n", from.c_str(),
         decrypt ? "de" : "en", to.c_str(), decrypt ? "en" : "de", to.c_str());
  return 1;
}
