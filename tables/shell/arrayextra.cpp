// Column display extras: defaults, demand, copy and release, the versioned
// binary form that project files store for every table column, and the
// colours of row marks.
#include "tables/shell/arrayextra.h"

#include <cstdlib>  // for malloc, free
#include <cstring>  // for memcpy
#include <unordered_map>

#include "base/io/ubinstream.h"
#include "base/values/kivcolor.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // isbfcm, isbfinuse
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"

// Manages the life of the extras hung on an array's untyped extra field, their stored form, and
// the lookup of mark colours. Extras are made on demand or set from a copy, and the owning field
// frees them. When the field itself lies in the scratch buffer, a registry also remembers it, and
// releaseBufferArrayExtras deletes the extras once that part of the buffer is no longer in use.
const KivString ArrayExtra::emptyString;

ArrayExtra::ArrayExtra()
    : colorCache1(nullptr),
      colorCache2(nullptr),
      width(0),
      expressions(EXPRESSIONS),
      spare1(0),
      spare2(0),
      spareByte(0) {}

ArrayExtra::~ArrayExtra() { clearColors(); }

// The caches are derived from colorSpec, so text and caches go together; nulling the pointers lets
// the destructor run this again without a second delete.
void ArrayExtra::clearColors() {
  delete colorCache1;
  delete colorCache2;
  colorCache1 = colorCache2 = nullptr;
  colorSpec = KivString();
}

bool ArrayExtra::writeBinary(OBinStream* s) const {
  // The order here is the stored format, and readBinary must mirror it. A new field belongs at the
  // end, with a higher VERSION and its own version test in the reader.
  return s->write4(static_cast<int>(VERSION)) && s->write4(width) && format.writeBinary(s) &&
         elementNames.writeBinary(s) && displayName.writeBinary(s) && colorSpec.writeBinary(s) &&
         expressions.writeBinary(s) && s->write4(spare1) && s->write4(spare2) &&
         s->write1(spareByte);
}

bool ArrayExtra::readBinary(IBinStream* s) {
  int version = 0;
  if (!s->read4(version) || !s->read4(width) || !format.readBinary(s) ||
      !elementNames.readBinary(s))
    return false;
  // Each test admits the fields added by one version: a version 2 form supplies displayName and
  // colorSpec, while expressions and the spares keep the constructor's values.
  if (version > 0 && !displayName.readBinary(s)) return false;
  if (version > 1 && !colorSpec.readBinary(s)) return false;
  if (version > 2 && !expressions.readBinary(s)) return false;
  if (version > 3 && (!s->read4(spare1) || !s->read4(spare2) || !s->read1(spareByte)))
    return false;
  // Readers index the expressions by position: there are always five.
  if (expressions.size() != EXPRESSIONS) {
    KivStringVector five(EXPRESSIONS);
    // With three stored entries, 0 to 2 are copied and 3 and 4 stay default; with seven, the last
    // two are dropped.
    for (int i = 0; i < EXPRESSIONS && i < expressions.size(); i++) five.r(i) = expressions[i];
    expressions = five;
  }
  return true;
}

namespace {

// The extras of arrays in the scratch buffer, each with its array's field:
// where the field lies tells whether the array is still there.
std::unordered_map<ArrayExtra*, void**>& bufferExtras() {
  static std::unordered_map<ArrayExtra*, void**> extras;
  return extras;
}

}  // namespace

ArrayExtra* demandArrayExtraField(void*& extra) {
  if (!extra) {
    ArrayExtra* made = new ArrayExtra();
    extra = made;
    // The field's address is kept, not the array's, because that address later shows whether its
    // part of the buffer is in use.
    if (sh && isbfcm(&extra)) bufferExtras()[made] = &extra;
  }
  return static_cast<ArrayExtra*>(extra);
}

// The old pointer is overwritten without a delete, so the field must be empty on entry.
void setArrayExtraField(void*& extra, ArrayExtra* e) {
  extra = e;
  if (e && sh && isbfcm(&extra)) bufferExtras()[e] = &extra;
}

void freeArrayExtraField(void*& extra) {
  if (!extra) return;
  // The entry must go before the delete, or releaseBufferArrayExtras would delete the same extras
  // again.
  if (!bufferExtras().empty()) bufferExtras().erase(static_cast<ArrayExtra*>(extra));
  delete static_cast<ArrayExtra*>(extra);
  extra = nullptr;
}

int bufferArrayExtraCount() { return static_cast<int>(bufferExtras().size()); }

void releaseBufferArrayExtras() {
  std::unordered_map<ArrayExtra*, void**>& extras = bufferExtras();
  if (!sh || extras.empty()) return;
  for (auto it = extras.begin(); it != extras.end();) {
    // Only the address is tested; the field is not read, since its memory may already hold
    // something else.
    if (isbfinuse(it->second)) {
      ++it;
      continue;
    }
    delete it->first;
    it = extras.erase(it);
  }
}

ArrayExtra* copyArrayExtra(const ArrayExtra* e) {
  if (!e) return nullptr;
  // The colour caches stay null in the copy: each record deletes its own, so shared ones would be
  // deleted twice.
  ArrayExtra* c = new ArrayExtra();
  c->displayName = e->displayName;
  c->colorSpec = e->colorSpec;
  c->width = e->width;
  c->format = e->format;
  c->elementNames = e->elementNames;
  c->expressions = e->expressions;
  c->spare1 = e->spare1;
  c->spare2 = e->spare2;
  c->spareByte = e->spareByte;
  return c;
}

char* array_extra_as_bin(const ArrayExtra* e, unsigned int* length) {
  if (!e || !length) return nullptr;
  OBinStream os;
  if (!e->writeBinary(&os)) return nullptr;
  // The block comes from malloc, so the caller releases it with free; the extra byte is not set
  // and not counted in the length.
  char* block = static_cast<char*>(malloc(static_cast<size_t>(os.length()) + 1));
  if (!block) return nullptr;
  memcpy(block, os.c_str(), static_cast<size_t>(os.length()));
  *length = static_cast<unsigned int>(os.length());
  return block;
}

ArrayExtra* array_extra_from_bin(const char* bytes, unsigned int length) {
  if (!bytes || length == 0) return nullptr;
  ArrayExtra* e = new ArrayExtra();
  IBinStream is(bytes, static_cast<int64_t>(length));
  if (e->readBinary(&is)) return e;
  // A failed read may have filled some fields, so the whole record is dropped.
  delete e;
  return nullptr;
}

KivColor VekTable::labelColor(int mark) {
  if (mark == 0) return KivColor(KivColor::Unknown);
  int type = WD_UNKNOWN;
  const S_VAST* setting = static_cast<const S_VAST*>(fnimnaValue("GUI.tableRowMarkColors", &type));
  // The type is checked before vu is read, as the setting may be absent or of another kind.
  KivString spec(type == WD_STRING && setting && setting->vu ? setting->vu : "");
  int comma = spec.index(',');
  if (comma >= 0) spec = spec.mid(0, comma);
  // Marks count from 1 and fields from 0: for mark 2 and "red/blue,x", the comma cut leaves
  // "red/blue" and field 1 is asked for.
  KivString piece = spec.field(mark - 1, '/');
  return KivColor::fromString(piece.isNull() ? KivString("") : piece);
}
