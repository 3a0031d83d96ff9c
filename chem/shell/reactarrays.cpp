// Reactions over arrays of candidate reactants (makeReaction): the scan
// that matches each template once per candidate, the odometer over the
// matches, the products with their item numbers, used-item marks and
// "rct..." data items, and the SD file the products go to when asked or
// when there are more combinations than the memory limit.
#include "chem/shell/reactarrays.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/enumeration.h"
#include "chem/model/molwriter.h"
#include "chem/shell/reactfilter_services.h"
#include "engine/shell/interp/environ.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"

ReactionReorder_h::ReactionReorder_h(Reaction* r) : reaction_(r) {
  if (reaction_) map_ = reaction_->reorderRgroups();
}

ReactionReorder_h::~ReactionReorder_h() {
  if (reaction_ && !map_.isEmpty()) reaction_->restoreRgroupMap(map_);
}

namespace reactarrays_cpp {

// Numbers tried for a chosen output name before giving up.
constexpr int kMaxChosenNumbers = 100000;
// Bytes of SD text gathered before a write.
constexpr size_t kWriteChunk = 1 << 16;

// The SD file of one run: a descriptor and the text not yet written. A
// failing write, flush or close is reported once and fails the run, so a
// full disk never ends in the count of written compounds.
struct ReactOut {
  int fd = -1;
  std::string path;     // as printed
  std::string pending;
  bool failed = false;
  int written = 0;

  ~ReactOut() {
    if (fd >= 0) ::close(fd);
  }

  bool fail(const char* what) {
    if (!failed) wrer("could not %s the reaction products file '%s': %s\n", what, path.c_str(), strerror(errno));
    failed = true;
    return false;
  }

  bool drain() {
    const char* p = pending.data();
    size_t n = pending.size();
    while (n > 0) {
      ssize_t k = ::write(fd, p, n);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        if (k == 0) errno = EIO;
        pending.clear();
        return fail("write");
      }
      p += k;
      n -= static_cast<size_t>(k);
    }
    pending.clear();
    return true;
  }

  bool record(const KivString& text) {
    if (failed) return false;
    if (text.isNull()) {
      errno = EINVAL;
      return fail("write a record into");
    }
    const char* nl = ChemicalData::newline;
    pending.append(text.data() ? text.data() : "", static_cast<size_t>(text.length()));
    pending.append(nl);
    pending.append("$$$$");
    pending.append(nl);
    ++written;
    return pending.size() < kWriteChunk || drain();
  }

  bool finish() {
    if (failed) return false;
    if (!pending.empty() && !drain()) return false;
    int f = fd;
    fd = -1;
    if (::close(f) != 0) return fail("close");
    return true;
  }
};

// The path as the user finds it again: absolute names as they stand,
// relative ones after the current directory.
std::string fullPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char* dir = getcwd(nullptr, 0);
  if (!dir) return name;
  std::string out = std::string(dir) + "/" + name;
  free(dir);
  return out;
}

// Opens the file the caller named (created or emptied: the caller chose
// it) under the page gate.
bool openGiven(ReactOut& out, const char* name) {
  if (!pageMayWrite(name)) return false;
  out.path = name;
  out.fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out.fd < 0) return out.fail("create");
  return true;
}

// Creates the first free "react<n>.sdf" exclusively, so that a later run
// never overwrites an earlier result: in the current directory, or for
// page input in its private directory, the only place it may write.
bool openChosen(ReactOut& out) {
  const char* priv = pageInput() ? pagePrivateDir() : "";
  for (int n = 0; n < kMaxChosenNumbers; ++n) {
    std::string name = std::string(priv ? priv : "") + "react" + std::to_string(n) + ".sdf";
    if (!pageMayWrite(name.c_str())) return false;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      out.fd = fd;
      out.path = fullPath(name);
      return true;
    }
    if (errno != EEXIST) {
      out.path = fullPath(name);
      return out.fail("create");
    }
  }
  errno = EEXIST;
  out.path = "react<n>.sdf";
  return out.fail("create");
}

// One candidate that its template matches: its item and the anchor atom.
typedef KivPair<int, int> Match;

struct Run {
  Reaction* reaction = nullptr;
  const GVector<S_VAPTAY*>* arrays = nullptr;
  const GVector<GVector<KivVariantVector>>* columns = nullptr;
  GVector<ChemicalData*>* products = nullptr;
  GVector<GVector<int>>* index = nullptr;
  GVector<KivBitSet>* used = nullptr;
  ReactFilter* filter = nullptr;
  ReactOut* out = nullptr;
  int mode = 0;      // application mode
  int appFlags = 0;  // application flags
  GVector<Chemical> templates;
  GVector<GVector<Match>> matches;
};

