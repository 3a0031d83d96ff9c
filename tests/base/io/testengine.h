// The engine services that base calls (kivengine.h), recorded for the base
// tests: every wrou call with its format and text, the progress-line calls
// with an interrupt at a chosen step, the informational-message switch and
// the engine's home directory.
// One definition serves the whole test program; the state is reset before
// every test, and wrou still prints on standard output as base's own
// stand-in does.
#ifndef VKB_TESTS_BASE_IO_TESTENGINE_H
#define VKB_TESTS_BASE_IO_TESTENGINE_H

#include <string>
#include <vector>

namespace testengine {

struct Printed {
  std::string format;  // the format handed to wrou
  std::string text;    // what it printed
};
struct RdotsCall {
  std::string text;
  int n;
};

extern std::vector<Printed> printed;   // every wrou call, in order
extern std::string printedText;        // the same texts joined
extern std::vector<RdotsCall> rdotsCalls;
extern int interruptAtDot;  // the k-th "." call (1-based) reports an interrupt; 0: none
extern int dotCalls;
extern bool infoOn;  // what kivInfoMessagesOn answers
extern std::string homeDirectory;  // what kivHomeDirectory answers

// Back to the start state (done before every test).
void reset();

}  // namespace testengine

#endif
