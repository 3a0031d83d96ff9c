// Fuzz harness of the sequence texts that page scripts hand to the engine:
// the first byte picks the reader, the rest is the text.
//  0: a sequence pattern made a profile (mkProfilePattern): on success one
//     row per position of the pattern's length, every value in [0, 1] and
//     every row's sum at most 1;
//  1: a start-codon text for the six-frame search of a fixed sequence: 1
//     with a table whose frames lie inside the sequence and hold letters,
//     or 0 after the message;
//  2: Tr321 of the text: at most one letter per letter of the text;
//  3: VekSequence of the text as one-letter codes: "#", an "ml" line, and
//     a newline at the end.
// Starting inputs are the examples of the functions' help texts and tests.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/objects/dnatrans.h"
#include "engine/functions/objects/profpattern.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // freeScratchChunks
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/wildcard.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/seqcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

constexpr size_t kMaxText = 65536;

// The readers called here directly leave their results in the scratch
// buffer, which a command line gives back when it ends: each input gives
// back what it took the same way, or the buffer fills from input to input
// until a later line finds no room and fails.
struct ScratchMark {
  char* top = sh->scratchTop;
  int chunks = sh->nScratchChunks;
  ScratchMark() {}
  ScratchMark(const ScratchMark&) = delete;
  ScratchMark& operator=(const ScratchMark&) = delete;
  ~ScratchMark() {
    sh->scratchTop = top;
    freeScratchChunks(chunks);
  }
};

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  setSettingLogical("l_info", 0);
  setSettingLogical("l_warn", 1);
  vkbfuzz::runLine("read library all\nread comp_matrix\ns_in = \"\"\ns_t = \"\"\n");
}

void profile(const std::string& pattern) {
  S_VAPF* p = nullptr;
  int ok = mkProfilePattern(pattern.c_str(), &p);
  if (ok) {
    if (!p || p->length != pn_len(pattern.c_str())) abort();
    for (int i = 0; i < p->length; i++) {
      double sum = 0;
      for (int k = 0; k < 29; k++) {
        float v = p->mx[i][k];
        if (!(v >= 0 && v <= 1.0001f)) abort();
        sum += v;
      }
      if (sum > 1.0001) abort();
    }
  }
}

void startCodons(const std::string& text) {
  static const char kBases[] = "ATGAAACCCTTGTAGGGATGCCCTAAATGTTTTGACATTTACAT";
  S_VASE s = {};
  s.se = const_cast<char*>(kBases);
  s.length = static_cast<int>(std::strlen(kBases));
  S_VATB* t = nullptr;
  int ok = DnaTranslate2(&s, &t, 1, text.c_str());
  if (ok && (!t || t->nCol != 6)) abort();
  for (int r = 0; ok && r < t->nRow; r++) {
    const int left = static_cast<const S_VAIIAY*>(t->tb[1])->pt[r];
    const int right = static_cast<const S_VAIIAY*>(t->tb[2])->pt[r];
    const char* seq = static_cast<const S_VASTAY*>(t->tb[5])->pt[r];
    if (left < 1 || right > s.length || left > right || !seq) abort();
    for (const char* c = seq; *c; c++)
      if (*c < 'A' || *c > 'Z') abort();
  }
}

// Sets the string variable's value.
void setText(const char* name, const std::string& text) {
  S_VAST* v = static_cast<S_VAST*>(settingRecord(name, WD_STRING));
  if (!v) abort();
  if (v->vu && v->vu != sh->emptyText) std::free(v->vu);
  v->vu = msncpy(text.c_str(), -1);
}

// The text as s_in, then the function of it as s_t ("" when the line
// failed: never an earlier input's value).
const char* called(const std::string& text, const char* function) {
  setText("s_in", text);
  setText("s_t", "");
  vkbfuzz::runLine(std::string("s_t = ") + function + "(s_in)\n");
  const S_VAST* t = static_cast<const S_VAST*>(settingRecord("s_t", WD_STRING));
  return t && t->vu ? t->vu : "";
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const char* seeds[] = {"\0A[GS]?\\{3\\}", "\0A?A[AC]", "\0[!AC]", "\0A$G", "\0A\\{3,2\\}", "\0^A*C$",
                         "\1ATG,TTG",       "\1ATG,TT", "\1atg",   "\2ala his", "\2a", "\2ala h",
                         "\3AC,DE",         "\3AJ",     "\3ACDEFGHIKLMNPQRSTVWY,ag;c."};
  int k = 0;
  for (const char* s : seeds) out.add("seed" + std::to_string(k++), std::string(1, s[0]) + (s + 1));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1 || size > kMaxText) return 0;
  const ScratchMark mark;
  const int mode = data[0] % 4;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Texts of the language hold no NUL.
  text = text.substr(0, text.find('\0'));
  if (mode == 0) {
    profile(text);
  } else if (mode == 1) {
    startCodons(text);
  } else if (mode == 2) {
    const char* r = called(text, "Tr321");
    size_t letters = 0;
    for (char c : text) letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (std::strlen(r) > letters) abort();
  } else {
    const char* r = called(text, "VekSequence");
    const size_t n = std::strlen(r);
    if (n && (std::strncmp(r, "#\nml ", 5) || r[n - 1] != '\n')) abort();
  }
  return 0;
}
