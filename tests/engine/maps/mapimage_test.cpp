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
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/mapfixture.h"

namespace mapimage_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

using RecMapTest = mapfixture::MapTest;

TEST_F(RecMapTest, ImagesThatDisagreeWithTheirGrid) {
  S_VAMP* m = makeMap("m_src", 2, 2, 1, 1);
  RecOut image;
  // The image is a 1024-byte header and four floats, 1040 bytes in all, so a cut at 1036 drops one
  // value and a cut at 1039 one byte.
  mapBytes(image, m);
  std::string huge = image.b;
  huge[0] = 0x7f;  // 2^30 columns
  std::string zero = image.b;
  // Header words are stored high byte first: byte 3 is the low byte of the column count, and
  // clearing it turns 2 into 0.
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
    // A zeroed target for each case, so nothing from an earlier image can affect the result.
    S_VAMP target{};
    EXPECT_EQ(rdBufferMap(c.bytes.data(), static_cast<long long>(c.bytes.size()), &target, 0), 0) << c.what;
    Project p;
    p.add("m_bad", WD_MAP, Body().raw(c.bytes));
    put(p);
    // The same bytes as a project record must fail the whole read and leave no m_bad variable
    // behind.
    EXPECT_EQ(readAll(), 0) << c.what;
    EXPECT_EQ(value<S_VAMP>("m_bad", WD_MAP), nullptr) << c.what;
  }
}

}  // namespace mapimage_test
