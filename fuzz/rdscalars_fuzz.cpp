// Fuzz harness of the readers of scalars, arrays, strings, preferences,
// views, matrices, profiles and macros: the first byte picks the reader,
// the rest is the text, handed over as an all-file section. Afterwards the
// input buffer is closed, every array and matrix made has its elements,
// a profile's matrix matches its length, a macro points at its text, and
// everything made is deleted again. Seeds: one text per reader.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/rdmatrix.h"
#include "engine/io/read/rdscalars.h"
#include "engine/shell/interp/lexer.h"     // freeTokenCache
#include "engine/shell/interp/messages.h"  // bclose
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

// A preference of the harness's own, the section name of preference texts.
void makePreference() {
  int index = -1;
  if (!mkshva("fz_pref", WD_PREFERENCE, &index)) abort();
  S_VAPREF* p = &sh->vapref[index];
  p->items[0] = "slow";
  p->items[1] = "fast";
  p->nItems = 2;
}

// The history head that macro texts are spliced after.
S_HISTORY* head;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  makePreference();
  head = static_cast<S_HISTORY*>(vkNew0(sizeof(S_HISTORY), "S_HISTORY", __FILE__, __LINE__));
  if (!head || !(head->text = msncpy("", -1))) abort();
  sh->historyFirst = head;
}

struct Reader {
  const char* section;
  int (*read)();
};

const Reader kReaders[] = {
    {"fz_i", [] { return rdInteger(nullptr); }},
    {"fz_r", [] { return rdReal(nullptr); }},
    {"fz_l", [] { return rdLogical(nullptr); }},
    {"fz_I", [] { return rdIarray(nullptr); }},
    {"fz_R", [] { return rdRarray(nullptr); }},
    {"fz_s", [] { return rdStr(nullptr); }},
    {"fz_pref", rdPref},
    {"fz_v", rdView},
    {"fz_M", [] { return rdMatrix(nullptr); }},
    {"fz_p", rdProfile},
    {"fz_mac", rdMacro},
};

void checkRecords() {
  for (int i = sh->nSysIarrays; i < sh->nIarrays; i++)
    if (sh->vaiiay[i].size < 1 || !sh->vaiiay[i].pt) abort();
  for (int i = sh->nSysRarrays; i < sh->nRarrays; i++)
    if (sh->vadbay[i].size < 1 || !sh->vadbay[i].pt) abort();
  for (int i = sh->nSysMatrices; i < sh->nMatrices; i++) {
    const S_VAMT* m = &sh->vamt[i];
    if (m->rows < 1 || m->cols < 1 || !m->mt) abort();
  }
  for (int i = sh->nSysProfiles; i < sh->nProfiles; i++) {
    const S_VAPF* p = &sh->vapf[i];
    if (p->mx && p->length < 1) abort();
  }
  for (int i = 0; i < sh->nMacros; i++) {
    const S_HISTORY* h = head->next;
    while (h && h != sh->macros[i].definition) h = h->next;
    if (!h) abort();
  }
}

void deleteMade() {
  vkbfuzz::emptyValueStores();
  vkbfuzz::emptyStore(&sh->nProfiles, &sh->nSysProfiles, dtProfile);
  while (sh->nMacros > 0) dtMacro(sh->nMacros - 1);
  for (S_HISTORY* h = head->next; h;) {
    S_HISTORY* next = h->next;
    free(h->text);
    freeTokenCache(h->tokens);
    free(h);
    h = next;
  }
  head->next = nullptr;
  sh->historyFirst = head;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("integer", std::string("\x00", 1) + "# c\n2.9\n");
  out.add("real", "\x01-1.5e3\n");
  out.add("logical", "\x02yesterday\n");
  out.add("iarray",
          "\x03"
          "1.7 -1.7\n3\n");
  out.add("rarray",
          "\x04"
          "1 2 x 3\n");
  out.add("string", "\x05one\n\ntwo\n");
  out.add("preference", "\x06\"fast\"\n");
  std::string view = "\x07";
  for (int i = 0; i < 37; i++) view += std::to_string(i) + " ";
  out.add("view", view + "\n");
  out.add("matrix",
          "\x08"
          "1\n2 3\n4 5 6\n");
  out.add("upper",
          "\x08"
          "1 2 3\n4 5\n6\n");
  out.add("profile", "\x09 PROFILE Length: 2\nCons A C Gap Len ..\n A 1 2 3 4\n C 5 6 7 8\n *\n");
  out.add("macro", "\x0amacro fz_mac\nprint 1\nendmacro\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0) return 0;
  const Reader& r = kReaders[data[0] % (sizeof kReaders / sizeof *kReaders)];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;  // sections hold no NULs
  vkbfuzz::readAsSection(text, r.section, [&] { r.read(); });
  if (sh->gbfibf) abort();
  checkRecords();
  deleteMade();
  return 0;
}
