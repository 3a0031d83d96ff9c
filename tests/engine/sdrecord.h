// SD records made in code for the tests of the SD readers and writers: a
// chain of carbon atoms (flat, or its later atoms lifted to z) with its
// data items, ended by "$$$$" or a line of the test's choice.
#ifndef VKB_TESTS_ENGINE_SDRECORD_H
#define VKB_TESTS_ENGINE_SDRECORD_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace sdrecord {

using Items = std::vector<std::pair<std::string, std::string>>;

// The record titled title of n carbons 1.5 apart in a chain, the items
// (name, value) after "M  END" (left out without mEnd), and the end line
// ("" for none).
inline std::string record(const char* title, int n, const Items& items, const char* end = "$$$$",
                          bool mEnd = true, double z = 0) {
  char l[128];
  std::string s = std::string(title) + "\n  test\n\n";
  std::snprintf(l, sizeof l, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", n, n > 1 ? n - 1 : 0);
  s += l;
  for (int i = 0; i < n; i++) {
    std::snprintf(l, sizeof l, "%10.4f%10.4f%10.4f C   0  0  0  0  0  0  0  0  0  0  0  0\n", 1.5 * i, 0.0,
                  i ? z : 0.0);
    s += l;
  }
  for (int i = 1; i < n; i++) {
    std::snprintf(l, sizeof l, "%3d%3d  1  0\n", i, i + 1);
    s += l;
  }
  if (mEnd) s += "M  END\n";
  for (const auto& it : items) s += "> <" + it.first + ">\n" + it.second + "\n\n";
  if (*end) s += std::string(end) + "\n";
  return s;
}

}  // namespace sdrecord

#endif
