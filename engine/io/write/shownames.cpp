// The paths of a collection: map keys as quoted literals ("c[\"a\"]"),
// element ranges of vectors ("c[1:3]"), each distinct path printed once,
// so that a collection of many records of one shape lists that shape.
#include "engine/io/write/shownames.h"

#include <string>

#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"

namespace shownames {

// The state of one listing.
class ColNamesPrint {
public:
  explicit ColNamesPrint(const char* name) : name_(name) {}

  // The node and everything below it.
  static int count(const KivVariant& v) {
    int n = 1;
    if (v.type() == KV_Map)
      for (auto it = v.mapRef().begin(); it != v.mapRef().end(); ++it) n += count(it.value());
    else if (v.type() == KV_Collection)
      for (int i = 0; i < v.collectionRef().size(); i++) n += count(v.collectionRef()[i]);
    return n;
  }

  void printCollectionNames(const KivVariant& v, const std::string& path) {
    if (stop_) return;
    if (++visited_ % 10 == 0 && rdots(".", visited_ / 10)) {
      stop_ = true;
      return;
    }
    if (v.type() == KV_Map) {
      for (auto it = v.mapRef().begin(); it != v.mapRef().end() && !stop_; ++it) {
        bool open = path.empty() || path.back() == ']';
        KivString key = KivString::dress(it.key().c_str(), true);
        std::string extended = path + (open ? "[" : ",") + key.c_str();
        print(extended + "]");
        printCollectionNames(it.value(), extended);
      }
    } else if (v.type() == KV_Collection) {
      const KivVariantVector& c = v.collectionRef();
      std::string range = path;
      if (!range.empty() && range.back() != ']') range += ']';
      range += "[1:" + std::to_string(c.size()) + "]";
      print(range);
      for (int i = 0; i < c.size() && !stop_; i++) printCollectionNames(c[i], range);
    }
  }

private:
  void print(const std::string& path) {
    KivString p(path.c_str());
    if (printed_.contains(p)) return;
    printed_.insert(p);
    wrou("%s%s\n", name_, path.c_str());
  }
  KivSet<KivString> printed_;
  int visited_ = 0;
  bool stop_ = false;
  const char* name_;
};

}  // namespace shownames

int shNamesCollection(const S_VAPTAY* p) {
  if (!p) return 0;
  const KivVariantMap* map = p->pt && p->size > 0 ? static_cast<const KivVariantMap*>(p->pt[0]) : nullptr;
  KivVariant root = map ? KivVariant(*map) : KivVariant();
  rdots("Showing Collection items", shownames::ColNamesPrint::count(root) / 10);
  shownames::ColNamesPrint names(p->name);
  names.printCollectionNames(root, "");
  rdots("", -1);
  return 1;
}
