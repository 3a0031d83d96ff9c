// Fuzz harness of the all-file reader: bit 0 of the first byte picks the
// table flag, bit 1 reading the text from the input buffer instead of a
// file; the rest is the text. Every section of any kind word, name and
// body is read or refused; afterwards the file's buffer is closed (the
// caller's buffer is its own again), section mode is off, every table
// made has columns of its row count whose string cells exist, sequences,
// alignments and graphics objects are whole, and every variable the text
// made is deleted again. Seeds: the writers' text form of every kind,
// dotted tables, renamed and busy names, sequence, alignment, graphics
// object and variable sections (the last refused: there is no object).
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/io/read/rdall.h"
#include "engine/shell/interp/messages.h"  // bclose
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"  // bstropen
#include "fuzz/fuzzgrob.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/seqcheck.h"
#include "fuzz/tablecheck.h"
#include "fuzz/showtextseeds.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string path;

// Writing the harness's starting inputs may have started the shell already.
void setUp() {
  vkbfuzz::startQuietShell();
  if (path.empty()) path = std::string(vkbfuzz::privateHome()) + "/f.txt";
}

// The user variables of the kinds the reader makes, tables first.
void deleteUserVariables() {
  vkbfuzz::emptyStore(&sh->nTables, &sh->nSysTables, [](int i) { dtTable(i, 0); });
  vkbfuzz::emptyValueStores();
  vkbfuzz::emptyStore(&sh->nSarrays, &sh->nSysSarrays, dtSarray);
  vkbfuzz::dropSequencesAndAlignments();
  vkbfuzz::emptyStore(&sh->nGrobs, &sh->nSysGrobs, [](int i) { dtGrob(i, nullptr); });
}

void checkGrobs() {
  for (int i = sh->nSysGrobs; i < sh->nGrobs; i++) vkbfuzz::checkGrob(sh->vagrob[i].name, false);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::addTextFormSeeds(out, "text");
  out.add("sections", std::string("\x00", 1) + "junk\n#>i\n 3\n#>r r_x  \n ND\n#>P p\nx\n");
  out.add("table", std::string("\x01") + "#>I T.h\n 1\n#>T T\n#>-a----------b-----------\n  1 \"x y\"\n  NULL z\n");
  out.add("dotted", std::string("\x01") + "#>I T.a\n 1\n 2\n#>R T.b\n 1.5\n 2.5\n#>S U.c\nx\n#>I U.d\n 1\n 2\n");
  out.add("buffer", std::string("\x03") + "#>i\n#>i \n 4\n#>l l_a\nyes\n#>M m_a\n1 2\n3 4\n#>xyz q\n");
  out.add("busy", std::string("\x01") + "#>i i_x\n 1\n#>I i_x.a\n 1\n");
  out.add("seqali", std::string("\x00") + "#>seq s1\n>s1\nACDEFGHIKL\n#>seq s2\n>s2\nACDEGHIKL\n#>ali aa\n"
                                        "# Consensus   ACDE.GHIKL\ns1            ACDEFGHIKL\ns2            ACDE-GHIKL\n\n");
  out.add("grob", std::string("\x02") + "#>g g1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n#>g g2\n1 0 0 0\n2 1 0 0\n1 2\n");
  out.add("variable", std::string("\x00") + "#>var def\nva psi  + n       2  gly  a1 def   0    1   -60.0\n#>i i_a\n 1\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0) return 0;
  unsigned long long flags = data[0] & 1 ? RDALL_TABLE : 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;  // the opener refuses NULs in text
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  bclose(1ULL << 18, nullptr);  // a buffer the starting inputs' writer may have left open
  if (data[0] & 2) {
    if (!bstropen(text.c_str())) return 0;
    char* own = sh->gbfibf;
    rdAll(nullptr, flags | RDALL_BUFFER);
    if (sh->gbfibf != own || sh->sectionMode) abort();
    bclose(1ULL << 18, nullptr);
  } else {
    rdAll(path.c_str(), flags);
    if (sh->gbfibf || sh->sectionMode) abort();
  }
  vkbfuzz::checkTables();
  vkbfuzz::checkSequences();
  vkbfuzz::checkAlignments();
  checkGrobs();
  deleteUserVariables();
  return 0;
}
