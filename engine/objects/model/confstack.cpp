// Packing of conformation stacks into the compressed blob that objects keep
// (little-endian, zlib body in the 4-byte-length form), unpacking with every
// stored count checked against the bytes present, and the object operations
// that store, load, delete and rewrite that blob.
#include "engine/objects/model/confstack.h"

#include <cstdlib>
#include <cstring>

#include "base/io/ubinstream.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "engine/util/zwrap.h"

// Moves a stack between three forms: an S_AK with strided blocks, an unpacked heap copy in an
// object's record, and that record's packed bytes. Storing an S_AK only checks and copies it;
// packStoredStack makes the bytes, and loading, header reading and header rewriting call it first.
// A packed blob holds the version block and stack header uncompressed, then one compressed body
// with the conformation headers first and the coordinates, each set followed by its mask, after
// them. Writers and readers must keep this order field for field. Unpacking passes through
// openBlob and plausible before it touches the target's conformations.
static_assert(sizeof(S_AK) == 40, "conformation stack head is 40 bytes");

namespace {

// A conformation header takes 236 bytes in the body when it carries its
// 26 terms, and at least 28 when it carries none.
enum { HEADER_VERSION = 2, BODY_CF_HEADER = 236, BODY_CF_HEADER_MIN = 28 };

// AK_MASKS is bit 63, the sign bit of the signed flags. Its unsigned type makes the test unsigned
// too, so it also holds for negative values.
bool hasMasks(const S_AK* stack) { return (stack->flags & AK_MASKS) != 0; }

// One bit per atom, with at least one byte even for no atoms: 7 atoms take 1 byte, 8 take 2.
int64_t maskBytes(int nat) { return nat / 8 + 1; }

// Bytes one conformation needs in its block: header, coordinates, mask.
int64_t usedBytes(int nat, bool masks) {
  return CF_HEADER + 24 * static_cast<int64_t>(nat) + (masks ? maskBytes(nat) : 0);
}

// Bytes one conformation takes in the uncompressed body.
int64_t bodyBytes(int nat, bool masks, int header = BODY_CF_HEADER) {
  return header + 24 * static_cast<int64_t>(nat) + (masks ? maskBytes(nat) : 0);
}

// The stride comes from stack->blocks, so that field must be final before a block is addressed.
// Widening i first keeps the offset in 64 bits for large stacks.
char* block(const S_AK* stack, int i) {
  return static_cast<char*>(stack->data) + static_cast<int64_t>(i) * stack->blocks * CF_BLOCK;
}

bool writeCoordinates(OBinStream* s, const S_AK* stack, int i) {
  const char* p = block(stack, i) + CF_HEADER;
  bool ok = true;
  for (int k = 0; k < 3 * stack->nAtoms; ++k) {
    double v;
    std::memcpy(&v, p + 8 * k, 8);
    // The write stands before ok so that it still runs after an earlier failure, while ok
    // remembers that failure.
    ok = s->write8(v) && ok;
  }
  if (hasMasks(stack))
    ok = s->writeBytes(static_cast<int>(maskBytes(stack->nAtoms)),
                       p + 24 * static_cast<int64_t>(stack->nAtoms)) && ok;
  return ok;
}

bool readCoordinates(IBinStream* s, const S_AK* stack, int i) {
  char* p = block(stack, i) + CF_HEADER;
  for (int k = 0; k < 3 * stack->nAtoms; ++k) {
    double v;
    if (!s->read8(v)) return false;
    std::memcpy(p + 8 * k, &v, 8);
  }
  if (!hasMasks(stack)) return true;
  long n = static_cast<long>(maskBytes(stack->nAtoms));
  return s->sgetn(p + 24 * static_cast<int64_t>(stack->nAtoms), n) == n;
}

// Scratch conformations are not heap blocks of their own and must not be freed. The caller has to
// pass the same kind of memory that the stack really holds.
void dropConformations(S_AK* stack, bool scratch) {
  if (!scratch) free(stack->data);
  stack->data = nullptr;
}

// Checks the counts of a header read from a blob against the body and
// derives the stride; false for counts the body cannot hold.
bool plausible(S_AK* head, int64_t bodyLeft) {
  if (head->count < 0 || head->nAtoms < 0) return false;
  bool masks = hasMasks(head);
  // Divide rather than multiply: count times size may overflow 64 bits.
  int64_t perConf = bodyBytes(head->nAtoms, masks, BODY_CF_HEADER_MIN);
  // The smallest possible size is used, since headers may carry fewer than 26 terms. With 10 atoms
  // and no masks it is 28 + 240 = 268 bytes, so a body of 1000 bytes can hold at most 3
  // conformations and a count of 4 is refused.
  if (head->count > 0 && (perConf > bodyLeft || head->count > bodyLeft / perConf)) return false;
  if (head->count == 0 && head->nAtoms > bodyLeft) return false;
  // The stride stored in the blob is replaced by one computed here, so a wrong value in the file
  // cannot make the blocks too small for their coordinates.
  head->blocks = confStride(head->nAtoms, head->flags);
  return usedBytes(head->nAtoms, masks) <= static_cast<int64_t>(head->blocks) * CF_BLOCK;
}

// Reads version block and stack header of blob; body receives the
// uncompressed body and bodyStart its offset there. Version 0 blobs are
// uncompressed as a whole first.
bool openBlob(const KivString& blob, S_AK* head, int* version, KivString* body,
              int64_t* bodyStart) {
  IBinStream in(blob);
  if (!readCompressedConfStackVersion(&in, version)) return false;
  if (*version >= 1) {
    if (!readConfStackHeader(&in, head)) return false;
    *body = zlibUncompressH4(static_cast<int>(in.bytesLeft()), in.next);
    *bodyStart = 0;
    return !body->isNull();
  }
  *body = zlibUncompressH4(blob.length(), blob.data());
  if (body->isNull()) return false;
  // In version 0 the stack header lies inside the compressed data, so it is read from the body,
  // and the conformations start where that header ends.
  IBinStream b(*body);
  if (!readConfStackHeader(&b, head)) return false;
  *bodyStart = b.position();
  return true;
}

}  // namespace

