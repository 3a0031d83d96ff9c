// The recorded engine services of testengine.h, and the listener that
// resets them before every test of the program.
#include "tests/base/io/testengine.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/io/kivengine.h"

namespace testengine {

std::vector<Printed> printed;
std::string printedText;
std::vector<RdotsCall> rdotsCalls;
int interruptAtDot = 0;
int dotCalls = 0;
bool infoOn = true;
std::string homeDirectory;

void reset() {
  printed.clear();
  printedText.clear();
  rdotsCalls.clear();
  interruptAtDot = 0;
  dotCalls = 0;
  infoOn = true;
  homeDirectory.clear();
}

namespace {

class Reset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { reset(); }
};

const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new Reset);
  return true;
}();

}  // namespace
}  // namespace testengine

int wrou(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the pass that fills the text needs its own copy, made
  // before the first one runs.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  va_end(args);
  testengine::printed.push_back({format, text});
  testengine::printedText += text;
  std::fputs(text.c_str(), stdout);
  return 0;
}

int rdots(const char* text, int n) {
  testengine::rdotsCalls.push_back({text, n});
  if (std::strcmp(text, ".") != 0) return 0;
  ++testengine::dotCalls;
  // With interruptAtDot at 2 the first "." returns 0, while the second and later ones return 1.
  return testengine::interruptAtDot > 0 && testengine::dotCalls >= testengine::interruptAtDot ? 1 : 0;
}

bool kivInfoMessagesOn() { return testengine::infoOn; }

const char* kivHomeDirectory() { return testengine::homeDirectory.c_str(); }
