// Writer of predictor training files for the tests: each section is a
// text the test may replace (database entries, the four pair matrices,
// the window cube, thresholds, RS/RM lines); by default a small valid file.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_PREDICT_TRAINWRITER_H
#define VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_PREDICT_TRAINWRITER_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace trainwriter {

inline std::string entry(const std::string& name, const std::string& seq, const std::string& states) {
  return "NM " + name + "\nSQ " + seq + "\nSS " + states + "\n";
}

inline std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// n numbers separated by blanks, value(i) each, and a line end.
inline std::string numbers(int n, const std::function<double(int)>& value) {
  std::string line;
  for (int i = 0; i < n; i++) line += (i ? " " : "") + number(value(i));
  return line + "\n";
}

// A 20 x 20 matrix with value(row, column), under a comment line.
inline std::string matrix(const std::function<double(int, int)>& value) {
  std::string text = "# pair matrix\n";
  for (int r = 0; r < 20; r++) text += numbers(20, [&](int c) { return value(r, c); });
  return text;
}

// The 260 lines of the window cube, value(plane, row, column).
inline std::string cube(const std::function<double(int, int, int)>& value) {
  std::string text;
  for (int k = 0; k < 260; k++) text += numbers(20, [&](int c) { return value(k / 20, k % 20, c); });
  return text;
}

// A reliability line: mark ("RS" or "RM") and 18 values first + i.
inline std::string relLine(const std::string& mark, double first, int n = 18) {
  return mark + " " + numbers(n, [&](int i) { return first + i; });
}

struct TrainFile {
  std::string database = "header line\n" + entry("first", "ACDXZB", "HEC_he") + entry("second", "GGW", "CCC") + "END\n";
  std::string matrices[4] = {
      matrix([](int r, int c) { return 0.001 * (r + 1) + 0.0001 * c; }),
      matrix([](int, int) { return 0.01; }),
      matrix([](int, int) { return 0.02; }),
      matrix([](int, int) { return 0.5; }),
  };
  std::string window = cube([](int p, int r, int c) { return p * 10000 + r * 100 + c; });
  std::string thresholds = numbers(14, [](int i) { return i + 0.5; }) + numbers(14, [](int i) { return -i; });
  std::string rel = relLine("RM", 100) + "XX ignored\n" + relLine("RS", 200) + relLine("RM", 300);

  // The first sections (database, four matrices, cube, thresholds, table).
  std::string text(int sections = 8) const {
    std::vector<const std::string*> parts = {&database, &matrices[0], &matrices[1], &matrices[2],
                                             &matrices[3], &window, &thresholds, &rel};
    std::string all;
    for (int i = 0; i < sections && i < 8; i++) all += *parts[static_cast<size_t>(i)];
    return all;
  }
};

inline bool writeText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace trainwriter

#endif
