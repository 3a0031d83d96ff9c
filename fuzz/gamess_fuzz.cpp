// Fuzz harness of the GAMESS output reader: the first byte picks the kind
// of read (energy, its solvent and MP2 forms, charges, potential,
// coordinates, optimised geometry), the rest is the output text, handed
// over in section mode under the lexed command. Afterwards the input
// buffer is closed, every matrix and array made has its cells, S_out holds
// its texts, and everything made is deleted. Seeds: one output per kind.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/read/vkgamess.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/messages.h"  // bclose
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

const char* const kLines[] = {
    "read gamess energy",         "read gamess energy water", "read gamess energy type=\"MP2\"",
    "read gamess charge name=\"q\"", "read gamess potential",    "read gamess conf",
    "read gamess",
};

// Runs the reader on text under the lexed line, as the command would.
void read(const char* line, const std::string& text) {
  if (sh->historyCurrent) {
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
  }
  free(sh->rawLine);
  sh->rawLine = msncpy(line, -1);
  char* top = sh->scratchTop;
  int chunks = sh->nScratchChunks;
  if (!azcmll()) abort();
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  gecmop(cm_gamess);
  vkbfuzz::readAsSection(text, "fz", [&] { rdGamess(); });
  sh->command = nullptr;
  sh->scratchTop = top;
  freeScratchChunks(chunks);
}

void check() {
  if (sh->gbfibf) abort();
  for (int i = sh->nSysMatrices; i < sh->nMatrices; i++) {
    const S_VAMT* m = &sh->vamt[i];
    if (m->rows < 1 || (m->cols != 3 && m->cols != 4) || !m->mt) abort();
    for (int r = 0; r < m->rows; r++)
      for (int c = 0; c < m->cols; c++) (void)m->mt[r][c];
  }
  for (int i = sh->nSysRarrays; i < sh->nRarrays; i++)
    if (sh->vadbay[i].size > 0 && !sh->vadbay[i].pt) abort();
  int type = 0;
  const S_VASTAY* out = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  if (out && type == WD_SARRAY)
    for (int i = 0; i < out->size; i++)
      if (!out->pt || !out->pt[i]) abort();
}

const char kNormal[] = " EXECUTION OF GAMESS TERMINATED NORMALLY\n";
const char kBlock[] =
    " COORDINATES OF ALL ATOMS ARE (ANGS)\n"
    "   ATOM   CHARGE       X              Y              Z\n"
    " ------------------------------------------------------------\n"
    " O           8.0   0.0000000000   0.0000000000   0.1173000000\n"
    " H           1.0   0.0000000000   0.7572000000  -0.4692000000\n"
    "\n";

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("energy", std::string("\x00", 1) + " FINAL RHF ENERGY IS -76.01 AFTER\n" + kNormal);
  out.add("water", std::string("\x01 TOTAL FREE ENERGY IN SOLVENT = -76.02\n") + kNormal);
  out.add("mp2", std::string("\x02  E(MP2)= -76.2\n") + kNormal);
  out.add("charge", "\x03 0.1 -0.2\n# c\n 0.3\n");
  out.add("potential", std::string("\x04 ELECTROSTATIC POTENTIAL, IPT\n") + std::string(35, ' ') +
                           "2\n 1 0 0 0 1\n 2 1 1 1 2\n");
  out.add("conf", std::string("\x05") + kBlock + kBlock);
  out.add("geometry", std::string("\x06      ***** EQUILIBRIUM GEOMETRY LOCATED *****\n") + kBlock + kNormal);
  out.add("fallback", std::string("\x06") + kBlock + kNormal);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0) return 0;
  const char* line = kLines[data[0] % (sizeof kLines / sizeof *kLines)];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;  // sections hold no NULs
  read(line, text);
  check();
  vkbfuzz::emptyValueStores();
  return 0;
}