// A block holds 31 doubles. One block is counted for the header and the 3 * nat coordinates are
// rounded up to whole blocks: 10 atoms give 2 + 29/31 = 2 blocks (480 of 496 bytes used), 11 atoms
// give 2 + 32/31 = 3, as 504 bytes no longer fit in two. Masks add whole blocks of their own.
int confStride(int nat, unsigned long long flags) {
  int64_t sz = 2 + (3 * static_cast<int64_t>(nat) - 1) / 31;
  if (flags & AK_MASKS) sz += (nat / 64) / 31 + 1;
  return static_cast<int>(sz);
}

bool writeCompressedConfStackVersion(OBinStream* s, int version) {
  // Version 0 has no version block, so writing nothing is the correct output and counts as
  // success.
  if (version <= 0) return true;
  return s->write4BE(-1) && s->write4(CONFSTACK_SIGNATURE) &&
         s->write4(version);
}

bool readCompressedConfStackVersion(IBinStream* s, int* version) {
  int marker = 0;
  if (!s->read4BE(marker)) return false;
  if (marker != -1) {
    // The four bytes just read belong to the compressed stream as its length, so they are given
    // back before the caller unpacks it.
    s->next -= 4;  // the whole blob is the compressed stream
    *version = 0;
    return true;
  }
  unsigned int signature = 0;
  if (!s->read4(signature) || signature != CONFSTACK_SIGNATURE) return false;
  return s->read4(*version) && *version >= 1;
}

bool writeConfStackHeader(OBinStream* s, const S_AK* stack) {
  return s->write4(static_cast<int>(HEADER_VERSION)) && s->write4(stack->current) &&
         s->write4(stack->count) && s->write4(stack->reserved) && s->write4(stack->nAtoms) &&
         s->write4(stack->blocks) && s->write8(static_cast<unsigned long>(stack->flags));
}

bool readConfStackHeader(IBinStream* s, S_AK* stack) {
  int version = 0;
  if (!s->read4(version) || !s->read4(stack->current) || !s->read4(stack->count) ||
      !s->read4(stack->reserved) || !s->read4(stack->nAtoms) || !s->read4(stack->blocks))
    return false;
  // Headers before version 2 end without a flags field. stack->flags then keeps the value it had
  // on entry, which is why callers start from a copy of the target stack.
  if (version < 2) return true;
  unsigned long ms = 0;
  if (!s->read8(ms)) return false;
  stack->flags = static_cast<long long>(ms);
  return true;
}

// Fields are written one by one, which leaves out the struct's padding and adds the term count: 2
// + 2 + 8 + 4 + 26 * 8 + 8 + 4 = 236 bytes, the size bodyBytes reckons with.
bool writeConfHeader(OBinStream* s, const S_CF* cf) {
  bool ok = s->write2(cf->counter1) && s->write2(cf->counter2) && s->write8(cf->energy) &&
            s->write4(static_cast<int>(CF_TERMS));
  for (int i = 0; i < CF_TERMS; ++i) ok = ok && s->write8(cf->terms[i]);
  return ok && s->write8(cf->further) && s->write4(cf->integer);
}

