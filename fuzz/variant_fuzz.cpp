// Fuzz harness of the variant binary reader: the first byte picks the form
// (one value, the list form, the map form), the rest is read. A value that
// reads must write again, and those bytes must read back and write to the
// same bytes. Seeds are values of every storable type written by our own
// writer, sequences among them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/sparsevector.h"
#include "base/values/umatrix.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/sequence_variant.h"
#include "fuzz/fuzzseeds.h"
#include "tests/base/values/testvalues.h"
#include "tests/chem/model/variantrepros.h"

namespace {

// Sequence values are read as project files hold them.
[[maybe_unused]] const bool kSequenceTypes = installSequenceTypes();

// The values double as the first byte of every seed, and FORMS is the modulus that maps an input's
// first byte to a form. A new form goes before FORMS and needs its own case in readForm and
// writeForm, since both defaults take the single-value path.
enum Form { VALUE = 0, LIST = 1, MAP = 2, FORMS = 3 };

// What one form reads and writes.
bool readForm(int form, IBinStream* s, KivVariant& v) {
  // The list and map cases fill a local first and assign v only after the read succeeds, so a
  // failed read in these forms leaves v unchanged.
  switch (form) {
    case LIST: {
      KivVariantVector list;
      if (!readBinary(s, list)) return false;
      v = KivVariant(list);
      return true;
    }
    case MAP: {
      KivVariantMap map;
      if (!map.readBinary(s)) return false;
      v = KivVariant(map);
      return true;
    }
    default: return v.readBinary(s);
  }
}

bool writeForm(int form, OBinStream* s, const KivVariant& v) {
  // The form must match what v holds: a collection for LIST, a map for MAP. readForm with the same
  // form gives such a v.
  switch (form) {
    case LIST: return writeBinary(s, v.collectionRef());
    case MAP: return v.mapRef().writeBinary(s);
    default: return v.writeBinary(s);
  }
}

// The length is passed explicitly because binary output may contain zero bytes, which would end a
// plain C string early.
std::string bytesOf(const KivString& s) { return std::string(s.data(), s.length()); }

std::string written(int form, const KivVariant& v) {
  OBinStream s;
  if (!writeForm(form, &s, v)) abort();
  // The leading form byte is what the fuzz entry strips off again, so a seed replays in the form
  // it was written in.
  return std::string(1, static_cast<char>(form)) + bytesOf(s);
}

KivVariantMap sampleMap() {
  KivVariantMap m;
  m["int"] = KivVariant(int64_t(-70000));
  m["list"] = KivVariant(testvalues::variantVector({KivVariant("x"), KivVariant(2.5)}));
  m["text"] = KivVariant("value");
  m["tag"] = KivVariant();
  return m;
}

std::vector<KivVariant> sampleValues() {
  KivBitSet bits(10);
  bits.setBit(3);
  bits.setBit(9);
  UMatrix<double> rm(2, 3);
  UMatrix<int> im(3, 1);
  KivImage image;
  image.setImage(ImageTypePng, 4, 3, KivString("pngbytes"));
  SparseVector<int, double> sparse;
  Sequence sequence;
  sequence.setAlphabet(&AlphabetAmino::a());
  sequence.fromString(KivString("MKVLA"));
  sequence.setSite(KivString("2:4"), KivString("loop"));
  sequence.setSStructureString(KivString("_HHH_"));
  KivDate date;
  date.year = 2024;
  date.month = 1;
  date.day = 28;
  // The integers need different widths: -126 fits one signed byte, 300 needs two, -40000 is below
  // the 16-bit minimum of -32768, and INT64_MIN takes all eight. Seed names come from the position
  // here, so an insertion in the middle renames the later ones.
  return {
      KivVariant(),
      KivVariant("text"),
      KivVariant(KivString()),
      KivVariant(int64_t(-126)),
      KivVariant(int64_t(300)),
      KivVariant(int64_t(-40000)),
      KivVariant(int64_t(INT64_MIN)),
      KivVariant(-3.25),
      KivVariant(true),
      KivVariant(false),
      KivVariant::inlineValue(KV_Char, 'x'),
      KivVariant(bits),
      KivVariant(testvalues::stringVector({"a", "", "bc"})),
      KivVariant(testvalues::intVector({1, -1, 2147483647})),
      KivVariant(testvalues::realVector({0.5, -2.0})),
      KivVariant(sparse),
      KivVariant(SparseVector<int, int>()),
      KivVariant(rm),
      KivVariant(im),
      KivVariant(image),
      KivVariant(date),
      KivVariant(KivRegex(KivString("a+b"))),
      KivVariant::inlineValue(KV_NullVector, -1),
      KivVariant(KivDateVector()),
      KivVariant(sequence),
      KivVariant(Sequence()),
  };
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::vector<KivVariant> values = sampleValues();
  for (size_t i = 0; i < values.size(); i++)
    out.add("value" + std::to_string(i), written(VALUE, values[i]));
  KivVariantVector all(0);
  for (const KivVariant& v : values) all.append(v);
  // This nests three levels: the collection holds the map, whose "list" entry holds a vector.
  all.append(KivVariant(sampleMap()));
  out.add("collection", written(VALUE, KivVariant(all)));
  // Same content as the seed before, but written by the free writeBinary instead of the variant's
  // own.
  out.add("list", written(LIST, KivVariant(all)));
  out.add("map", written(MAP, KivVariant(sampleMap())));
  // The stored reactions that once failed to write back what they read,
  // in the value form.
  using namespace variantrepros;
  auto reaction = [&](const char* name, const unsigned char* bytes, size_t n) {
    out.add(name, std::string(1, char(VALUE)) + std::string(reinterpret_cast<const char*>(bytes), n));
  };
  // sizeof is taken here, on the array itself; inside the lambda the parameter is a pointer and
  // would give the pointer's size.
  reaction("reaction-cut-property", kReactionWithCutProperty, sizeof kReactionWithCutProperty);
  reaction("reaction-negative-fragment", kReactionWithNegativeFragment,
           sizeof kReactionWithNegativeFragment);
  reaction("reaction-direction-mark", kReactionWithDirectionMark, sizeof kReactionWithDirectionMark);
  reaction("reaction-old-product", kReactionWithOldProduct, sizeof kReactionWithOldProduct);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // For example, a first byte of 7 gives 7 % 3 = 1, the list form.
  int form = data[0] % FORMS;
  IBinStream in(reinterpret_cast<const char*>(data + 1), static_cast<int64_t>(size - 1));
  KivVariant v;
  // Rejecting malformed bytes is a normal outcome, so it ends the run without an abort.
  if (!readForm(form, &in, v)) return 0;
  OBinStream first;
  if (!writeForm(form, &first, v)) abort();
  IBinStream again(first.data(), first.length());
  KivVariant back;
  // Only this second read must use up its stream; the first may leave trailing input bytes unread.
  if (!readForm(form, &again, back) || again.bytesLeft() != 0) abort();
  OBinStream second;
  // The comparison is with the first written bytes, not with the input, which may carry trailing
  // bytes that no write reproduces.
  if (!writeForm(form, &second, back) || bytesOf(second) != bytesOf(first)) abort();
  return 0;
}
