// The entry points of fuzz_all, the one program holding every harness of
// this folder: the name it is started under (fuzz_<name>, a link to it)
// picks the harness, whose renamed libFuzzer hooks and error channel the
// calls below forward to.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define VKB_HARNESS(name, popup, init) \
  extern "C" int vkbfuzz_one_##name(const uint8_t*, size_t); VKB_INIT_##init(name)
#define VKB_INIT_0(name)
#define VKB_INIT_1(name) extern "C" int vkbfuzz_init_##name(int*, char***);
#include "harnesses.inc"
#undef VKB_HARNESS

// Harnesses that keep the engine's messages declare their own channel.
#define VKB_HARNESS(name, popup, init) VKB_POPUP_##popup(name)
#define VKB_POPUP_0(name)
#define VKB_POPUP_1(name) int vkbfuzz_popup_##name(const char*, va_list);
#include "harnesses.inc"
#undef VKB_HARNESS

namespace {

typedef int (*OneFn)(const uint8_t*, size_t);
typedef int (*InitFn)(int*, char***);
typedef int (*PopupFn)(const char*, va_list);

struct Harness {
  const char* name;
  OneFn one;
  InitFn init;    // null: no seeds of its own
  PopupFn popup;  // null: the engine's default channel
};

#define VKB_POPUP_REF_0(name) nullptr
#define VKB_POPUP_REF_1(name) vkbfuzz_popup_##name
#define VKB_INIT_REF_0(name) nullptr
#define VKB_INIT_REF_1(name) vkbfuzz_init_##name
#define VKB_HARNESS(name, popup, init) \
  {#name, vkbfuzz_one_##name, VKB_INIT_REF_##init(name), VKB_POPUP_REF_##popup(name)},
const Harness kHarnesses[] = {
#include "harnesses.inc"
};
#undef VKB_HARNESS

const Harness* chosen;

// "fuzz_<name>" from the program's path.
const Harness* pick(const char* program) {
  const char* base = std::strrchr(program, '/');
  base = base ? base + 1 : program;
  if (std::strncmp(base, "fuzz_", 5) == 0) base += 5;
  for (const Harness& h : kHarnesses)
    if (std::strcmp(h.name, base) == 0) return &h;
  return nullptr;
}

}  // namespace

// The engine's error channel, as the harness has it.
int winErrorMessagePopup(const char* format, va_list args) {
  if (chosen && chosen->popup) return chosen->popup(format, args);
  if (std::strcmp(format, "INIT_WROU") == 0) return 1;
  std::vfprintf(stderr, format, args);
  return 1;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  chosen = pick((*argv)[0]);
  if (!chosen) {
    std::fprintf(stderr, "%s: start it as fuzz_<harness>; harnesses:", (*argv)[0]);
    for (const Harness& h : kHarnesses) std::fprintf(stderr, " %s", h.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  if (chosen->init) return chosen->init(argc, argv);
  // A harness without starting inputs of its own has none to write: a run
  // that only writes them ends here instead of fuzzing without a time limit.
  if (std::getenv("VKB_FUZZ_SEEDS_DIR") && !std::getenv("VKB_FUZZ_THEN_RUN")) std::exit(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return chosen->one(data, size);
}
