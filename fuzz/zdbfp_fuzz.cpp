// Fuzz harness of the fingerprint set over ZDB files. The input is the row
// part of a ZDB file whose header (an id column and a fingerprint column)
// our writer made; the file is indexed, its fingerprints copied into the
// chunk store and hashed into the bit-space index. Whatever the rows hold,
// init either refuses them or every pass agrees with the store: the cells
// hold every vector once, distances lie in [0, 1] and the accelerated form
// gives the plain one's values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "fuzz/fuzzseeds.h"
#include "learn/cluster/bitspaceindex.h"
#include "learn/cluster/zdbfpset.h"
#include "tables/indexed/vekzdb.h"
#include "tables/indexed/zdb.h"

namespace {

// The layout our writer gives a fingerprint file.
void layoutOf(TableEssence& t) {
  t.addColumn(new ColumnPack(RESS_INT4), KivString("id"));
  t.addColumn(new ColumnPack_Object(KV_LVector), KivString("fp"));
}

std::string header() {
  TableEssence t;
  layoutOf(t);
  OBinStream s;
  if (!t.writeHeader(s)) abort();
  return std::string(s.data(), s.length());
}

// Rows of fingerprints with seeded bits, as our writer writes them.
std::string rows(int count, int density) {
  TableEssence t;
  layoutOf(t);
  OBinStream s;
  if (!t.writeHeader(s)) abort();
  const size_t start = s.length();
  unsigned seed = 11;
  for (int r = 0; r < count; r++) {
    KivBitSet b(1536);
    for (int i = 0; i < 1536; i++) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % static_cast<unsigned>(density) == 0) b.setBit(i);
    }
    t.columns[0]->value.i = r;
    t.columns[0]->hasValue = true;
    if (!static_cast<ColumnPack_Object*>(t.columns[1].get())->setValue(KivVariant(b)) || !t.writeRow(s)) abort();
  }
  return std::string(s.data() + start, s.length() - start);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("one", rows(1, 7));
  out.add("few", rows(5, 3));
  out.add("sparse", rows(40, 50));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string head = header();
  std::string bytes = head + std::string(reinterpret_cast<const char*>(data), size);
  FILE* f = std::tmpfile();
  if (!f) abort();
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  std::rewind(f);
  VekTableEssence layout;
  if (!layout.createIndex(f, nullptr)) {
    std::fclose(f);
    return 0;
  }
  ZdbFP_VS set(nullptr);
  if (!set.init(f, layout)) {
    std::fclose(f);
    return 0;
  }
  const int n = set.nofVectors;
  if (set.stored() != n) abort();
  BitSpaceIndex index;
  NumVector<int> first = set.hashes(&index);
  if (n > 0) {
    if (first.size() != n || index.cells.size() != 4096) abort();
    int members = 0;
    for (int h = 0; h < index.cells.size(); h++) members += index.cells[h].members.size();
    if (members != n) abort();
    NumVector<int> second = set.hashes2(index, first);
    if (second.size() != n) abort();
  }
  const int m = n < 20 ? n : 20;
  double plain[20][20];
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++) {
      plain[i][j] = set.diss(i, j);
      if (!(plain[i][j] >= 0 && plain[i][j] <= 1)) abort();
    }
  set.accelerateDiss(true);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < m; j++)
      if (set.diss(i, j) != plain[i][j]) abort();
  set.accelerateDiss(false);
  std::fclose(f);
  return 0;
}