bool readConfHeader(IBinStream* s, S_CF* cf) {
  int terms = 0;
  if (!s->read2(cf->counter1) || !s->read2(cf->counter2) || !s->read8(cf->energy) ||
      !s->read4(terms))
    return false;
  for (int i = 0; i < CF_TERMS; ++i) cf->terms[i] = 0;
  // A negative count is taken as none, and missing terms stay zero. With a count of 30, 26 terms
  // are kept and the other 4 are skipped as 32 bytes.
  int kept = terms < 0 ? 0 : (terms > CF_TERMS ? CF_TERMS : terms);
  for (int i = 0; i < kept; ++i)
    if (!s->read8(cf->terms[i])) return false;
  // Terms beyond 26 are passed over so the fields after them stay aligned.
  if (terms > CF_TERMS && !s->skip(8 * (static_cast<int64_t>(terms) - CF_TERMS))) return false;
  return s->read8(cf->further) && s->read4(cf->integer);
}

bool readCompressedConfStackHeader(S_AK* stack, const KivString& blob) {
  int version = 0;
  KivString body;
  int64_t start = 0;
  // Reading goes into a local copy, so a failure leaves the caller's stack unchanged. On success
  // the header fields are copied but not data, which still points to the caller's own
  // conformations.
  S_AK head = *stack;
  if (!openBlob(blob, &head, &version, &body, &start)) return false;
  stack->current = head.current;
  stack->count = head.count;
  stack->reserved = head.reserved;
  stack->nAtoms = head.nAtoms;
  stack->blocks = head.blocks;
  stack->flags = head.flags;
  return true;
}

namespace {

// The checks of packing that need no bytes: a stack that passes them
// packs unless memory runs out.
bool packable(const S_AK* stack) {
  if (!stack || stack->count < 0 || stack->nAtoms < 0) return false;
  bool masks = hasMasks(stack);
  if (stack->count > 0 &&
      (!stack->data || stack->blocks < 0 ||
       usedBytes(stack->nAtoms, masks) > static_cast<int64_t>(stack->blocks) * CF_BLOCK))
    return false;
  // The whole uncompressed body has to stay within H4_MAX_BYTES; dividing the limit avoids
  // overflow in the product.
  return stack->count == 0 || stack->count <= H4_MAX_BYTES / bodyBytes(stack->nAtoms, masks);
}

// A heap copy of the stack with its conformations; null when memory runs out.
S_AK* copyStack(const S_AK* stack) {
  S_AK* copy = NEW0(S_AK);
  if (!copy) return nullptr;
  *copy = *stack;
  // The struct copy also took over the source's data pointer. It is cleared so that the two stacks
  // never share conformations.
  copy->data = nullptr;
  size_t n = static_cast<size_t>(stack->count) * static_cast<size_t>(stack->blocks) * CF_BLOCK;
  if (n > 0) {
    copy->data = std::malloc(n);
    if (!copy->data) {
      free(copy);
      return nullptr;
    }
    std::memcpy(copy->data, stack->data, n);
  }
  return copy;
}

}  // namespace

KivString compressedConfStack(const S_AK* stack) {
  if (!packable(stack)) return KivString();
  OBinStream head;
  if (!writeCompressedConfStackVersion(&head, 1) || !writeConfStackHeader(&head, stack))
    return KivString();
  OBinStream body;
  bool ok = true;
  for (int i = 0; i < stack->count; ++i) {
    S_CF cf;
    std::memcpy(&cf, block(stack, i), sizeof cf);
    ok = writeConfHeader(&body, &cf) && ok;
  }
  for (int i = 0; i < stack->count; ++i) ok = writeCoordinates(&body, stack, i) && ok;
  if (!ok) return KivString();
  KivString packed = zlibCompressH4(body);
  if (packed.isNull() || !head.writeBytes(packed.length(), packed.data())) return KivString();
  return KivString(head.length(), head.data());
}

