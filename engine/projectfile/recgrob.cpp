// Graphics-object records. Bodies are decoded into a staged record (the
// binary block through grob_from_bin, or the flat fields with every count
// and point index checked) that the variable takes only when the whole
// body was good.
#include "engine/projectfile/recgrob.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivcolor.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/stla.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"  // the display
#include "engine/projectfile/records.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

int wrGrobRecord(RecOut& o, const S_VAGROB* g, unsigned* entryFlags) {
  int n = 0;
  char* bytes = grob_as_bin(g, &n);
  if (!bytes || n <= 0) {
    wrer("grob %s written as empty.\n", g->name);
    n = 0;
  }
  o.i4(GROB_RECORD_MARKER);
  o.i4(2);
  o.i4(n);
  if (n) o.b.append(bytes, static_cast<size_t>(n));
  std::free(bytes);
  o.u1(g->krlabel);
  *entryFlags |= DE_EXT1;
  return 1;
}

namespace recgrob {

void* empty(const char* name) {
  if (settingOn("l_warn")) wrou(" Warning> empty grob '%s'\n", name);
  return nullptr;
}

void* unreadable(const char* name) {
  if (settingOn("l_warn")) wrou(" Warning> error reading grob '%s'\n", name);
  return nullptr;
}

// A per-point array of count 3P or 0 into *out (heap).
bool floats(BinCursor& c, int points, float** out) {
  int n = c.count(4);
  if (!c.ok || (n != 0 && n != 3LL * points)) return c.fail();
  if (!n) return true;
  *out = static_cast<float*>(vkNNew(sizeof(float), n, "float", __FILE__, __LINE__));
  if (!*out) return c.fail();
  for (int k = 0; k < n; k++) (*out)[k] = c.f4();
  return c.ok;
}

// N items of width point indices (count width N or 0), each below points.
bool indices(BinCursor& c, int width, int points, int* items, int** out) {
  *items = c.i4();
  int n = c.count(4);
  if (!c.ok || *items < 0 || (n != 0 && n != static_cast<long long>(width) * *items)) return c.fail();
  if (!n) {
    *items = 0;
    return true;
  }
  *out = static_cast<int*>(vkNNew(sizeof(int), n, "Int32", __FILE__, __LINE__));
  if (!*out) return c.fail();
  for (int k = 0; k < n; k++) {
    (*out)[k] = c.i4();
    if ((*out)[k] < 0 || (*out)[k] >= points) return c.fail();
  }
  return c.ok;
}

// The flat fields from field 2 on, with the number of points read.
bool readFlat(BinCursor& c, const S_RECCTX& x, int points, unsigned long long options, S_VAGROB* g) {
  if (points < 0) return c.fail();
  g->npoints = points;
  if (!floats(c, points, &g->points) || !floats(c, points, &g->norm) || !floats(c, points, &g->kr)) return false;
  // Without points no index can name one.
  if (!g->points) g->npoints = 0;
  if (!indices(c, 2, g->npoints, &g->nll, &g->ll) || !indices(c, 3, g->npoints, &g->ntr, &g->tr)) return false;
  g->flags = static_cast<unsigned>(c.i4());
  for (unsigned& d : g->display) d = static_cast<unsigned>(c.be(2));
  g->krsolid = static_cast<unsigned char>(c.u1());
  g->krwire = static_cast<unsigned char>(c.u1());
  g->krdot = static_cast<unsigned char>(c.u1());
  g->transp = static_cast<unsigned char>(c.u1());
  if (!c.ok) return false;
  if (!g->krsolid && !g->krwire && !g->krdot && g->kr)
    g->krsolid = g->krwire = g->krdot = static_cast<unsigned char>(kivcolor2kr(KivColor(g->kr[0], g->kr[1], g->kr[2])));
  if (x.f->version <= 12 && g->transp) g->flags |= GROB_ORDERED_TRIPLES;
  long long tail = (x.entryFlags & DE_EXT1) ? 1 : 0;
  int legacy = c.i4();
  if (!c.ok || legacy < 0) return c.fail();
  if (legacy > 0) {
    // An old file: the label as a plain text.
    if (!c.need(legacy)) return false;
    std::string text(reinterpret_cast<const char*>(c.p), static_cast<size_t>(legacy));
    c.p += legacy;
    text.resize(std::strlen(text.c_str()));
    if (!grob_set_label_st(g, text.c_str(), 0)) return c.fail();
    if ((options & (RB_APPEND | RB_WHOLE)) || sh->graphicsActive) {
      if (g->display[0]) g->display[0] |= 0x400;
    } else {
      for (unsigned& d : g->display) d = 0;
    }
  } else if (c.left() > tail) {
    int version = c.i4();
    int present = c.i4();
    if (!c.ok || (version != 0 && version != 1) || (present != 0 && present != 1)) return c.fail();
    if (present) {
      int n = c.i4();
      if (!c.ok || n < 0 || !c.need(n)) return c.fail();
      // The label's fonts are made in the graphics.
      if (!sh->graphicsActive) ginit();
      S_STLA* label = NEW0(S_STLA);
      if (!label) return c.fail();
      int used = 0;
      if (!stla_init_from_bin(label, 8, reinterpret_cast<const char*>(c.p), n, &used)) {
        std::free(label);
        return c.fail();
      }
      g->stla = label;
      c.p += n;
    }
  }
  if (c.left() > tail) {
    std::string text;
    if (readText(c, &text)) g->comment = msncpy(text.c_str(), -1);
    if (c.ok && c.left() > tail) g->drawopt = static_cast<unsigned>(c.i4());
  }
  if (x.entryFlags & DE_EXT1) g->krlabel = static_cast<unsigned char>(c.u1());
  return c.ok;
}

}  // namespace recgrob

void* rdGrobRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options) {
  using namespace recgrob;
  S_VAGROB staged{};
  staged.krsolid = GROB_KR_SOLID, staged.krwire = GROB_KR_WIRE;
  staged.krdot = GROB_KR_DOT, staged.krlabel = GROB_KR_LABEL;
  bool ok = false;
  int first = c.i4();
  if (!c.ok) return recordDamaged(name), nullptr;
  if (first == GROB_RECORD_MARKER) {
    int version = c.i4();
    if (version == 2) {
      int n = c.count(1);
      if (!c.ok) return recordDamaged(name), nullptr;
      if (!n) return empty(name);
      int v = 0;
      ok = grob_from_bin(&staged, reinterpret_cast<const char*>(c.p), n, &v);
      if (!ok) {
        freeGrob(&staged);
        return unreadable(name);
      }
      c.p += n;
      // The payload's block does not hold the fourth colour byte: the
      // trailing byte that follows it does.
      if ((x.entryFlags & DE_EXT1) && c.left() == 1) staged.krlabel = static_cast<unsigned char>(c.u1());
    } else if (version == 1) {
      int points = c.i4();
      ok = c.ok && readFlat(c, x, points, options, &staged);
    } else {
      if (settingOn("l_warn")) wrou(" Warning> unable to read grob '%s'. Try using newer %s.\n", name, "vkb");
      return nullptr;
    }
  } else {
    ok = readFlat(c, x, first, options, &staged);
  }
  if (!ok) {
    freeGrob(&staged);
    return recordDamaged(name), nullptr;
  }
  int created = 0;
  S_VAGROB* g = static_cast<S_VAGROB*>(bindRecordVariable(name, WD_GROB, options, &created));
  if (!g) return freeGrob(&staged), nullptr;
  // The variable keeps its name, level and protection; the rest is the
  // staged record's.
  unsigned keep = g->flags & VA_PROTECTED;
  freeGrob(g);
  S_VAANY head = *g;
  *g = staged;
  static_cast<S_VAANY&>(*g) = head;
  g->flags = (staged.flags & ~static_cast<unsigned>(VA_PROTECTED)) | keep;
  return g;
}
