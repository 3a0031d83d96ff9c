// Fuzz harness of the pair-distance set's binary form, as project files,
// table columns and slides hand it over. A set that reads must stay inside
// the bytes, keep its object hash equal to its named slots, resolve its
// references against the shell without leaving its vectors, write bytes
// that read again and are stable from then on, in both layouts, and free
// cleanly; a set that does not read must be left as it was.
// Seeds are sets of every kind written by our own writer in both layouts
// (VKB_FUZZ_SEEDS_DIR=<dir> build-asan/fuzz/fuzz_pairdist writes them).
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/objects/model/pairdist.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

std::string bytesOf(const VekPairDist& s, int format) {
  OBinStream os;
  if (!s.writeBinary(&os, format)) abort();
  return std::string(os.c_str(), static_cast<size_t>(os.length()));
}

// The set read from bytes written again in the format; empty when the
// bytes do not read.
std::string rewritten(const std::string& bytes, int format) {
  IBinStream is(bytes.data(), static_cast<int64_t>(bytes.size()));
  VekPairDist s;
  return s.readBinary(&is) ? bytesOf(s, format) : std::string();
}

// Every named slot is in the hash under its own index, and nothing else;
// a name held by two slots (sets may hold one twice) keeps the first one's.
void checkHash(const VekPairDist& s) {
  int named = 0;
  for (int i = 0; i < s.objects.size(); i++) {
    if (s.objects[i].name.isNull()) continue;
    named++;
    int slot = -1;
    if (!s.objHash.find(s.objects[i].name, &slot)) abort();
    if (slot > i || s.objects[slot].name != s.objects[i].name) abort();
  }
  if (s.objHash.count() > named) abort();
}

AtomPair member(int slot, int count) {
  AtomPair p;
  for (int k = 0; k < count; k++) {
    AtomDescr d;
    d.obIndex = slot;
    d.atomIndex = k;
    p.atoms.append(d);
  }
  return p;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  const int atomsOf[] = {3, 2, 2, 3, 4, 2};
  for (int kind = ADIST_GROUP; kind <= ADIST_DRESTRAINT; kind++) {
    VekPairDist s;
    s.type = static_cast<AdistType>(kind);
    ZPDObjInfo o;
    o.name = KivString("a_1hpv");
    o.nAtoms = 1569;
    o.nMols = 3;
    s.objects.append(o);
    s.objects.append(ZPDObjInfo());
    s.rebuildObjHash();
    AtomPair p = member(0, atomsOf[kind]);
    p.flags = APB_SELECTED | (kind == ADIST_DRESTRAINT ? APB_RESTRAINT : 0);
    p.upperBound = 4.0f;
    p.planeMasks.r(0) = 0x200;
    p.setLabelText(KivString("hinge"));
    s.qAddPair(p);
    AtomPair q = member(0, atomsOf[kind]);
    q.atoms.r(0).obIndex = -1;
    q.atoms.r(0).xyz[1] = 2.5;
    s.qAddPair(q);
    out.add("kind" + std::to_string(kind), bytesOf(s, 0));
    out.add("kind" + std::to_string(kind) + "_v1", bytesOf(s, 34));
  }
  VekPairDist empty;
  out.add("nulls", bytesOf(empty, 0));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7fffffff) return 0;
  setUp();
  const char* bytes = reinterpret_cast<const char*>(data);
  IBinStream is(bytes, static_cast<int64_t>(size));
  VekPairDist s;
  s.qAddPair(member(0, 2));
  if (!s.readBinary(&is)) {
    if (s.pairs.size() != 1 || s.type != ADIST_GROUP || !s.objects.isNull()) abort();
    return 0;
  }
  if (is.position() > static_cast<int64_t>(size) || s.cacheValid) abort();
  checkHash(s);
  // A read set is a copy-on-write value: copies resolve on their own.
  VekPairDist copy(s);
  copy.prepareCoordinates();
  for (const AtomPair& p : copy.pairs)
    for (const AtomDescr& d : p.atoms)
      if (d.atom) abort();  // the shell has no objects
  // What is written reads again; from then on the bytes are stable (the
  // first write pads short mask vectors and names the defaults).
  for (int format : {0, 34}) {
    std::string first = bytesOf(s, format);
    std::string second = rewritten(first, format), third = rewritten(second, format);
    if (second.empty() || third != second) abort();
  }
  copy.remove(copy.selection(APB_SELECTED));
  checkHash(copy);
  return 0;
}
