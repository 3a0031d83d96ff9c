// Fuzz harness of the tree items of table columns: the bytes are read as
// one tree item record (the tree frame and body inside the item wrapper).
// The reader never uses more bytes than given, and a tree it accepts has
// records that agree with its nodes, writes again, and reads back to the
// same bytes. Seeds are our own records of bare, clustering and k-centre
// trees, with node styles.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/kcluster.h"
#include "learn/cluster/vkcluster.h"
#include "learn/data/vectorset.h"

namespace {

std::string bytesOf(const VekIndexTree& t) {
  int n = 0;
  char* b = tree_as_bin(&t, &n);
  if (!b) abort();
  std::string s(b, static_cast<size_t>(n));
  free(b);
  return s;
}

struct Line : VectorSet {
  explicit Line(int n) { nofVectors = n; }
  double diss(int i, int j) const override { return (i - j) * (i - j) * 1.0 + (i * j % 3); }
};

}  // namespace

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startQuietShell();
  VekIndexTree bare(nullptr);
  out.add("bare", bytesOf(bare));

  DMatrixCluster* dc = new DMatrixCluster;
  Line five(5);
  dc->clusterizeVS(&five, nullptr, nullptr);
  dc->name = KivString("UPGMA");
  dc->records[static_cast<size_t>(dc->root->index)].style.reset(new ClusterStyle);
  ClusterStyle& s = *dc->records[static_cast<size_t>(dc->root->index)].style;
  s.flags = ClusterStyle::HasLabel | ClusterStyle::HasColor | ClusterStyle::HasNumber;
  s.label = KivString("top");
  s.value = 3;
  VekIndexTree cluster(dc);
  cluster.setName(VekIndexTree::OrderColumn, KivString("t.ord"));
  out.add("cluster", bytesOf(cluster));

  KCluster* kc = new KCluster;
  Line eight(8);
  kc->clusterizeFarthestFirst(&eight, 3, -1.0, nullptr, nullptr, nullptr);
  VekIndexTree kcentres(kc);
  out.add("kcluster", bytesOf(kcentres));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  if (size > 0x7fffffff) return 0;
  int used = 0;
  VekIndexTree* t = tree_from_bin(reinterpret_cast<const char*>(data), static_cast<int>(size), &used);
  if (used < 0 || static_cast<size_t>(used) > size) abort();
  if (!t) return 0;
  DMatrixCluster* c = t->clustering();
  if (c && !c->testIntegrity()) abort();
  std::string once = bytesOf(*t);
  int again = 0;
  VekIndexTree* back = tree_from_bin(once.data(), static_cast<int>(once.size()), &again);
  if (!back || bytesOf(*back) != once) abort();
  tree_free(back);
  tree_free(t);
  return 0;
}
