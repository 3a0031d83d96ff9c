// Fuzz harness of the object-array reader: the input is an object file,
// read into an array by "read object parray" in a started shell, the array
// written back to an object file and read again, then deleted, after which
// the shell must hold no object and no array. Seeds are files of records
// written by our own object writer from small objects built in code: plain,
// with the empty-object record, and with a newer version's tail.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/objarray.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/objects/model/objbuild.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

// Lexes line as the current command, drops its first keywords (the verb's
// object word) and runs f on the rest, as the command would.
template <class F>
int call(const char* line, F f) {
  if (sh->historyCurrent) {
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
  }
  free(sh->rawLine);
  sh->rawLine = msncpy(line, -1);
  // The words live in the scratch area: reset after the call as the
  // command loop does after each command.
  char* top = sh->scratchTop;
  int chunks = sh->nScratchChunks;
  if (!azcmll()) abort();
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  gecmop(cm_object);
  int r = f();
  sh->command = nullptr;
  sh->scratchTop = top;
  freeScratchChunks(chunks);
  return r;
}

S_VAPTAY* array(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_PARRAY ? static_cast<S_VAPTAY*>(v) : nullptr;
}

std::string record(const S_OB* ob) {
  OBinStream s;
  if (!VekMolob::writeBinary(&s, ob, 0, 1, 0, nullptr)) abort();
  return std::string(s.c_str(), s.length());
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  S_OB* a = objbuild::makeObject("crn", {{{{"n", true}, {"ca", true}, {"c", true}}, {{"n", true}}}}, 1);
  S_OB* b = objbuild::makeObject("ic", {{{{"n", true}, {"ca", true}}}, {{{"o", true}}}}, 0);
  std::string ra = record(a), rb = record(b);
  const std::string empty("\x00\x01\x30\x4b\x3b\x00\x00\x00\x09", 9);
  // A newer version with a tail that holds the start of the next record.
  std::string newer = ra + rb.substr(0, 20);
  newer[4] = 60;
  unsigned int length = static_cast<unsigned int>(newer.size());
  for (int i = 0; i < 4; i++) newer[5 + i] = static_cast<char>(length >> (24 - 8 * i));
  out.add("two", ra + rb);
  out.add("empty_last", ra + rb + empty);
  out.add("newer", newer + rb);
  objbuild::freeObject(a);
  objbuild::freeObject(b);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  const std::string in = vkbfuzz::homeDir() + "in.ob", back = vkbfuzz::homeDir() + "back.ob";
  vkbfuzz::writeFile(in, data, size);
  const std::string read = "read object parray \"" + in + "\" name=\"fz\"";
  int ok = call(read.c_str(), [] { return vkReadObjectParray(); });
  S_VAPTAY* a = array("fz");
  // A file that cannot be opened (compressed input that does not unpack)
  // makes no array; any other file makes one.
  if (!ok) {
    if (a || sh->firstObject) abort();
    return 0;
  }
  if (!a || a->itemKind != 12) abort();
  if (a->size > 0) {
    const std::string write = "write object \"" + back + "\"";
    if (call(write.c_str(), [a] { return vkWriteObjectParray(a, 0); }) != 1) abort();
    const std::string again = "read object parray \"" + back + "\" name=\"fz\"";
    if (call(again.c_str(), [] { return vkReadObjectParray(); }) != 1) abort();
  }
  int index = -1;
  if (fnimna("fz", &index) != WD_PARRAY || !dtParray(index)) abort();
  // The objects lived in the array alone.
  if (array("fz") || sh->firstObject || sh->lastObject) abort();
  return 0;
}