ChemicalData* item(const S_VAPTAY* a, int k) {
  if (!a || !a->pt || k < 0 || k >= a->size) return nullptr;
  return static_cast<ChemicalData*>(a->pt[k]);
}

int itemCount(const S_VAPTAY* a) { return a && a->pt ? a->size : 0; }

// The matches of template t among the items of its array; false when an
// interrupt ended the scan of this array.
bool scanArray(Run& run, int t, int& examined) {
  const S_VAPTAY* a = (*run.arrays)[t];
  Chemical tmpl = run.templates[t].makeCopy();
  GVector<Match>& list = run.matches.r(t);
  for (int k = 0; k < itemCount(a); ++k) {
    ChemicalData* c = item(a, k);
    if (!c) continue;
    Chemical copy(new ChemicalData(*c));
    ChemicalData* d = copy.data();
    d->buildHydrogens(0, false);
    if (d->nAtoms() && d->nFrags == 0) d->markFragments(0);
    KivBitSet first(d->nAtoms());
    for (int i = 0; i < d->nAtoms(); ++i)
      if (d->atom(i).frag == 1) first.setBit(i);
    tmpl->termAsDrawnForReaction();
    int anchor = 0;
    int n = d->countFragment(tmpl.data(), 0, &anchor, first, true, 0);
    if (n == 1 || (n > 1 && run.mode != 0)) list.append(Match(k, anchor));
    if (++examined % 10 == 0 && rdots(".", examined)) return false;
  }
  return true;
}

// The data items of one product: "rct<t+1>" for a single column of array
// t, else "rct<t+1><m+1>", valued by the row of the item used.
GVector<S_CHEM_PROP> dataItems(const Run& run, const NumVector<int>& picks) {
  GVector<S_CHEM_PROP> items;
  if (!run.columns) return items;
  for (int t = 0; t < picks.size() && t < run.columns->size(); ++t) {
    const GVector<KivVariantVector>& cols = (*run.columns)[t];
    for (int m = 0; m < cols.size(); ++m) {
      KivString name;
      if (cols.size() == 1)
        name.sprintf("rct%d", t + 1);
      else
        name.sprintf("rct%d%d", t + 1, m + 1);
      int k = picks[t];
      items.append(S_CHEM_PROP(name, k < cols[m].size() ? cols[m][k] : KivVariant()));
    }
  }
  return items;
}

// The candidate as a reactant: without explicit hydrogens. The application
// works on a copy of its own, so a candidate that has none is shared
// rather than copied once more; the caller's item is never changed.
Chemical withoutHydrogens(ChemicalData* c) {
  bool hydrogens = false;
  for (int i = 0; i < c->nAtoms() && !hydrogens; ++i) hydrogens = c->atom(i).element() == EL_H;
  if (!hydrogens) {
    c->refCount++;  // the handle's own reference
    return Chemical(c);
  }
  Chemical copy(new ChemicalData(*c));
  copy->removeHydrogens(false, true, false, nullptr);
  return copy;
}

// The products of the current combination; false when the file failed.
bool applyCombination(Run& run, const Array<S_RGP_COMB>& combs) {
  GVector<Chemical> reactants;
  NumVector<int> anchors;
  NumVector<int> picks;
  for (int t = 0; t < combs.count; ++t) {
    const Match& m = run.matches[t][combs[t].curIndex];
    reactants.append(withoutHydrogens(item((*run.arrays)[t], m.first)));
    anchors.append(m.second);
    picks.append(m.first);
  }
  GVector<Chemical>* rgroups = reactFilterRgroups(run.filter);
  if (rgroups) *rgroups = GVector<Chemical>();
  GVector<Chemical> made;
  KivString scratch;
  if (!run.reaction->apply(reactants, anchors, made, rgroups, &scratch, run.mode, run.appFlags))
    return true;
  for (int p = 0; p < made.size(); ++p) {
    ChemicalData* c = made[p].data();
    if (!c) continue;
    if (run.filter && !reactFilterAccepts(run.filter, c)) continue;
    for (int t = 0; t < picks.size(); ++t) {
      run.index->r(t).append(picks[t] + 1);
      if (run.used) run.used->r(t).setBit(picks[t]);
    }
    if (run.out) {
      GVector<S_CHEM_PROP> items = dataItems(run, picks);
      if (!run.out->record(chemAsString(c, 7, &items))) return false;
    } else {
      c->refCount++;  // the caller's reference
      run.products->append(c);
    }
  }
  return true;
}