bool assignCompressedConfStack(S_AK* stack, const KivString& blob, bool scratch) {
  if (!stack) return false;
  int version = 0;
  KivString body;
  int64_t start = 0;
  S_AK head = *stack;
  if (!openBlob(blob, &head, &version, &body, &start)) return false;
  if (settingOn("l_bug"))
    wrou(">>> read header: cfak->nat= %d cfak->ms=%d cfak->sz=%d cfak->n=%d\n", head.nAtoms,
         static_cast<int>(head.flags), head.blocks, head.count);
  if (!plausible(&head, body.length() - start)) return false;

  // Until here a refused blob leaves the target untouched. From here on its old conformations are
  // gone, even if a later read fails.
  dropConformations(stack, scratch);
  *stack = head;
  // head was copied from the target before the release and still carries the old data pointer, so
  // it has to be cleared again.
  stack->data = nullptr;
  int64_t n = static_cast<int64_t>(stack->blocks) * stack->count;
  if (n > 0) {
    stack->data = scratch ? banew0(static_cast<size_t>(n) * CF_BLOCK)
                          : vkNNew0(CF_BLOCK, n, "S_CF", __FILE__, __LINE__);
    if (!stack->data) {
      // The count must not promise blocks that were never allocated.
      stack->count = 0;
      return false;
    }
  }
  IBinStream in(body);
  in.skip(start);
  for (int i = 0; i < stack->count; ++i) {
    S_CF cf;
    std::memset(&cf, 0, sizeof cf);
    if (!readConfHeader(&in, &cf)) return false;
    std::memcpy(block(stack, i), &cf, sizeof cf);
  }
  for (int i = 0; i < stack->count; ++i)
    if (!readCoordinates(&in, stack, i)) return false;
  // Bytes left over mean that the header and body disagree, so the result is false although every
  // conformation was read.
  return in.bytesLeft() == 0;
}

// The object keeps a copy of the stack and packs it when its bytes are
// first asked for (packStoredStack): reading a file of many models must
// not pay for a compression that nothing may ever look at.
bool VekMolob::setConfStack(S_OB* object, const S_AK* stack) {
  if (!object) return false;
  // The old stack goes first, so a stack that is then refused leaves the object with none. The
  // argument must not be the object's own stored stack, which is freed here.
  freeConfStack(object);
  if (!packable(stack)) return false;
  S_COMPRESSED_AK* record = NEW0(S_COMPRESSED_AK);
  if (!record) return false;
  record->stack = copyStack(stack);
  if (!record->stack) {
    free(record);
    return false;
  }
  object->storedStack = record;
  object->flags |= OB_STACK_CHANGED;
  return true;
}

bool packStoredStack(S_COMPRESSED_AK* record) {
  if (!record) return false;
  // Existing bytes are final: they are not made again, even when an unpacked stack is kept beside
  // them. A record with neither form gives false.
  if (record->bytes || !record->stack) return record->bytes != nullptr;
  KivString packed = compressedConfStack(record->stack);
  // On failure the unpacked stack stays in the record, so nothing is lost and a later call can try
  // again.
  if (packed.isNull()) return false;
  // At least one byte is allocated because a non-null bytes pointer is what marks the record as
  // packed.
  char* bytes = NNEW(char, packed.length() > 0 ? packed.length() : 1);
  if (!bytes) return false;
  std::memcpy(bytes, packed.data(), packed.length());
  record->bytes = bytes;
  record->size = packed.length();
  dtStack(record->stack);
  free(record->stack);
  record->stack = nullptr;
  return true;
}

bool VekMolob::setConfStack(S_OB* object, const S_COMPRESSED_AK* stack) {
  if (!object) return false;
  // A record not packed yet is copied as the stack it will pack.
  if (stack && !stack->bytes && stack->stack) return setConfStack(object, stack->stack);
  freeConfStack(object);
  // Nothing usable to copy means the object ends up without a stack, and that counts as success.
  if (!stack || stack->size < 0 || (stack->size > 0 && !stack->bytes)) return true;
  S_COMPRESSED_AK* record = NEW0(S_COMPRESSED_AK);
  if (!record) return false;
  record->bytes = NNEW(char, stack->size > 0 ? stack->size : 1);
  if (!record->bytes) {
    free(record);
    return false;
  }
  // Only the bytes are copied; an unpacked stack kept beside them in the source stays there.
  if (stack->size > 0) std::memcpy(record->bytes, stack->bytes, stack->size);
  record->size = stack->size;
  object->storedStack = record;
  object->flags |= OB_STACK_CHANGED;
  return true;
}

void VekMolob::freeConfStack(S_OB* object) {
  if (!object || !object->storedStack) return;
  S_COMPRESSED_AK* record = object->storedStack;
  if (record->stack) {
    dtStack(record->stack);
    free(record->stack);
  }
  free(record->bytes);
  free(record);
  object->storedStack = nullptr;
  object->flags |= OB_STACK_CHANGED;
}

