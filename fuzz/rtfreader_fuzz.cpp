// Fuzz harness of the RTF reader: the input is an RTF text, read in place
// (no terminator after it), by a reader whose hooks take every character,
// the document properties and every picture; the font table and tab stops
// it collected are read back at the end. The reader reads each byte once,
// so an input that takes longer than the budget is a finding.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/rtfreader.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr double kBudgetSeconds = 2.0;

KivString view(const uint8_t* p, size_t n) {
  int len = static_cast<int>(n);
  return KivString(new StrData{reinterpret_cast<char*>(const_cast<uint8_t*>(p)), 0, len, len, 0,
                               StrData::BufferBorrowed | StrData::BufferReadOnly});
}

class Taker : public Rtf::RtfReader {
public:
  bool insertChar(int ch, Rtf::CharProperty const& chp) override {
    sum += static_cast<unsigned>(ch) + static_cast<unsigned>(chp.fontSize);
    return true;
  }
  bool handleDocumentProperties(Rtf::DocumentProperty const& dop) override {
    sum += static_cast<unsigned>(dop.paperWidth);
    return true;
  }
  bool insertPicture(KivString const& hex, Rtf::PictureProperty const& pic) override {
    sum += static_cast<unsigned>(hex.length()) + static_cast<unsigned>(pic.pictureType);
    return true;
  }
  // What was collected on the way.
  void readBack() {
    for (auto it = fontTable().begin(); it != fontTable().end(); ++it)
      sum += static_cast<unsigned>(it.value().name.length() + it.value().family.length());
    for (int i = 0; i < tabStops().size(); ++i) sum += static_cast<unsigned>(tabStops()[i]);
  }
  unsigned sum = 0;
};

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("text", "{\\rtf1\\ansi\\deff0 {\\b bold\\b0} plain\\par {\\i\\ul x}\\tab y}");
  out.add("fonts", "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset2\\fprq1 Times;}}"
                   "\\f1\\fs20 x}");
  out.add("picture", "{\\rtf1\\paperw100{\\pict\\pngblip\\picw2\\pich2 89504e\r\n47}{\\pict"
                     "\\wmetafile8\\picwgoal30 0102}z}");
  out.add("binary", "{\\rtf1{\\pict\\bin4 \x01\x02\x7b\x7d}\\'41\\'e9}");
  out.add("skipped", "{\\rtf1{\\info{\\title T}{\\author A}}{\\colortbl;\\red0;}{\\*\\unknown q}"
                     "\\margl1800\\landscape\\sbkpage\\pgnlcrm\\qc\\li10\\ri-20\\fi5\\tx720 x}");
  out.add("deep", std::string(200, '{') + "\\b x" + std::string(200, '}'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto start = std::chrono::steady_clock::now();
  Taker reader;
  reader.parse(view(data, size));
  reader.readBack();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > kBudgetSeconds) {
    std::fprintf(stderr, "rtfreader_fuzz: one input took %.1f s (budget %.1f s)\n", seconds,
                 kBudgetSeconds);
    abort();
  }
  return 0;
}
