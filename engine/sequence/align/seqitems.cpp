// Sequence items of object arrays (kind 5): the callbacks that make, copy
// in, store and reload them, their entry in the parray item table, and
// the byte form of a sequence variable's sites that project files keep.
#include "engine/sequence/align/seqitems.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/sitelist.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace seqitems {

// Gives object arrays their sequence items by wrapping Sequence objects behind untyped pointers
// and plain functions. The callbacks gathered in kItemOwner mostly forward to the public sequence_
// functions, and the table entry is made while the program loads. Items are created with new and
// released through releaseItem, whereas byte blocks and texts come from malloc and belong to the
// caller. The vase_sites pair handles the sites of a shell variable apart from its residues, using
// a block that starts with its own size.
enum { RESO_AMINO = 0, RESO_NUCL = 2, RESO_UNKNOWN = 13 };

// Dereferences without a test, so a caller that accepts null items has to check before calling.
const Sequence& seq(const void* p) { return *static_cast<const Sequence*>(p); }

// The bytes written so far as a malloc'd block.
char* takeBytes(const OBinStream& os, long long* length) {
  const int n = os.length();
  // At least one byte is requested, so an empty stream still yields a block and null means just
  // that memory ran out.
  char* p = static_cast<char*>(std::malloc(n > 0 ? static_cast<size_t>(n) : 1));
  if (!p) return nullptr;
  if (n > 0) std::memcpy(p, os.c_str(), static_cast<size_t>(n));
  *length = n;
  return p;
}

// Residue letters, a newline, then the sites. The newline is there even without sites, so the
// first line break ends the residues.
KivString itemText(const Sequence& s) {
  KivString sites = s.sitesAll();
  return s.alphabet->toString(s.codes) + "\n" + (sites.isNull() ? KivString("") : sites);
}

void* copyItem(const void* item) { return new Sequence(seq(item)); }
void releaseItem(void* item) { delete static_cast<Sequence*>(item); }

void* fromShellObject(int type, const void* record) {
  // Or-ing in 1 folds an even type code onto the odd one after it before the comparison. Other
  // types give null without record being read.
  return (type | 1) == WD_SEQUENCE ? sequence_from_se(static_cast<const S_VASE*>(record)) : nullptr;
}

char* asBin(const void* item, unsigned int* length, int) { return sequence_as_bin(item, length); }

void* fromBin(const char* bytes, unsigned int length, unsigned int* consumed, const char*) {
  return sequence_from_bin(bytes, length, consumed);
}

KivString toText(const void* item, unsigned long long) { return item ? itemText(seq(item)) : KivString(); }

const S_PITEM_OWNER kItemOwner = {sequence_create, copyItem, releaseItem, nullptr, nullptr, nullptr,
                                  fromShellObject,  asBin,    fromBin,     toText};

}  // namespace seqitems

void* sequence_create() { return new Sequence(&AlphabetAmino::a(), NumVector<char>()); }

void* sequence_from_string(const char* text, int type) {
  if (!text) return nullptr;
  const Alphabet* a;
  switch (type) {
    case seqitems::RESO_NUCL: a = &AlphabetNucl::a(); break;
    // An undetermined residue type is read as amino acids; type codes not listed here give null.
    case seqitems::RESO_AMINO: case seqitems::RESO_UNKNOWN: a = &AlphabetAmino::a(); break;
    default: return nullptr;
  }
  NumVector<char> codes = a->fromString(text, -1);
  if (codes.isNull()) return nullptr;
  return new Sequence(a, codes);
}

void* sequence_from_rs(unsigned int mask) {
  Sequence* s = new Sequence();
  if (VekSequence::fromSLAT(s, mask)) return s;
  delete s;
  return nullptr;
}

void* sequence_from_se(const S_VASE* r) {
  Sequence* s = new Sequence();
  // A null record is no failure: it yields an empty sequence, while a record that cannot be
  // converted yields null.
  if (!r || VekSequence::fromVASE(s, r, VekSequence::All)) return s;
  delete s;
  return nullptr;
}