bool VekMolob::assignConfStackTo(S_AK* stack) const {
  // Although the method is const, this may pack the object's record and release its unpacked
  // stack.
  if (!ob || !packStoredStack(ob->storedStack)) return false;
  return assignCompressedConfStack(
      stack, KivString(ob->storedStack->size, ob->storedStack->bytes), false);
}

bool storeStackInOb(S_OB* object, const S_AK* stack) {
  if (!object || !stack) return false;
  // Set before storing, so the object is marked as changed even when the store fails.
  object->flags |= OB_STACK_CHANGED;
  return VekMolob::setConfStack(object, stack);
}

bool storeCompstackInOb(S_OB* object, const S_COMPRESSED_AK* stack) {
  if (!object || !stack) return false;
  return VekMolob::setConfStack(object, stack);
}

bool storeCurrentStackInOb(S_OB* object) {
  if (!object) {
    wrer(" no object specified");
    return false;
  }
  if (!sh || !VekMolob::setConfStack(object, sh->ak)) {
    wrer(" unable to assign the stack");
    return false;
  }
  if (settingOn("l_info"))
    wrou(" Info> %d stack conformations stored in object a_%s.\n", sh->ak->count, object->name);
  return true;
}

namespace {

// The checks and messages shared by loading and reading the header.
bool storedBlob(S_OB* object, KivString* blob) {
  if (!object) {
    wrer(" no object specified");
    return false;
  }
  if (!object->storedStack) {
    wrer(" object a_%s. does not contain a stack", object->name);
    return false;
  }
  // Packing comes before the blob is taken, because size and bytes mean nothing until then. A
  // packing failure returns false without a message.
  if (!packStoredStack(object->storedStack)) return false;
  *blob = KivString(object->storedStack->size, object->storedStack->bytes);
  return true;
}

}  // namespace

bool loadStackFromOb(S_OB* object, S_AK* stack, unsigned long long flags) {
  KivString blob;
  if (!storedBlob(object, &blob) || !stack) return false;
  if (!assignCompressedConfStack(stack, blob, false)) {
    wrer(" loading stack from object a_%s. ", object->name);
    return false;
  }
  // KF_mute silences only this report; error messages are still printed.
  if (!(flags & KF_mute) && settingOn("l_info"))
    wrou(" Info> %d stack conformations loaded from object a_%s.\n", stack->count, object->name);
  return true;
}

bool deleteStackFromOb(S_OB* object, unsigned long long flags) {
  if (!object) {
    wrer(" no object specified");
    return false;
  }
  VekMolob::freeConfStack(object);
  if (!(flags & KF_mute)) wrou(" Info> stack deleted from object a_%s.\n", object->name);
  return true;
}

bool readStackHeader(S_OB* object, S_AK* stack) {
  KivString blob;
  if (!storedBlob(object, &blob) || !stack) return false;
  IBinStream in(blob);
  int version = 0;
  // A version 0 header can be read only after unpacking the body, so such blobs are refused here;
  // readCompressedConfStackHeader handles them.
  if (!readCompressedConfStackVersion(&in, &version) || version == 0) return false;
  return readConfStackHeader(&in, stack);
}

bool updateStackHeaderInOb(S_OB* object, const S_AK* stack) {
  // Only the header is replaced and the compressed body is kept as it is. The new header must
  // therefore still fit that body in atom count, conformation count and mask flag.
  if (!object || !stack || !packStoredStack(object->storedStack)) return false;
  S_COMPRESSED_AK* record = object->storedStack;
  IBinStream in(record->bytes, record->size);
  int version = 0;
  S_AK old = *stack;
  if (!readCompressedConfStackVersion(&in, &version) || version == 0 ||
      !readConfStackHeader(&in, &old))
    return false;
  int oldHead = static_cast<int>(in.position());
  OBinStream head;
  if (!writeCompressedConfStackVersion(&head, 1) || !writeConfStackHeader(&head, stack))
    return false;
  int bodyLength = record->size - oldHead;
  int total = head.length() + bodyLength;
  // The new head takes 12 + 32 = 44 bytes. A version 1 stack header has no flags, so its head
  // takes 36 and the body must move up by 8. The buffer grows before the move, and memmove is
  // needed because the two ranges overlap.
  if (head.length() != oldHead) {
    if (head.length() > oldHead && !NREALLOC(record->bytes, char, total)) return false;
    std::memmove(record->bytes + head.length(), record->bytes + oldHead, bodyLength);
  }
  std::memcpy(record->bytes, head.data(), head.length());
  record->size = total;
  return true;
}
