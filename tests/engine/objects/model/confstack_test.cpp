// Tests of the conformation stacks that objects keep: round trips of the
// compressed blob, its exact head bytes, older blob forms, truncated and
// corrupt blobs, and storing, loading, deleting and rewriting object stacks.
#include "engine/objects/model/confstack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/zwrap.h"
#include "tests/engine/testshell.h"

namespace confstack_test {

// Conformations lie back to back in one block, ak.blocks units of CF_BLOCK bytes apart. The step
// comes from the stack's own blocks field, so two stacks with different strides can be compared
// conformation by conformation.
S_CF* conf(const S_AK& ak, int i) {
  return reinterpret_cast<S_CF*>(static_cast<char*>(ak.data) + i * ak.blocks * CF_BLOCK);
}
double* coords(const S_AK& ak, int i) {
  return reinterpret_cast<double*>(reinterpret_cast<char*>(conf(ak, i)) + CF_HEADER);
}
// The mask bytes start right behind the 3 * nAtoms coordinate doubles. They exist only when flags
// has AK_MASKS, so callers check that bit first.
unsigned char* mask(const S_AK& ak, int i) {
  return reinterpret_cast<unsigned char*>(coords(ak, i) + 3 * ak.nAtoms);
}

// A heap stack of n conformations of nat atoms with distinct values;
// blocks may exceed the stride the unpacker derives.
S_AK makeStack(int n, int nat, bool masks, int blocks = 0) {
  S_AK ak = {};
  ak.current = n - 1;
  ak.count = n;
  ak.reserved = 7;
  ak.nAtoms = nat;
  // Bit 30 is set whether or not there are masks, so a round trip also shows that flag bits other
  // than AK_MASKS survive.
  ak.flags = (masks ? static_cast<long long>(AK_MASKS) : 0) | (1LL << 30);
  ak.blocks = blocks ? blocks : confStride(nat, ak.flags);
  // calloc also zeroes any padding inside S_CF. expectSameStacks compares headers with memcmp over
  // the whole struct, where stray padding bytes would count as a difference.
  ak.data = calloc(static_cast<size_t>(n) * ak.blocks, CF_BLOCK);
  for (int i = 0; i < n; i++) {
    S_CF* cf = conf(ak, i);
    cf->counter1 = static_cast<int16_t>(i + 1);
    cf->counter2 = static_cast<int16_t>(-i);
    cf->energy = -10.5 * (i + 1);
    // Energies, terms and coordinates are multiples of 1/8, which a double holds exactly, so byte
    // comparison is a fair test.
    for (int t = 0; t < CF_TERMS; t++) cf->terms[t] = i * 100 + t + 0.25;
    cf->further = 3.5 + i;
    cf->integer = 1000 + i;
    for (int k = 0; k < 3 * nat; k++) coords(ak, i)[k] = i + k / 8.0;
    // A mask takes nat / 8 + 1 bytes, which is one more than the bits need when nat is a multiple
    // of 8: 8 atoms give 2 bytes, 100 atoms give 13.
    if (masks)
      for (int b = 0; b < nat / 8 + 1; b++) mask(ak, i)[b] = static_cast<unsigned char>(i * 31 + b);
  }
  return ak;
}

// Compares content but not blocks, since the unpacker may choose another stride. Count and atom
// number are asserted first because they bound the loops below; a failed assertion leaves only
// this helper, and the calling test goes on.
void expectSameStacks(const S_AK& a, const S_AK& b) {
  ASSERT_EQ(a.count, b.count);
  ASSERT_EQ(a.nAtoms, b.nAtoms);
  EXPECT_EQ(a.current, b.current);
  EXPECT_EQ(a.reserved, b.reserved);
  EXPECT_EQ(a.flags, b.flags);
  bool masks = (a.flags & AK_MASKS) != 0;
  for (int i = 0; i < a.count; i++) {
    EXPECT_EQ(0, std::memcmp(conf(a, i), conf(b, i), sizeof(S_CF))) << "header " << i;
    EXPECT_EQ(0, std::memcmp(coords(a, i), coords(b, i), 24 * a.nAtoms)) << "coordinates " << i;
    if (masks) {
      EXPECT_EQ(0, std::memcmp(mask(a, i), mask(b, i), a.nAtoms / 8 + 1)) << "mask " << i;
    }
  }
}

// Blobs contain zero bytes, so the length is passed along instead of relying on a terminator.
std::string bytesOf(const KivString& s) { return std::string(s.data(), s.length()); }

// Fields 4 to 6 of a stack header, written by hand.
void putHeader(OBinStream* s, int version, int current, int n, int third, int nat, int sz,
               unsigned long ms) {
  s->write4(version);
  for (int v : {current, n, third, nat, sz}) s->write4(v);
  // The flags word exists from header version 2 on. A version 2 header is therefore 4 + 5 * 4 + 8
  // = 32 bytes long and a version 1 header 24.
  if (version >= 2) s->write8(ms);
}

// One conformation header of the body, with terms given terms.
void putConfHeader(OBinStream* s, int terms, double value) {
  // The packed header has no padding and takes 28 + 8 * terms bytes, so 236 with the usual 26
  // terms.
  s->write2(static_cast<short>(1));
  s->write2(static_cast<short>(2));
  s->write8(value);
  s->write4(terms);
  for (int t = 0; t < terms; t++) s->write8(value + t + 1);
  s->write8(-1.0);
  s->write4(99);
}

// A version-1 blob: version block, header, compressed body.
KivString blobOf(const OBinStream& header, const OBinStream& body) {
  OBinStream blob;
  // The -1 marker tells this form from the older one, which starts directly with the length of its
  // compressed data. Marker, signature and version make 12 bytes, so the body starts at byte 44
  // behind a version 2 header and at byte 36 behind a version 1 header.
  blob.write4BE(-1);
  blob.write4(CONFSTACK_SIGNATURE);
  blob.write4(1);
  blob.writeBytes(header.length(), header.data());
  KivString z = zlibCompressH4(body);
  blob.writeBytes(z.length(), z.data());
  return KivString(blob.length(), blob.data());
}

S_OB* newObject(const char* name) {
  S_OB* ob = static_cast<S_OB*>(calloc(1, sizeof(S_OB)));
  // Copying at most size - 1 characters into zeroed memory keeps the name terminated even when it
  // is cut.
  std::strncpy(ob->name, name, sizeof ob->name - 1);
  return ob;
}

void freeObject(S_OB* ob) {
  // The stack is reached through the object, so it has to go before the object itself.
  VekMolob::freeConfStack(ob);
  free(ob);
}

// Owns two stacks and frees their data after each test, which does nothing for one never filled.
// The member out hides the output stream of the same name in the base class, so tests write
// ShellOutputTest::out when they mean the printed text.
class ConfStackTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    free(in.data);
    free(out.data);
    testshell::ShellOutputTest::TearDown();
  }
  void setLogical(const char* name, bool on) {
    int type = WD_UNKNOWN;
    S_VALO* v = static_cast<S_VALO*>(fnimnaValue(name, &type));
    // The type is checked before the write, because the cast is only valid for a logical variable.
    ASSERT_EQ(type, WD_LOGICAL);
    v->value = on;
  }
  S_AK in = {};
  S_AK out = {};
};

