// The one engine shell of a harness's run: started once in a private home,
// with the engine's output and error channels and standard output discarded
// (the engine's messages are noise to a fuzzer); command lines run in it,
// and the reader that draws values from a harness's input.
#ifndef VKB_FUZZ_FUZZSHELL_H
#define VKB_FUZZ_FUZZSHELL_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/messages.h"  // bclose
#include "engine/shell/vars/vardelete.h"
#include "engine/util/inbuffer.h"  // bstropen
#include "engine/util/vkalloc.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"

namespace vkbfuzz {

// The whole file; "" when it cannot be read.
inline std::string fileBytes(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
  }
  return s;
}

// Starts the shell on the first call and returns true then (the caller's
// own set-up follows); false on every later call.
inline bool startQuietShell() {
  static bool done = false;
  if (done) return false;
  done = true;
  privateHome();
  if (!createShell() || !vkit()) abort();
  FILE* null = std::fopen("/dev/null", "w");
  if (!null) abort();
  sh->fpou = null;
  sh->fper = null;
  int fd = open("/dev/null", O_WRONLY);
  if (fd < 0) abort();
  dup2(fd, 1);
  close(fd);
  return true;
}

// Runs one command line in the shell. Each input's lines go into a history
// list of their own, freed when they end: the shell lives on from input to
// input, and its history would otherwise keep every line of every input.
inline void runLine(const std::string& line) {
  if (oecmbf(msncpy(line.c_str(), -1), 0) != 1) abort();
  vkEnterLoop(LOOP_OWN_HISTORY);
}

// The input read front to back; zeros once it is used up.
struct Reader {
  const uint8_t* p;
  size_t n;
  int byte() { return n ? (n--, *p++) : 0; }
  uint32_t word() {
    uint32_t v = 0;
    for (int k = 0; k < 4; k++) v = v << 8 | static_cast<uint32_t>(byte());
    return v;
  }
  long long wide() { return static_cast<long long>(static_cast<uint64_t>(word()) << 32 | word()); }
  double real() {
    uint64_t bits = static_cast<uint64_t>(word()) << 32 | word();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A text of up to max characters without NUL.
  std::string text(int max) {
    int len = byte() % (max + 1);
    std::string s;
    for (int k = 0; k < len; k++) s += static_cast<char>(1 + byte() % 255);
    return s;
  }
};

// Deletes the last user record of a store until only the system ones are
// left; a deletion that leaves the count unchanged is a fault.
template <class D>
void emptyStore(int* count, const int* system, D remove) {
  while (*count > *system) {
    int n = *count;
    remove(n - 1);
    if (*count == n) abort();
  }
}

// Empties the user records of the scalar, text, array and matrix stores
// that the readers make.
inline void emptyValueStores() {
  emptyStore(&sh->nIntegers, &sh->nSysIntegers, dtInteger);
  emptyStore(&sh->nReals, &sh->nSysReals, dtReal);
  emptyStore(&sh->nLogicals, &sh->nSysLogicals, dtLogical);
  emptyStore(&sh->nStrings, &sh->nSysStrings, dtString);
  emptyStore(&sh->nIarrays, &sh->nSysIarrays, dtIarray);
  emptyStore(&sh->nRarrays, &sh->nSysRarrays, dtRarray);
  emptyStore(&sh->nMatrices, &sh->nSysMatrices, dtMatrix);
}

// Runs read with text as the current input, handed over as the section
// name, so the common file opener gives the text instead of opening a file.
template <class R>
void readAsSection(const std::string& text, const char* name, R read) {
  bclose(1ULL << 18, nullptr);
  if (!bstropen(text.c_str())) abort();
  sh->sectionMode = 1;
  sh->sectionName = name;
  read();
  sh->sectionMode = 0;
  sh->sectionName = nullptr;
}

}  // namespace vkbfuzz

#endif