S_VASE* sequence_as_se(const void* item, bool scratch) {
  // Works on a copy because asVASE takes a pointer it may write through, while the item is const.
  // A null item stands for an empty sequence.
  Sequence copy = item ? seqitems::seq(item) : Sequence();
  return VekSequence::asVASE(&copy, scratch, VekSequence::All);
}

char* sequence_as_bin(const void* item, unsigned int* length) {
  // Zeroed before anything can fail, so a null return comes with length 0.
  if (length) *length = 0;
  Sequence copy = item ? seqitems::seq(item) : Sequence();
  OBinStream os;
  if (!copy.writeBinary(&os)) return nullptr;
  long long n = 0;
  char* bytes = seqitems::takeBytes(os, &n);
  if (bytes && length) *length = static_cast<unsigned int>(n);
  return bytes;
}

void* sequence_from_bin(const char* bytes, unsigned int length, unsigned int* consumed) {
  if (consumed) *consumed = 0;
  if (!bytes || length == 0) return nullptr;
  Sequence* s = new Sequence();
  IBinStream is(bytes, static_cast<int64_t>(length));
  // A half-read sequence is no value: the caller decides what a damaged
  // item means for its record.
  if (!s->readBinary(&is)) {
    delete s;
    return nullptr;
  }
  // The reported count is capped at length, so a caller stepping through a record by consumed
  // never moves past the bytes it supplied.
  int64_t used = is.position() < static_cast<int64_t>(length) ? is.position() : static_cast<int64_t>(length);
  if (consumed) *consumed = static_cast<unsigned int>(used);
  return s;
}

char* sequence_as_string(const void* item) {
  KivString t = seqitems::itemText(item ? seqitems::seq(item) : Sequence());
  // The extra byte holds the terminator, which the copy below takes along.
  char* p = static_cast<char*>(std::malloc(static_cast<size_t>(t.length()) + 1));
  if (p) std::memcpy(p, t.c_str(), static_cast<size_t>(t.length()) + 1);
  return p;
}

double sequence_distance(const void* first, const void* second) {
  Sequence a = first ? seqitems::seq(first) : Sequence();
  Sequence b = second ? seqitems::seq(second) : Sequence();
  return VekSequence::distance(a, b);
}

char* vase_sites_as_bin(const S_VASE* r, long long* length) {
  if (!r) return nullptr;
  if (length) *length = 0;
  Sequence t;
  VekSequence::fromVASE(&t, r, VekSequence::ForStorage);
  OBinStream os;
  // Eight bytes are reserved for the size, which is known once the sites are written and is then
  // patched in at offset 0. Sites taking 20 bytes give a block of 28 whose first field holds 20.
  if (!os.write8(0L) || !t.writeBinarySites(&os)) return nullptr;
  if (!os.modify8(0, static_cast<unsigned long>(os.length() - 8))) return nullptr;
  long long n = 0;
  char* bytes = seqitems::takeBytes(os, &n);
  if (bytes && length) *length = n;
  return bytes;
}

bool vase_sites_from_bin(S_VASE* r, const char* bytes, long long length) {
  if (!r || !bytes || length <= 0) return false;
  IBinStream is(bytes, length);
  long size = 0;
  Sequence t;
  if (!is.read8(size) || !t.readBinarySites(&is)) return false;
  // The block must hold the size it announces: compared against what
  // follows the size field, so a huge size cannot wrap the sum.
  if (size < 0 || size > length - 8) return false;
  // The old sites go only after the whole block has been read and its size accepted, so a damaged
  // block leaves the variable's sites in place. They must go before saveToVASE stores the new
  // ones.
  if (r->seex) siteDeleteAll(&r->seex->sites);
  return VekSequence::saveToVASE(&t, r, false, VekSequence::SitesOnly);
}

bool installSequenceItems() { return pitem_set_owner(PT_SEQUENCE, &seqitems::kItemOwner) == 1; }

namespace seqitems {
// The initialiser exists for its side effect of registering the callbacks during static
// initialisation. kItemOwner is defined earlier in the same file, so it is ready by then.
[[maybe_unused]] const bool installedAtLoad = installSequenceItems();
}
