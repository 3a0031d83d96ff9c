// Fuzz harness of the column and database readers: the first byte picks
// the reader (read column, read column group, read database, read
// database group) and, for the column readers, one of a few separator
// sets; the rest is the file. Afterwards the input buffer is closed,
// s_fieldDelimiter is as before, every table made has columns of its row
// count whose string cells exist, and the variables made are deleted
// again. Seeds: the column and record forms our show command writes.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/messages.h"  // bclose
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/tablecheck.h"
#include "fuzz/showtextseeds.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string path;

void setUp() {
  vkbfuzz::startQuietShell();
  if (path.empty()) path = std::string(vkbfuzz::privateHome()) + "/f.col";
}

const char* const kCommands[] = {"read column", "read column group", "read database", "read database group"};
const char* const kSeparators[] = {"", " split=\",\"", " split=\"--;\"", " split=\"\""};
const char* const kColumnSeparators[] = {"", " separator=\",\"", " separator=\"--;\"", " none"};

void checkStringArrays() {
  for (int i = sh->nSysSarrays; i < sh->nSarrays; i++) {
    const S_VASTAY* a = &sh->vastay[i];
    for (int r = 0; r < a->size; r++)
      if (!a->pt || !a->pt[r]) abort();
  }
}

void deleteUserVariables() {
  vkbfuzz::emptyStore(&sh->nTables, &sh->nSysTables, [](int i) { dtTable(i, 0); });
  vkbfuzz::emptyStore(&sh->nIarrays, &sh->nSysIarrays, dtIarray);
  vkbfuzz::emptyStore(&sh->nRarrays, &sh->nSysRarrays, dtRarray);
  vkbfuzz::emptyStore(&sh->nSarrays, &sh->nSysSarrays, dtSarray);
}

std::string delimiter() {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_fieldDelimiter", &type));
  return s && type == WD_STRING && s->vu ? s->vu : "";
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startQuietShell();
  vkbfuzz::runLine("I_a = {1 2 3}\nR_b = {1.5 2. 3. 4. 5.}\nS_c = {\"x\" \"a b\" \"two words here\"}\n");
  std::string columns = vkbfuzz::captured([] { vkbfuzz::runLine("show column I_a R_b S_c\n"); });
  std::string records = vkbfuzz::captured([] { vkbfuzz::runLine("show database S_c I_a name=\"rec\"\n"); });
  out.add("column", std::string("\x00", 1) + columns);
  out.add("column_group", std::string("\x01") + columns);
  out.add("column_split", std::string("\x05") + "#> a b c\n1,,3\n,\"2,x\",ND\n<5,>-1,z\n");
  out.add("database", std::string("\x02") + records);
  out.add("database_group", std::string("\x03") + records);
  out.add("swiss", std::string("\x02") + "ID   a\nDE   one\nDE   two\nSQ   MK\n     LV\n//\nID   b\nN    12a\n");
  vkbfuzz::runLine("delete I_a\ndelete R_b\ndelete S_c\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0) return 0;
  int reader = data[0] & 3, separators = (data[0] >> 2) & 3;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;  // the opener refuses NULs in text
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  bclose(1ULL << 18, nullptr);
  std::string before = delimiter();
  std::string command = kCommands[reader];
  if (reader == 0) command += kColumnSeparators[separators];
  else if (reader == 1) command += kSeparators[separators];
  vkbfuzz::runLine(command + " \"" + path + "\"\n");
  if (sh->gbfibf || delimiter() != before) abort();
  vkbfuzz::checkTables();
  checkStringArrays();
  deleteUserVariables();
  return 0;
}
