// The host's error channel as the util tests see it: every message the
// engine hands to winErrorMessagePopup is kept in gErrors (and still
// written on standard error, as the engine's default does). One
// definition serves the whole test program.
#ifndef VKB_TESTS_ENGINE_UTIL_TESTERRORS_H
#define VKB_TESTS_ENGINE_UTIL_TESTERRORS_H

#include <string>

extern std::string gErrors;

#endif
