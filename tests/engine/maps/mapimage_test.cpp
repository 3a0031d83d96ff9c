// Reading map images: images whose size disagrees with their grid are
// refused, alone and as map records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/maps/mapimage.h"
#include "engine/projectfile/recmap.h"
#include "engine/projectfile/records.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tests/engine/projectfile/recfixture.h"

namespace mapimage_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

class RecMapTest : public recfixture::RecordTest {
protected:
  // The map variable name: nc x nr x ns x layers, values 0.5, 1.5, ...
  S_VAMP* makeMap(const char* name, int nc, int nr, int ns, int layers) {
    int i = variable(name, WD_MAP);
    S_VAMP* m = &sh->vamp[i];
    long long n = 1024 + 4LL * nc * nr * ns * layers;
    m->fi = std::calloc(static_cast<size_t>(n), 1);
    m->bytes = n;
    m->layers = layers;
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    int32_t* w = static_cast<int32_t*>(m->fi);
    w[0] = nc, w[1] = nr, w[2] = ns, w[3] = 2;
    w[7] = 10, w[8] = 20, w[9] = 30;
    float* f = reinterpret_cast<float*>(w);
    f[10] = 40, f[11] = 50, f[12] = 60;
    f[13] = static_cast<float>(M_PI / 2), f[14] = static_cast<float>(M_PI / 3), f[15] = static_cast<float>(M_PI / 2);
    w[16] = 1, w[17] = 2, w[18] = 3;
    w[40] = 0x01020304;  // word 41, copied as held
    std::memcpy(static_cast<char*>(m->fi) + 224, "a label", 7);
    for (long long k = 0; k < (n - 1024) / 4; k++) m->grid[k] = static_cast<float>(k + 0.5);
    return m;
  }
};

TEST_F(RecMapTest, ImagesThatDisagreeWithTheirGrid) {
  S_VAMP* m = makeMap("m_src", 2, 2, 1, 1);
  RecOut image;
  mapBytes(image, m);
  std::string huge = image.b;
  huge[0] = 0x7f;  // 2^30 columns
  std::string zero = image.b;
  zero[3] = 0;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"short by one value", image.b.substr(0, 1036)},
      {"not whole floats", image.b.substr(0, 1039)},
      {"no grid", image.b.substr(0, 1024)},
      {"header only in part", image.b.substr(0, 100)},
      {"grid too large", huge},
      {"no columns", zero},
      {"framed count past the end", Body().i4(-2377).i4(1).i4(0).raw(std::string(16, '\0')).i4(0x7fffffff).raw(image.b).b},
  };
  for (const auto& c : cases) {
    S_VAMP target{};
    EXPECT_EQ(rdBufferMap(c.bytes.data(), static_cast<long long>(c.bytes.size()), &target, 0), 0) << c.what;
    Project p;
    p.add("m_bad", WD_MAP, Body().raw(c.bytes));
    put(p);
    EXPECT_EQ(readAll(), 0) << c.what;
    EXPECT_EQ(value<S_VAMP>("m_bad", WD_MAP), nullptr) << c.what;
  }
}

}  // namespace mapimage_test
