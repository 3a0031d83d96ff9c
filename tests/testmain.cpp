// The entry point of every test program: GoogleTest's own, except that a
// program CTest runs in shards (VKB_SHARD_COUNT shards, this one
// VKB_SHARD_INDEX) runs whole test suites in each shard. GoogleTest's own
// sharding deals out single tests, so a suite that builds a shared fixture
// (a database, a set of molecules) built it once in every shard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "0" .. "n-1" of n; -1 when the variable is missing or not a count.
int shardNumber(const char* name, int limit) {
  const char* s = std::getenv(name);
  if (!s || !*s) return -1;
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (*end || v < 0 || v >= limit) return -1;
  return int(v);
}

// The suites of other shards, as negative filter patterns: each suite
// goes to the shard with the fewest tests so far, largest suites first
// (ties by registration order), so that every shard of a program runs
// about as many tests.
std::string otherShardsSuites(int shards, int shard) {
  const testing::UnitTest& all = *testing::UnitTest::GetInstance();
  std::vector<int> order(all.total_test_suite_count());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  auto size = [&](int i) { return all.GetTestSuite(i)->total_test_count(); };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return size(a) > size(b); });
  std::vector<long> load(shards, 0);
  std::string others;
  for (int i : order) {
    int to = int(std::min_element(load.begin(), load.end()) - load.begin());
    load[to] += size(i);
    if (to == shard) continue;
    if (!others.empty()) others += ':';
    others += std::string(all.GetTestSuite(i)->name()) + ".*";
  }
  return others;
}

// The filter given (the command line's, GTEST_FILTER's or "*") with the
// other shards' suites added to its negative patterns, so that a shard
// runs what the filter selects among its own suites.
std::string shardFilter(const std::string& given, int shards, int shard) {
  const size_t dash = given.find('-');
  std::string positive = dash == std::string::npos ? given : given.substr(0, dash);
  std::string negative = dash == std::string::npos ? "" : given.substr(dash + 1);
  if (positive.empty()) positive = "*";
  const std::string others = otherShardsSuites(shards, shard);
  if (!others.empty()) negative += (negative.empty() ? "" : ":") + others;
  return negative.empty() ? positive : positive + "-" + negative;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* total = std::getenv("VKB_SHARD_COUNT");
  int shards = total ? std::atoi(total) : 0;
  int shard = shards > 1 ? shardNumber("VKB_SHARD_INDEX", shards) : -1;
  if (shard >= 0) GTEST_FLAG_SET(filter, shardFilter(GTEST_FLAG_GET(filter), shards, shard));
  return RUN_ALL_TESTS();
}
