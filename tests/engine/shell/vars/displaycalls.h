// The display calls the engine makes, recorded for the shell tests: the
// shell programs link no display, so these strong definitions take the
// place of the engine's least forms of the redraw, the list compiler and
// the background refresh, answer as they do (1) and note each call.
#ifndef VKB_TESTS_ENGINE_SHELL_VARS_DISPLAYCALLS_H
#define VKB_TESTS_ENGINE_SHELL_VARS_DISPLAYCALLS_H

#include <functional>
#include <string>

namespace displaycalls {

// One entry per call, in order: "redraw" (full) or "quick redraw",
// "lists <mask in hex>", "background".
extern std::string calls;
// Run at every redraw before it is noted (null: nothing); a test looks at
// the shell as the redraw finds it.
extern std::function<void()> atRedraw;

inline void reset() {
  calls.clear();
  atRedraw = nullptr;
}

}  // namespace displaycalls

#endif
