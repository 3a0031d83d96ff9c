// Fuzz harness of the sequence binary reader: the first byte picks the
// form (sequence record, site list, one site record), the rest is read. A
// record that reads must write, read back whole and write the same bytes
// again; then the sequence is printed, counted and coded, and its sites are
// shifted by a deletion and an insertion taken from the input, after which
// it must still write and read back. Seeds are sequences with sites of
// every kind written by our own writer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/residuesites.h"
#include "engine/sequence/align/sequence.h"
#include "fuzz/fuzzseeds.h"

namespace {

enum Form { SEQUENCE = 0, SITE_LIST = 1, SITE = 2, FORMS = 3 };

std::string bytesOf(const KivString& s) { return std::string(s.data(), s.length()); }

// A sequence with sites of all six kinds.
Sequence sample() {
  Sequence s;
  s.setAlphabet(&AlphabetAmino::a());
  s.fromString(KivString("MKVLAGHTREWWCDPQ"));
  s.texts = KivStringVector(3, KivString("P1"));
  s.setSite(KivString("2:4,9"), KivString("loop"));
  s.setSStructureString(KivString("__HHHH___EEE_GG_"));
  ASite_Surface* surface = new ASite_Surface();
  surface->fromVekAccessibility("!!PPPP\x7f\x7f!!PPPPPP", 16);
  s.addSite(surface);
  ASite* three = new ASite_3D();
  three->addSwissSiteRange(5, 5, false, false);
  three->colors.append(KivColor(0xFF112233u));
  three->tag = 3;
  s.addSite(three);
  ASite* domain = new ASite_Domain();
  domain->addSwissSiteRange(3, 0, false, true);
  domain->texts.setAt(ASite::TextKey, KivString("DOMAIN"));
  s.addSite(domain);
  s.addSite(new ASite_Comment(KivString("note"), 1, 3));
  return s;
}

bool readForm(int form, IBinStream* in, Sequence& s) {
  switch (form) {
    case SITE_LIST: return s.readBinarySites(in);
    case SITE: {
      ASite* site = ASite::createFromBinary(in);
      if (!site) return false;
      s.sites.append(URefPointer<ASite>(site));
      return true;
    }
    default: return s.readBinary(in);
  }
}

bool writeForm(int form, OBinStream* out, const Sequence& s) {
  switch (form) {
    case SITE_LIST: return s.writeBinarySites(out);
    case SITE: return s.sites.size() == 1 && s.sites[0]->writeBinary(out, 0);
    default: return s.writeBinary(out);
  }
}

std::string written(int form, const Sequence& s) {
  OBinStream out;
  if (!writeForm(form, &out, s)) abort();
  return bytesOf(out);
}

// Written bytes read back whole and write the same bytes again.
void roundTrip(int form, const Sequence& s) {
  std::string first = written(form, s);
  IBinStream in(first.data(), static_cast<int64_t>(first.size()));
  Sequence back;
  if (!readForm(form, &in, back) || in.bytesLeft() != 0) abort();
  if (written(form, back) != first) abort();
}

// Reading out everything the sites and codes offer.
void exercise(const Sequence& s) {
  int n = s.length();
  s.sitesAll();
  for (int p : {-1, 0, n / 2, n - 1, n}) s.sitesAt(p);
  s.getSStructureString();
  s.countContent();
  s.pairCount(1);
  s.bitCodes();
  s.filterSites(KivString("NAME | KEY ~ 'A'"));
  std::vector<char> buffer(static_cast<size_t>(n) + 8);
  for (int i = 0; i < s.sites.size(); ++i) {
    const ASite* site = s.sites[i];
    site->print();
    if (const ASite_SStruct* st = dynamic_cast<const ASite_SStruct*>(site)) {
      st->writeToSeqLenString(buffer.data(), static_cast<int>(buffer.size()));
      for (int p : {-1, 0, 3, n / 2, n + 2}) st->typeByIndex(p);
    }
    if (const ASite_Surface* sf = dynamic_cast<const ASite_Surface*>(site))
      sf->writeVekAccessibility(buffer.data(), static_cast<int>(buffer.size()));
  }
  if (n <= 300) Sequence::distanceAlignedMismatch(s, s);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  Sequence s = sample();
  out.add("sequence", std::string(1, SEQUENCE) + written(SEQUENCE, s));
  out.add("null", std::string(1, SEQUENCE) + written(SEQUENCE, Sequence()));
  out.add("sites", std::string(1, SITE_LIST) + written(SITE_LIST, s));
  for (int i = 0; i < s.sites.size(); ++i) {
    for (int version : {1, 2}) {
      OBinStream site;
      if (!s.sites[i]->writeBinary(&site, version)) abort();
      out.add("site" + std::to_string(i) + "v" + std::to_string(version),
              std::string(1, SITE) + bytesOf(site));
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int form = data[0] % FORMS;
  IBinStream in(reinterpret_cast<const char*>(data + 1), static_cast<int64_t>(size - 1));
  Sequence s;
  if (!readForm(form, &in, s)) return 0;
  roundTrip(form, s);
  exercise(s);

  // Residue edits of a copy at places taken from the first input bytes:
  // its sites must stay writable and readable, and the original unchanged.
  std::string before = written(form, s);
  int p = size > 1 ? data[1] % 40 : 0;
  int k = size > 2 ? data[2] % 12 : 1;
  Sequence edited(s);
  edited.deleteSpaceFromSites(p, k);
  edited.insertSpaceToSites(p / 2, k + 1);
  edited.makeSingletons();
  roundTrip(form, edited);
  if (written(form, s) != before) abort();
  edited.removeIncorrectSites();
  exercise(edited);
  return 0;
}
