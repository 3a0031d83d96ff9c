// The owner of parray items of kind model: made empty, copied and stored
// through the model record, freed, and shown by name.
#include "base/values/kivstring.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"

namespace modelitems {

void* makeDefault() { return predictor_create(); }

void* copyItem(const void* item) { return predictor_make_copy(static_cast<const VekPredModel*>(item)); }

void releaseItem(void* item) { predictor_free(static_cast<VekPredModel*>(item)); }

char* asBin(const void* item, unsigned int* length, int) {
  int n = 0;
  char* bytes = predictor_as_bin(static_cast<const VekPredModel*>(item), &n);
  if (length) *length = bytes ? static_cast<unsigned int>(n) : 0;
  return bytes;
}

void* fromBin(const char* bytes, unsigned int length, unsigned int* consumed, const char*) {
  // Lengths past the int range are no model record.
  if (length > 0x7fffffffu) return nullptr;
  int used = 0;
  VekPredModel* m = predictor_from_bin(bytes, static_cast<int>(length), &used);
  if (consumed) *consumed = static_cast<unsigned int>(used);
  return m;
}

KivString toText(const void* item, unsigned long long) {
  return KivString(predictor_get_name(static_cast<const VekPredModel*>(item)));
}

const S_PITEM_OWNER kItemOwner = {makeDefault, copyItem, releaseItem, nullptr, nullptr, nullptr,
                                  nullptr,     asBin,    fromBin,     toText};

}  // namespace modelitems

bool installModelItems() { return pitem_set_owner(PT_MODEL, &modelitems::kItemOwner) == 1; }

namespace modelitems {
[[maybe_unused]] const bool installedAtLoad = installModelItems();
}
