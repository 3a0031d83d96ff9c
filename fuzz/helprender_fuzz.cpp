// Fuzz harness of the manual renderer of help: the input is a topic and a
// manual separated by the first NUL byte (no NUL: the whole input is the
// manual, the topic "set"). The manual is rendered for the topic, then
// searched for the syntax lines of a command and a function. Every line of
// a rendered section must stay within the terminal width (80 columns off a
// terminal), escape sequences not counted, and the rendering ends with 1
// or 0.
// Seeds: the shipped manual with a command, a function and the empty
// topic, and small manuals with broken tags, nested lists and entities.
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/objects/commands/helpweb.h"
#include "engine/shell/interp/messages.h"  // bclose
#include "engine/util/inbuffer.h"  // bopen
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/sourcedir.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

FILE* output = nullptr;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  output = std::tmpfile();
  if (!output) abort();
}

// Each line of what was written, escape sequences left out, is at most
// 80 characters.
void checkWidths(bool check) {
  std::fflush(output);
  std::rewind(output);
  int width = 0, c;
  bool escape = false;
  while (check && (c = std::fgetc(output)) != EOF) {
    if (escape) {
      escape = c != 'm';
      continue;
    }
    if (c == '\033') {
      escape = true;
      continue;
    }
    if (c == '\n') {
      width = 0;
      continue;
    }
    if (++width > 80) {
      std::fprintf(stderr, "helprender_fuzz: a line wider than 80 columns\n");
      abort();
    }
  }
  if (std::freopen(nullptr, "w+", output) == nullptr) abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const std::string manual = vkbfuzz::fileBytes(testsource::sourceDir() + "/data/man/vek/vek.htm");
  if (manual.empty()) {
    std::fprintf(stderr, "helprender_fuzz: the shipped manual data/man/vek/vek.htm is missing\n");
    std::exit(1);
  }
  out.add("manual_set", std::string("set") + '\0' + manual);
  out.add("manual_function", std::string("Nof") + '\0' + manual);
  out.add("manual_quick", std::string("") + '\0' + manual);
  out.add("lists", std::string("x") + '\0' +
                       "<a name=\"x\"></a><ul><li>a<ul><li>b<ol><li>c<ul><ul><ul><ul><ul><li>deep</ul></ol></ul>"
                       "<pre>kept\n  lines</pre><h1>h</h1><b>Len( s )</b> <a href=\"#L\">L</a><br><hr>");
  out.add("broken", std::string("x") + '\0' + "<a name=\"x\"></a>text &lt;b&gt; &amp;amp; <b open\n<a name=\"y");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string topic = "set", manual = bytes;
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) {
    topic = bytes.substr(0, nul < 64 ? nul : 64);
    manual = bytes.substr(nul + 1);
  }
  if (manual.find('\0') != std::string::npos) return 0;  // a text file holds no NULs
  const std::string path = std::string(vkbfuzz::privateHome()) + "/manual.htm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  std::fwrite(manual.data(), 1, manual.size(), f);
  std::fclose(f);
  FILE* kept = sh->fpou;
  sh->fpou = output;
  const int r = vekHelp(topic.c_str(), path.c_str());
  if (r != 0 && r != 1) abort();
  // The quick help (no topic, or "*") is a fixed text with lines of its own.
  std::string bare;
  for (char ch : topic)
    if (!std::isspace(static_cast<unsigned char>(ch))) bare += ch;
  checkWidths(!bare.empty() && bare != "*");
  // Syntax entries print as the manual writes them, unbroken.
  if (r && bopen(0, path.c_str())) {
    helpCommandSynt(topic.c_str());
    helpFunctionSynt(topic.c_str());
    bclose(0, nullptr);
  }
  checkWidths(false);
  sh->fpou = kept;
  return 0;
}