// The expected sizes follow 2 + (3 * nat - 1) / 31, as a block holds 31 doubles: 10 atoms give 2 +
// 29 / 31 = 2, and 11 give 2 + 32 / 31 = 3. Masks add whole blocks: 100 atoms need 13 bytes, so
// one more block, while 1984 atoms need 249 bytes, one byte over a block, so two more.
TEST(ConfStride, BlocksOf248Bytes) {
  struct {
    int nat;
    bool masks;
    int sz;
  } cases[] = {{1, false, 2}, {10, false, 2}, {11, false, 3}, {100, false, 11},
               {100, true, 12}, {64 * 31, true, 2 + (3 * 64 * 31 - 1) / 31 + 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(confStride(c.nat, c.masks ? AK_MASKS : 0), c.sz) << c.nat;
    if (c.nat) {
      int used = CF_HEADER + 24 * c.nat + (c.masks ? c.nat / 8 + 1 : 0);
      EXPECT_LE(used, c.sz * CF_BLOCK) << c.nat;
    }
  }
}

TEST_F(ConfStackTest, RoundTripWithoutMasksRecomputesTheStride) {
  in = makeStack(3, 10, false, 5);
  KivString blob = compressedConfStack(&in);
  ASSERT_FALSE(blob.isNull());
  ASSERT_TRUE(assignCompressedConfStack(&out, blob, false));
  // The source used 5 blocks per conformation. The result has the 2 that 10 atoms need, so the
  // stride of the source is not carried over.
  EXPECT_EQ(out.blocks, 2);
  expectSameStacks(in, out);
}

TEST_F(ConfStackTest, RoundTripWithMasksCarriesThirteenMaskBytes) {
  in = makeStack(2, 100, true);
  KivString blob = compressedConfStack(&in);
  ASSERT_FALSE(blob.isNull());
  // Skips the 12-byte version block and the 32-byte header, neither of which is compressed.
  KivString body = zlibUncompressH4(blob.length() - 44, blob.data() + 44);
  EXPECT_EQ(body.length(), 2 * (236 + 300 * 8 + 13));
  ASSERT_TRUE(assignCompressedConfStack(&out, blob, false));
  EXPECT_EQ(out.blocks, 12);
  expectSameStacks(in, out);
}

TEST_F(ConfStackTest, ExactBytesOfASmallBlob) {
  in = makeStack(1, 1, false);
  // Eight different bytes make the byte order of the flags word visible in the head. The value has
  // to leave the AK_MASKS bit clear, as the body expected below contains no mask.
  in.flags = 0x0102030405060708LL;  // bit 63 clear
  KivString blob = compressedConfStack(&in);
  const unsigned char head[44] = {
      0xff, 0xff, 0xff, 0xff, 0x01, 0x00, 0xe7, 0xa3, 0x01, 0, 0, 0,  // version block
      0x02, 0, 0, 0,                                                  // header version
      0, 0, 0, 0, 0x01, 0, 0, 0, 0x07, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0,
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  ASSERT_GT(blob.length(), 48);
  EXPECT_EQ(bytesOf(blob).substr(0, 44), std::string(reinterpret_cast<const char*>(head), 44));

  // The body is written out field by field with the values makeStack gives conformation 0. It
  // comes to 236 + 3 * 8 = 260 bytes, which is 0x104, the length checked at the end.
  OBinStream body;
  body.write2(static_cast<short>(1));
  body.write2(static_cast<short>(0));
  body.write8(-10.5);
  body.write4(26);
  for (int t = 0; t < 26; t++) body.write8(t + 0.25);
  body.write8(3.5);
  body.write4(1000);
  for (int k = 0; k < 3; k++) body.write8(k / 8.0);
  KivString got = zlibUncompressH4(blob.length() - 44, blob.data() + 44);
  EXPECT_EQ(bytesOf(got), bytesOf(body));
  // The H4 length in front is big-endian.
  EXPECT_EQ(bytesOf(blob).substr(44, 4), std::string("\0\0\x01\x04", 4));
}

TEST_F(ConfStackTest, NullStackOrInconsistentRecordGivesTheNullString) {
  EXPECT_TRUE(compressedConfStack(nullptr).isNull());
  in = makeStack(1, 50, false);
  // By the stride rule 50 atoms need 2 + 149 / 31 = 6 blocks, so packing with this stride would
  // read past the conformation.
  in.blocks = 1;  // too small for 50 atoms
  EXPECT_TRUE(compressedConfStack(&in).isNull());
  S_AK empty = {};
  empty.count = 2;  // conformations claimed, none present
  EXPECT_TRUE(compressedConfStack(&empty).isNull());
}

// In the version zero form, header and body are compressed together with nothing in front.
// Unpacking and reading the head from the blob work, but the operations on an object's stored
// header fail, as there is no uncompressed header to read or replace in place.
TEST_F(ConfStackTest, VersionZeroBlobUnpacksButHeaderOperationsRefuseIt) {
  OBinStream plain;
  putHeader(&plain, 2, 0, 1, 0, 1, 0, 0);
  putConfHeader(&plain, 26, 2.0);
  for (int k = 0; k < 3; k++) plain.write8(k + 0.5);
  KivString blob = zlibCompressH4(plain);
  ASSERT_TRUE(assignCompressedConfStack(&out, blob, false));
  EXPECT_EQ(out.count, 1);
  // The header gave a stride of 0, so this 2 was derived from the atom count.
  EXPECT_EQ(out.blocks, 2);
  EXPECT_EQ(conf(out, 0)->energy, 2.0);
  // putConfHeader writes value + t + 1, so the last term is 2 + 25 + 1 = 28.
  EXPECT_EQ(conf(out, 0)->terms[25], 28.0);
  EXPECT_EQ(coords(out, 0)[2], 2.5);

  S_AK head = {};
  EXPECT_TRUE(readCompressedConfStackHeader(&head, blob));
  EXPECT_EQ(head.nAtoms, 1);

  S_OB* ob = newObject("old");
  S_COMPRESSED_AK record = {blob.length(), const_cast<char*>(blob.data()), nullptr};
  ASSERT_TRUE(storeCompstackInOb(ob, &record));
  EXPECT_FALSE(readStackHeader(ob, &head));
  EXPECT_FALSE(updateStackHeaderInOb(ob, &out));
  // The refused header update must leave the stored bytes as they were.
  EXPECT_EQ(bytesOf(KivString(ob->storedStack->size, ob->storedStack->bytes)), bytesOf(blob));
  freeObject(ob);
}

// Missing terms become zero and terms beyond 26 are dropped. The fields behind the terms are
// checked too, because a reader that skipped too few or too many bytes would find wrong values
// there: with 28 terms, 16 surplus bytes must be passed over.
TEST_F(ConfStackTest, TermCountsOtherThan26) {
  for (int terms : {0, 3, 26, 28}) {
    OBinStream header, body;
    putHeader(&header, 2, 0, 1, 0, 1, 0, 0);
    putConfHeader(&body, terms, 10.0);
    for (int k = 0; k < 3; k++) body.write8(7.0);
    ASSERT_TRUE(assignCompressedConfStack(&out, blobOf(header, body), false)) << terms;
    const S_CF* cf = conf(out, 0);
    for (int t = 0; t < CF_TERMS; t++)
      EXPECT_EQ(cf->terms[t], t < terms ? 11.0 + t : 0.0) << terms << " term " << t;
    EXPECT_EQ(cf->further, -1.0) << terms;
    EXPECT_EQ(cf->integer, 99) << terms;
    EXPECT_EQ(coords(out, 0)[0], 7.0) << terms;
  }
}

TEST_F(ConfStackTest, HeaderVersionOneHasNoFlags) {
  OBinStream header, body;
  putHeader(&header, 1, 0, 1, 0, 2, 0, 0);
  putConfHeader(&body, 26, 1.0);
  for (int k = 0; k < 6; k++) body.write8(static_cast<double>(k));
  // Set before the call, so the check below holds whether the unpacker clears flags or leaves them
  // alone for a header without that word.
  out.flags = 0;
  ASSERT_TRUE(assignCompressedConfStack(&out, blobOf(header, body), false));
  EXPECT_EQ(out.flags, 0);
  EXPECT_EQ(coords(out, 0)[5], 5.0);
}

TEST_F(ConfStackTest, EveryTruncationFailsCleanly) {
  in = makeStack(2, 9, true);
  KivString blob = compressedConfStack(&in);
  // The cuts fall in every part of the blob: the version block, the header, the length in front of
  // the body and the compressed data. Each attempt gets a fresh stack, whose data is freed even
  // after a failure.
  for (int n = 0; n < blob.length(); n++) {
    S_AK ak = {};
    EXPECT_FALSE(assignCompressedConfStack(&ak, KivString(n, blob.data()), false)) << n;
    free(ak.data);
  }
}

TEST_F(ConfStackTest, CorruptBlobsFail) {
  // Each case changes the header or the length of one fixed body, which holds 236 + 24 * 8 = 428
  // bytes, exactly one conformation of 8 atoms without masks. Claiming masks would need 2 bytes
  // more, and the extra byte makes it one too long.
  struct Case {
    const char* what;
    int n, nat;
    unsigned long ms;
    int extraBytes;  // appended to a well-formed body
  } cases[] = {
      {"negative count", -1, 1, 0, 0},
      {"negative atoms", 1, -5, 0, 0},
      {"count beyond the body", 1000000000, 1, 0, 0},
      {"count and atoms whose product overflows", 0x7fffffff, 0x7ffffff0, AK_MASKS, 0},
      {"atoms beyond the body", 1, 0x7fffffff, 0, 0},
      {"atoms beyond the body, no conformations", 0, 0x7fffffff, 0, 0},
      {"masks claimed but not present", 1, 8, AK_MASKS, 0},
      {"a byte left over", 1, 8, 0, 1},
  };
  for (const Case& c : cases) {
    OBinStream header, body;
    putHeader(&header, 2, 0, c.n, 0, c.nat, 1, c.ms);
    putConfHeader(&body, 26, 1.0);
    for (int k = 0; k < 24; k++) body.write8(1.0);
    for (int k = 0; k < c.extraBytes; k++) body.write1(static_cast<unsigned char>(0));
    S_AK ak = {};
    EXPECT_FALSE(assignCompressedConfStack(&ak, blobOf(header, body), false)) << c.what;
    free(ak.data);
  }
  // A wrong signature after the -1 marker.
  in = makeStack(1, 2, false);
  KivString blob = compressedConfStack(&in);
  std::string bad = bytesOf(blob);
  // Bytes 0 to 3 are the marker and 4 to 7 the signature, so this changes the signature only.
  bad[5] ^= 0x40;
  EXPECT_FALSE(assignCompressedConfStack(&out, KivString(bad.size(), bad.data()), false));
  // A damaged compressed body.
  bad = bytesOf(blob);
  // A zlib stream ends with a four-byte Adler-32 checksum. The third byte from the end lies in it,
  // so the data itself still inflates and only the checksum disagrees.
  bad[bad.size() - 3] ^= 0x55;
  EXPECT_FALSE(assignCompressedConfStack(&out, KivString(bad.size(), bad.data()), false));
  EXPECT_FALSE(assignCompressedConfStack(&out, KivString(), false));
}

TEST_F(ConfStackTest, ScratchAllocationLeavesTheOldBlockAlone) {
  in = makeStack(2, 4, false);
  KivString blob = compressedConfStack(&in);
  S_AK ak = makeStack(1, 1, false);
  void* old = ak.data;
  ASSERT_TRUE(assignCompressedConfStack(&ak, blob, true));
  // The old block is still allocated here, so the new one cannot have the same address. With the
  // last argument true the old block stays the caller's to free.
  EXPECT_NE(ak.data, old);
  expectSameStacks(in, ak);
  free(old);
}

TEST_F(ConfStackTest, StoreAndLoadThroughTheObject) {
  S_OB* ob = newObject("crn");
  in = makeStack(3, 5, true);
  setLogical("l_info", true);
  ASSERT_TRUE(storeStackInOb(ob, &in));
  EXPECT_TRUE(ob->flags & OB_STACK_CHANGED);
  ASSERT_NE(ob->storedStack, nullptr);
  ASSERT_TRUE(loadStackFromOb(ob, &out, 0));
  expectSameStacks(in, out);
  // This compares everything printed so far, so storing must have been silent although l_info is
  // on.
  EXPECT_EQ(testshell::drain(ShellOutputTest::out),
            " Info> 3 stack conformations loaded from object a_crn.\n");
  S_AK again = {};
  ASSERT_TRUE(loadStackFromOb(ob, &again, KF_mute));
  free(again.data);
  VekMolob h;
  h.ob = ob;
  // The pointer was written straight into the handle, so the count is set by hand as well.
  ob->refCount = 2;
  S_AK viaHandle = {};
  EXPECT_TRUE(h.assignConfStackTo(&viaHandle));
  expectSameStacks(in, viaHandle);
  free(viaHandle.data);
  EXPECT_EQ(testshell::drain(ShellOutputTest::out), "");
  // The handle outlives freeObject below, so it must let go of the object first.
  h.ob = nullptr;
  EXPECT_FALSE(h.assignConfStackTo(&viaHandle));
  freeObject(ob);
}

// A stored stack is packed when its bytes are first needed: the bytes are
// those of the stack at the time it was stored, also through a copy of a
// record that was never packed.
TEST_F(ConfStackTest, StoredStacksPackToTheBlobOfTheStoredStack) {
  S_OB* ob = newObject("p");
  S_OB* copy = newObject("q");
  in = makeStack(3, 40, true);
  // Packed before anything is stored, as the reference for both records.
  std::string expected = bytesOf(compressedConfStack(&in));
  ASSERT_FALSE(expected.empty());
  ASSERT_TRUE(storeStackInOb(ob, &in));
  ASSERT_TRUE(storeCompstackInOb(copy, ob->storedStack));
  for (int k = 0; k < 3 * in.nAtoms; k++) coords(in, 0)[k] = -1;  // later changes do not count
  S_AK head = {};
  // Nothing else is called on ob between storing and the byte check below, so reading the header
  // is what packs this record. The one in copy is packed by an explicit call instead.
  ASSERT_TRUE(readStackHeader(ob, &head));
  EXPECT_EQ(head.count, 3);
  EXPECT_EQ(bytesOf(KivString(ob->storedStack->size, ob->storedStack->bytes)), expected);
  EXPECT_EQ(ob->storedStack->stack, nullptr);  // the unpacked copy goes once packed
  ASSERT_TRUE(packStoredStack(copy->storedStack));
  EXPECT_EQ(bytesOf(KivString(copy->storedStack->size, copy->storedStack->bytes)), expected);
  EXPECT_TRUE(packStoredStack(copy->storedStack));  // packing twice changes nothing
  EXPECT_EQ(bytesOf(KivString(copy->storedStack->size, copy->storedStack->bytes)), expected);
  EXPECT_FALSE(packStoredStack(nullptr));
  S_AK empty = {};
  // A count of 0 is valid and packs, unlike a count of 2 with no data, which is refused.
  ASSERT_TRUE(storeStackInOb(ob, &empty));  // no conformations still packs
  ASSERT_TRUE(loadStackFromOb(ob, &out, KF_mute));
  EXPECT_EQ(out.count, 0);
  freeObject(ob);
  freeObject(copy);
}

TEST_F(ConfStackTest, StoreTheShellStack) {
  S_OB* ob = newObject("s");
  setLogical("l_info", true);
  S_AK* saved = sh->ak;
  in = makeStack(2, 3, false);
  // The shell only borrows the fixture's stack. Its own pointer is put back further down, before
  // TearDown frees in.data.
  sh->ak = &in;
  std::string errors = testshell::errorsOf([&] {
    EXPECT_FALSE(storeCurrentStackInOb(nullptr));
    EXPECT_TRUE(storeCurrentStackInOb(ob));
  });
  sh->ak = nullptr;
  errors += testshell::errorsOf([&] { EXPECT_FALSE(storeCurrentStackInOb(ob)); });
  sh->ak = saved;
  EXPECT_NE(testshell::drain(ShellOutputTest::out).find(
                " Info> 2 stack conformations stored in object a_s.\n"),
            std::string::npos);
  errors += testshell::drain(err);
  EXPECT_NE(errors.find(" no object specified"), std::string::npos) << errors;
  EXPECT_NE(errors.find(" unable to assign the stack"), std::string::npos) << errors;
  // The earlier call had stored a stack in this object, so the failed store also removed the one
  // already there.
  EXPECT_EQ(ob->storedStack, nullptr);  // the failed store left none
  freeObject(ob);
}

TEST_F(ConfStackTest, LoadErrors) {
  S_OB* ob = newObject("x");
  std::string messages;
  auto all = [&] { return testshell::drain(err); };
  std::string captured = testshell::errorsOf([&] {
    EXPECT_FALSE(loadStackFromOb(nullptr, &out, 0));
    EXPECT_FALSE(loadStackFromOb(ob, &out, 0));
    // Storing does not check the bytes. The record is accepted, and the error comes only when the
    // stack is loaded or its header read.
    S_COMPRESSED_AK junk = {5, const_cast<char*>("junk!"), nullptr};
    ASSERT_TRUE(storeCompstackInOb(ob, &junk));
    EXPECT_FALSE(loadStackFromOb(ob, &out, 0));
    S_AK head = {};
    EXPECT_FALSE(readStackHeader(ob, &head));
  });
  messages = captured + all();
  EXPECT_NE(messages.find(" no object specified"), std::string::npos) << messages;
  EXPECT_NE(messages.find(" object a_x. does not contain a stack"), std::string::npos) << messages;
  EXPECT_NE(messages.find(" loading stack from object a_x. "), std::string::npos) << messages;
  freeObject(ob);
}

TEST_F(ConfStackTest, DeleteWithAndWithoutAStack) {
  S_OB* ob = newObject("d");
  setLogical("l_info", false);
  // Deleting from an object without a stack succeeds and prints its line even with l_info off;
  // only KF_mute silences it. The changed flag stays clear.
  EXPECT_TRUE(deleteStackFromOb(ob, 0));
  EXPECT_EQ(ob->flags & OB_STACK_CHANGED, 0u);  // nothing was there
  EXPECT_EQ(testshell::drain(ShellOutputTest::out), " Info> stack deleted from object a_d.\n");
  in = makeStack(1, 1, false);
  ASSERT_TRUE(storeCompstackInOb(ob, nullptr) == false);
  ASSERT_TRUE(VekMolob::setConfStack(ob, &in));
  // Cleared after storing, so the changed bit seen below can only come from the deletion.
  ob->flags = 0;
  EXPECT_TRUE(deleteStackFromOb(ob, KF_mute));
  EXPECT_EQ(ob->storedStack, nullptr);
  EXPECT_TRUE(ob->flags & OB_STACK_CHANGED);
  EXPECT_EQ(testshell::drain(ShellOutputTest::out), "");
  freeObject(ob);
}

TEST_F(ConfStackTest, HeaderRewriteKeepsTheBody) {
  S_OB* ob = newObject("h");
  in = makeStack(4, 6, false);
  ASSERT_TRUE(storeStackInOb(ob, &in));
  // size and bytes are read directly on the next line, so the record has to be packed first.
  ASSERT_TRUE(packStoredStack(ob->storedStack));
  std::string before = bytesOf(KivString(ob->storedStack->size, ob->storedStack->bytes));
  S_AK other = in;
  other.count = 2;
  other.current = 1;
  ASSERT_TRUE(updateStackHeaderInOb(ob, &other));
  std::string after = bytesOf(KivString(ob->storedStack->size, ob->storedStack->bytes));
  // Old and new header are both version 2 and 32 bytes long, so the size stays the same and the
  // body keeps its place at byte 44.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(44), before.substr(44));
  S_AK head = {};
  ASSERT_TRUE(readStackHeader(ob, &head));
  // Only the header is read here. The body still holds the four conformations that were packed.
  EXPECT_EQ(head.count, 2);
  EXPECT_EQ(head.current, 1);
  EXPECT_EQ(head.nAtoms, 6);
  freeObject(ob);
}

TEST_F(ConfStackTest, HeaderRewriteOfAnOlderHeaderGrowsTheBlob) {
  OBinStream header, body;
  putHeader(&header, 1, 0, 1, 0, 1, 2, 0);  // no flags word
  putConfHeader(&body, 26, 4.0);
  for (int k = 0; k < 3; k++) body.write8(static_cast<double>(k));
  KivString blob = blobOf(header, body);
  S_OB* ob = newObject("g");
  S_COMPRESSED_AK record = {blob.length(), const_cast<char*>(blob.data()), nullptr};
  ASSERT_TRUE(storeCompstackInOb(ob, &record));
  S_AK newHead = {};
  newHead.count = 1;
  newHead.nAtoms = 1;
  newHead.flags = 1LL << 30;
  ASSERT_TRUE(updateStackHeaderInOb(ob, &newHead));
  std::string after = bytesOf(KivString(ob->storedStack->size, ob->storedStack->bytes));
  // The rewritten header is version 2, so its 8-byte flags word is added: the body moves from byte
  // 36 to byte 44 and is otherwise unchanged.
  EXPECT_EQ(after.size(), static_cast<size_t>(blob.length() + 8));
  EXPECT_EQ(after.substr(44), bytesOf(blob).substr(36));
  ASSERT_TRUE(loadStackFromOb(ob, &out, KF_mute));
  EXPECT_EQ(out.flags, 1LL << 30);
  EXPECT_EQ(conf(out, 0)->energy, 4.0);
  EXPECT_FALSE(updateStackHeaderInOb(ob, nullptr));
  EXPECT_FALSE(updateStackHeaderInOb(nullptr, &newHead));
  freeObject(ob);
}

}  // namespace confstack_test