// Every combination in odometer order, the first array fastest.
bool combine(Run& run, int64_t total) {
  Array<S_RGP_COMB> combs(run.matches.size());
  for (int t = 0; t < combs.count; ++t) {
    combs[t].rIndex = t;
    combs[t].maxIndex = run.matches[t].size() - 1;
  }
  rdots("Reaction", static_cast<int>(total / 10 < INT_MAX ? total / 10 : INT_MAX));
  int64_t done = 0;
  bool ok = true;
  do {
    if (!applyCombination(run, combs)) {
      ok = false;
      break;
    }
    if (++done % 10 == 0 && rdots(".", static_cast<int>(done / 10 < INT_MAX ? done / 10 : INT_MAX))) break;
  } while (next_rgp_comb(combs));
  rdots("\n", -1);
  return ok;
}

}  // namespace reactarrays_cpp

int makeReaction(Reaction* reaction, const GVector<S_VAPTAY*>& arrays,
                 const GVector<GVector<KivVariantVector>>* columns,
                 GVector<ChemicalData*>& products, GVector<GVector<int>>& index,
                 GVector<KivBitSet>* used, long flags, KivString* fileName, const char* filter) {
  using namespace reactarrays_cpp;
  if (!reaction) return 0;
  ReactionReorder_h guard(reaction);
  setNewlineStyleFromPref();
  Run run;
  run.reaction = reaction;
  run.arrays = &arrays;
  run.columns = columns;
  run.products = &products;
  run.index = &index;
  run.used = used;
  run.mode = (flags & MKRX_ALL) ? 2 : (flags & MKRX_ONLY) ? 1 : 0;
  run.appFlags = ((flags & MKRX_AS_DRAWN) ? 1 : 0) | ((flags & MKRX_KEEP) ? 2 : 0) |
                 ((flags & MKRX_RING) ? 4 : 0);

  struct FilterOwner {
    ReactFilter* f = nullptr;
    ~FilterOwner() { reactFilterFree(f); }
  } owner;
  if (filter && *filter) {
    KivString error;
    owner.f = reactFilterCompile(filter, &error);
    if (!owner.f) return wrer("in filter expression: %s\n", error.data() ? error.data() : "");
    run.filter = owner.f;
  }

  for (int i = 0; i < reaction->reactants.size(); ++i) {
    const Chemical& r = reaction->reactants[i];
    if (r.data() && r->has_rpoints()) run.templates.append(r.makeCopy());
  }
  if (arrays.size() != run.templates.size())
    return wrer("number of reactant mismatch. %d required, %d provided\n", run.templates.size(),
                arrays.size());

  index = GVector<GVector<int>>();
  for (int t = 0; t < arrays.size(); ++t) index.append(GVector<int>());
  if (used) {
    *used = GVector<KivBitSet>();
    for (int t = 0; t < arrays.size(); ++t) used->append(KivBitSet(itemCount(arrays[t])));
  }
  if (flags & MKRX_AS_DRAWN)
    for (int t = 0; t < run.templates.size(); ++t)
      run.templates[t]->setDegreeAsDrawn(false, false, 0x80);

  int items = 0;
  for (int t = 0; t < arrays.size(); ++t) items += itemCount(arrays[t]);
  rdots("Analysing data", items);
  int examined = 0;
  for (int t = 0; t < arrays.size(); ++t) {
    run.matches.append(GVector<Match>());
    scanArray(run, t, examined);
  }
  rdots("\n", -1);

  uint64_t total = 1;
  for (int t = 0; t < run.matches.size(); ++t) {
    if (run.matches[t].isEmpty()) return 0;
    total = satMul(total, static_cast<uint64_t>(run.matches[t].size()));
  }
  const int64_t capped = total > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(total);
  const int result = capped > INT_MAX ? INT_MAX : static_cast<int>(capped);

  ReactOut out;
  bool toFile = false;
  if (fileName && !fileName->isEmpty()) {
    if (!openGiven(out, fileName->data())) return 0;
    toFile = true;
  } else {
    const long long limit = settingInteger("GUI.enumerationMemoryLimit", 40000);
    if (capped > limit) {
      if (!openChosen(out)) return 0;
      toFile = true;
      if (fileName) *fileName = KivString(out.path.c_str());
      wrwarn(" Warning> result size %lld exceeds %lld compounds. Setting output to file '%s'\n",
             static_cast<long long>(capped), limit, out.path.c_str());
    }
  }
  if (toFile) run.out = &out;

  bool ok = combine(run, capped);
  if (toFile) {
    if (!ok || !out.finish()) return 0;
    if (settingOn("l_info"))
      wrou(" Info> %d number of compounds were written into '%s'\n", out.written, out.path.c_str());
  }
  return result;
}
