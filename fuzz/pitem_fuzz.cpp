// Fuzz harness of the parray item byte reader: the first byte picks the
// item kind, the rest is read as one item in a started shell. The bytes
// used never exceed those given; an item that reads must write again, and
// reading those bytes back and writing them again gives the same bytes.
// Object records have a harness of their own and are only read here. Seeds
// are items of every kind written by our own writer.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/io/kivimage.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

const int KINDS = PT_AUDIO + 2;  // one kind above the last, which has no form

void setUp() { vkbfuzz::startQuietShell(); }

std::string written(int kind, const void* item) {
  unsigned int n = 0;
  char* b = pitem_as_bin(kind, item, &n, 0);
  if (!b) abort();
  std::string out(b, n);
  free(b);
  return out;
}

std::string seed(int kind, void* item) {
  std::string s = std::string(1, static_cast<char>(kind)) + written(kind, item);
  pitem_free(kind, item);
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  NumVector<double>* r = new NumVector<double>(0);
  r->append(1.0);
  r->append(-2.5);
  KivBitSet* bits = new KivBitSet(40);
  bits->setBit(7);
  SparseVector<int, double>* sr = new SparseVector<int, double>();
  sr->init(0, 0, 100, 0, false);
  sr->append(3, 1.5);
  sr->append(17, 2);
  KivStringVector* sv = new KivStringVector(0);
  sv->append("a");
  sv->append(KivString());
  KivVariantMap* map = new KivVariantMap();
  (*map)[KivString("k")] = KivVariant(int64_t(4));
  KivImage* image = new KivImage();
  image->setImage(ImageTypePng, 3, 2, KivString("png"));
  out.add("rvector", seed(PT_RVECTOR, r));
  out.add("ivector", seed(PT_IVECTOR, new NumVector<int>(121, 5)));
  out.add("nullvector", seed(PT_IVECTOR, new NumVector<int>()));
  out.add("bitvector", seed(PT_BITVECTOR, bits));
  out.add("sparse", seed(PT_SPARSE_RVECTOR, sr));
  out.add("sparseint", seed(PT_SPARSE_IVECTOR, new SparseVector<int, int>()));
  out.add("svector", seed(PT_SVECTOR, sv));
  out.add("date", seed(PT_DATE, new KivDate(time_t(1000000))));
  out.add("collection", seed(PT_COLLECTION, map));
  out.add("variant", seed(PT_VARIANT, new KivVariant(2.5)));
  out.add("image", seed(PT_IMAGE, image));
  out.add("object", seed(PT_OBJECT, pitem_make_default(PT_OBJECT)));
  out.add("audio", seed(PT_AUDIO, pitem_make_default(PT_AUDIO)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7fffffff) return 0;
  setUp();
  int kind = data[0] % KINDS;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  unsigned int n = static_cast<unsigned int>(size - 1), used = 0;
  void* item = pitem_from_bin(kind, bytes, n, &used, "");
  if (!item) return 0;
  if (used > n) abort();
  // Object records have their own harness; an object read from a damaged
  // record need not write again.
  if (kind == PT_OBJECT) {
    pitem_free(kind, item);
    return 0;
  }
  std::string first = written(kind, item);
  pitem_free(kind, item);
  void* back = pitem_from_bin(kind, first.data(), static_cast<unsigned int>(first.size()), &used, "");
  if (!back || used != first.size() || written(kind, back) != first) abort();
  pitem_free(kind, back);
  return 0;
}
