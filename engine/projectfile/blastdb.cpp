// The protein database writer: one code byte per residue in the sequence
// file, the names and descriptions back to back in the header file, and
// an index file of big-endian counts and offset tables into both.
#include "engine/projectfile/blastdb.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/sequence/align/seqstore.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"

namespace blastdb {

// The two layouts: file extensions, alphabet and the code of other bytes.
struct DbLayout {
  const char* header;
  const char* sequence;
  const char* index;
  const char* access;
  const char* alphabet;
  unsigned char other;
};

const DbLayout kDefault = {".phr", ".psq", ".pin", ".psa", "ABCDEFGHIKLMNPQRSTVWXYZU*", 21};
const DbLayout kBold = {".ahd", ".bsq", ".atb", ".bsa", "ARNDCQEGHILKMFPSTWYVBZX*", 23};

const int kBoldMagic = 0x78857A4F;

void be32(std::string& b, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((u >> shift) & 0xff);
}

// A counted text: its length with the NUL, the text and the NUL, then with
// pad zero bytes until the text field fills a multiple of 4 bytes.
void counted(std::string& b, const std::string& text, bool pad) {
  be32(b, static_cast<int32_t>(text.size() + 1));
  b += text;
  b += '\0';
  if (pad)
    for (size_t n = text.size() + 1; n % 4; n++) b += '\0';
}

// The local time as asctime gives it, without the week day and line end.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[64];
  if (!asctime_r(&t, text)) return "";
  std::string s = text;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s.size() > 4 ? s.substr(4) : s;
}

// The header text of one sequence after its prefix: the name, or the name
// and description; with SEQUENCE.restoreOrigNames the Orig.name stands for
// the name and the description ends before its marker.
std::string headerText(const S_VASE* s) {
  std::string name = s->name;
  if (!s->de) return name;
  std::string de = s->de;
  static const char kMarker[] = " Orig.name: ";
  size_t at = de.find(kMarker);
  if (settingOn("SEQUENCE.restoreOrigNames") && at != std::string::npos) {
    size_t from = at + sizeof kMarker - 1;
    while (from < de.size() && de[from] == ' ') from++;
    size_t end = de.find_first_of(" \t\n", from);
    std::string orig = de.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!orig.empty()) name = orig;
    de.resize(at);
  }
  return name + " " + de;
}

const char* accessText(const S_VASE* s) { return s->seex ? s->seex->ac : nullptr; }

bool named(const S_VASE* s) { return s->name[0] != 0; }

// The files open while writing, closed on every way out.
struct Files {
  FILE* f[4] = {nullptr, nullptr, nullptr, nullptr};
  ~Files() {
    for (FILE*& p : f)
      if (p) std::fclose(p);
  }
};

bool put(FILE* f, const std::string& b) { return !f || std::fwrite(b.data(), 1, b.size(), f) == b.size(); }

}  // namespace blastdb

int vkWrIndexBlast() {
  using namespace blastdb;
  if (n_vase() == 0) return wrer("[2870] no sequences to write"), 0;
  const char* given = gecmst("def");
  std::string root = given ? given : "def";
  bool bold = gecmop(cm_bold) != 0;
  bool bare = gecmop(cm_new) != 0;
  const char* comment = geopst(cm_comment);
  const DbLayout& l = bold ? kBold : kDefault;

  unsigned char code[256];
  std::memset(code, l.other, sizeof code);
  for (int k = 0; l.alphabet[k]; k++) code[static_cast<unsigned char>(l.alphabet[k])] = static_cast<unsigned char>(k + 1);
  code[0] = 0;

  if (!finadiv(root.c_str(), &sh->fina)) return 0;
  std::string stem = std::string(sh->fina.dir ? sh->fina.dir : "") + (sh->fina.base ? sh->fina.base : "");
  std::string title = comment ? comment : (sh->fina.base ? sh->fina.base : "");

  bool access = false;
  for (int i = 0; i < sh->nSequences; i++)
    if (named(&sh->vase[i]) && accessText(&sh->vase[i])) access = true;

  // Creation order: header, sequence, accessibility, index file.
  Files files;
  const char* ext[4] = {l.header, l.sequence, l.access, l.index};
  const int number[4] = {2871, 2872, 2873, 2874};
  for (int k = 0; k < 4; k++) {
    if (k == 2 && !access) continue;
    std::string path = stem + ext[k];
    files.f[k] = efopen(path.c_str(), "wb");
    if (!files.f[k]) return wrer("[%d] couldn't open file \"%s\" for mode \"wb\"", number[k], path.c_str()), 0;
  }
  FILE* hf = files.f[0];
  FILE* sf = files.f[1];
  FILE* af = files.f[2];

  std::string zero(1, '\0');
  if (!put(sf, zero) || !put(af, zero)) return 0;
  std::vector<int32_t> hoff, soff;
  int32_t hpos = 0, spos = 1, total = 0, longest = 0, n = 0;
  std::string b;
  for (int i = 0; i < sh->nSequences; i++) {
    const S_VASE* s = &sh->vase[i];
    if (!named(s)) continue;
    b.clear();
    if (bold) b = ">";
    else if (!bare) b = "gnl|BL_ORD_ID|" + std::to_string(n) + " ";
    b += headerText(s);
    hoff.push_back(hpos);
    if (!put(hf, b)) return 0;
    hpos += static_cast<int32_t>(b.size());
    int len = s->se ? s->length : 0;
    b.assign(static_cast<size_t>(len) + 1, '\0');
    for (int k = 0; k < len; k++) b[static_cast<size_t>(k)] = static_cast<char>(code[static_cast<unsigned char>(s->se[k])]);
    soff.push_back(spos);
    if (!put(sf, b)) return 0;
    spos += len + 1;
    if (af) {
      const char* ac = accessText(s);
      std::string a = ac ? std::string(ac) + '\0' : std::string(static_cast<size_t>(len) + 1, '\0');
      if (!put(af, a)) return 0;
    }
    total += len;
    if (len > longest) longest = len;
    n++;
  }
  hoff.push_back(hpos);
  soff.push_back(spos);

  b.clear();
  be32(b, bold ? kBoldMagic : 3);
  be32(b, bold ? 3 : 1);
  counted(b, title, bold);
  if (!bold) counted(b, today(), false);
  be32(b, n);
  be32(b, total);
  be32(b, longest);
  for (int32_t v : bold ? soff : hoff) be32(b, v);
  for (int32_t v : bold ? hoff : soff) be32(b, v);
  if (!put(files.f[3], b)) return 0;
  bool closed = true;
  for (FILE*& p : files.f) {
    if (p && std::fclose(p) != 0) closed = false;
    p = nullptr;
  }
  if (!closed) return 0;

  if (settingOn("l_info")) {
    wrou(" Info> %s : %d sequences totalling %d letters (max.len.=%d)\n", root.c_str(), n, total, longest);
    if (access)
      wrou(" Info> 4 index files with root name  %s and extensions %s created\n", stem.c_str(),
           bold ? ".bsq .ahd .atb .bsa" : ".psq .phr .pin .psa");
    else
      wrou(" Info> 3 index files with root name  %s and extensions %s created (no accessibility data in sequences)\n",
           stem.c_str(), bold ? ".bsq .ahd .atb" : ".psq .phr .pin");
  }
  return 1;
}
