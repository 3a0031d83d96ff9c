// Fixture of the structure-factor command tests: atoms read as PDB text,
// maps and tables by name, a map's values written as a raw [x][y][z] file
// and a table's rows as text for the numpy and gemmi references of
// factorref.py, whose printed numbers come back line by line.
#ifndef VKB_TESTS_ENGINE_MAPS_FACTORFIXTURE_H
#define VKB_TESTS_ENGINE_MAPS_FACTORFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/util/mapheader.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace factorfixture {

// A PDB line of one atom (Cartesian position, occupancy 1, B, element).
inline std::string atomLine(int serial, double x, double y, double z, double b, const char* element) {
  char line[96];
  std::snprintf(line, sizeof line, "HETATM%5d %-4s LIG A   1    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s  \n", serial,
                "C1", x, y, z, 1.0, b, element);
  return line;
}

class FactorTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
    setInteger("defSymGroup", 1);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // Reads the lines as the PDB file <name>.pdb (object a_<name>).
  void readAtoms(const char* name, const std::string& lines) {
    const std::string path = home + "/" + name + ".pdb";
    testshell::writeFile(path, lines + "END\n");
    run(("read pdb \"" + path + "\" mute\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
  }
  // One carbon atom (B 20) at (1, 2, 3).
  void oneCarbon() { readAtoms("one", atomLine(1, 1, 2, 3, 20, "C")); }
  // The carbon and its three images under P212121 in the 10 A cube.
  void fourCarbons() {
    readAtoms("four", atomLine(1, 1, 2, 3, 20, "C") + atomLine(2, 4, 8, 8, 20, "C") + atomLine(3, 9, 7, 2, 20, "C") +
                          atomLine(4, 6, 3, 7, 20, "C"));
  }
  static S_VAMP* map(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_MAP && index >= 0 ? &sh->vamp[index] : nullptr;
  }
  static S_VATB* table(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE && index >= 0 ? &sh->vatb[index] : nullptr;
  }
  static int32_t word(const S_VAMP* m, int i) { return mapHeaderWord(m->fi, i); }
  static float real(const S_VAMP* m, int i) { return mapHeaderReal(m->fi, i); }
  static void setWord(S_VAMP* m, int i, int32_t v) { setMapHeaderWord(m->fi, i, v); }
  static double volume(const S_VAMP* m) { return double(real(m, 10)) * real(m, 11) * real(m, 12); }
  // The column table.suffix, null when there is none.
  template <class A>
  static const A* column(const S_VATB* t, const char* suffix) {
    const std::string want = std::string(t->name) + "." + suffix;
    for (int i = 0; i < t->nCol + t->nHeader; i++)
      if (want == static_cast<const S_VAANY*>(t->tb[i])->name) return static_cast<const A*>(t->tb[i]);
    return nullptr;
  }
  static const int* ints(const S_VATB* t, const char* suffix) {
    const S_VAIIAY* a = column<S_VAIIAY>(t, suffix);
    return a ? a->pt : nullptr;
  }
  static const double* reals(const S_VATB* t, const char* suffix) {
    const S_VADBAY* a = column<S_VADBAY>(t, suffix);
    return a ? a->pt : nullptr;
  }
  // The map's values as a raw float file indexed [x][y][z] over the
  // points it stores, whatever its sectioning order.
  std::string rawMap(const S_VAMP* m, const char* file) {
    int count[3], stride[3];
    const long long nc = word(m, 0), nr = word(m, 1);
    const long long strides[3] = {1, nc, nc * nr};
    for (int s = 0; s < 3; s++) {
      const int axis = word(m, 16 + s) - 1;
      count[axis] = word(m, s);
      stride[axis] = static_cast<int>(strides[s]);
    }
    std::vector<float> v;
    for (int x = 0; x < count[0]; x++)
      for (int y = 0; y < count[1]; y++)
        for (int z = 0; z < count[2]; z++)
          v.push_back(m->grid[static_cast<long long>(x) * stride[0] + y * stride[1] + z * stride[2]]);
    const std::string path = home + "/" + file;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
      std::fwrite(v.data(), sizeof(float), v.size(), f);
      std::fclose(f);
    }
    return path;
  }
  // The table's rows as "h k l" or "h k l ac bc" lines.
  std::string rowsFile(const S_VATB* t, const char* file, bool values) {
    const std::string path = home + "/" + file;
    FILE* f = std::fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr) << path;
    if (!f) return path;
    const int *h = ints(t, "h"), *k = ints(t, "k"), *l = ints(t, "l");
    const double *a = reals(t, "ac"), *b = reals(t, "bc");
    for (int i = 0; i < t->nRow; i++) {
      if (values) std::fprintf(f, "%d %d %d %.9g %.9g\n", h[i], k[i], l[i], a[i], b[i]);
      else std::fprintf(f, "%d %d %d\n", h[i], k[i], l[i]);
    }
    std::fclose(f);
    return path;
  }
  // The numbers factorref.py prints, one vector a line.
  std::vector<std::vector<double>> reference(const std::string& args) {
    const std::string script = testsource::sourceDir() + "/tests/engine/maps/factorref.py";
    std::vector<std::vector<double>> lines;
    FILE* p = popen(("/usr/bin/python3 " + script + " " + args).c_str(), "r");
    if (!p) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) {
      std::istringstream in(buffer);
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      lines.push_back(v);
    }
    EXPECT_EQ(pclose(p), 0) << "the reference needs numpy and python3-gemmi in /usr/bin/python3: " << args;
    return lines;
  }
  // The grid counts and volume of a whole-cell map as reference arguments.
  static std::string cellArgs(const S_VAMP* m) {
    char text[128];
    std::snprintf(text, sizeof text, "%d %d %d %.9g", word(m, 7), word(m, 8), word(m, 9), volume(m));
    return text;
  }
};

}  // namespace factorfixture

#endif
