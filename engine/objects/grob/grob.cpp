// Graphics objects as values: deep copies, the library and hierarchy on
// demand and their release, the registration of those made for temporary
// records, the handle's life, display bits of nodes, colours and textures.
#include "engine/objects/grob/grob.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/forcefield/energy/colortable.h"
#include "engine/functions/objects/vekname.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grob {

// Libraries and hierarchies of records in the scratch buffer; an entry is
// null once its object was freed during the command.
GVector<GrobMtlLib*> bufferMtllibs;
GVector<GrobGraph*> bufferGrobGraphs;

// Duplicates n values into the scratch buffer or onto the heap, as inBuffer asks. A null source or
// a count of zero or less counts as success and leaves *to null; a failed allocation returns
// false, also with *to null.
template <class T>
bool copyArray(T** to, const T* from, long long n, bool inBuffer, const char* type) {
  *to = nullptr;
  if (!from || n <= 0) return true;
  size_t bytes = static_cast<size_t>(n) * sizeof(T);
  void* p = inBuffer ? banew(bytes) : vkNNew(sizeof(T), n, type, __FILE__, __LINE__);
  if (!p) return false;
  memcpy(p, from, bytes);
  *to = static_cast<T*>(p);
  return true;
}

// A colour component kept within 0..1; not-a-number counts as 0. Colours
// may come from files.
double unit(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// The copy lives where the record's arrays do: scratch memory when inBuffer is set, otherwise a
// block from msncpy.
char* copyText(const char* text, bool inBuffer) {
  return inBuffer ? bstrdup(text) : msncpy(text, -1);
}

// Clears the first entry that holds p.
template <class T>
void forget(GVector<T*>& list, T* p) {
  // Freed entries stay in the list as nulls, so a null p would only match one of those.
  if (!p) return;
  for (int i = 0; i < list.size(); i++)
    if (list[i] == p) {
      list.r(i) = nullptr;  // r() unshares a shared list first
      // An object is registered once, when the demand function creates it, so the first match is
      // enough.
      return;
    }
}

}  // namespace grob

// Deep copy of s into t. Whatever t pointed to before is overwritten, not released, so a caller
// must have disposed of it. The copy gets no name. On failure t holds only null pointers and
// copies of its own, never memory of s.
bool grob_copy(S_VAGROB* t, const S_VAGROB* s, bool inBuffer) {
  using grob::copyArray;
  if (!t || !s) return false;
  if (t == s) return true;
  *t = *s;
  t->name[0] = '\0';
  // The struct assignment left t pointing at the memory of s. The owned pointers are cleared
  // before the first step that can fail, and the null mtllib and graph also make the demand
  // functions below create new objects instead of returning those of s.
  t->filename = nullptr;
  t->flags = 0;
  t->stla = nullptr;
  t->points = t->norm = t->kr = nullptr;
  t->ll = t->tr = nullptr;
  t->mtllib = nullptr;
  t->graph = nullptr;
  t->comment = nullptr;
  // Points, colours and normals each take three floats per point, so 4 points give 12 values; a
  // negative count gives none.
  long long n = s->npoints > 0 ? 3LL * s->npoints : 0;
  if (!copyArray(&t->points, s->points, n, inBuffer, "float") ||
      !copyArray(&t->kr, s->kr, n, inBuffer, "float") || !copyArray(&t->norm, s->norm, n, inBuffer, "float"))
    return false;
  if (!copyArray(&t->ll, s->ll, s->nll > 0 ? static_cast<long long>(grobLineInts(s)) * s->nll : 0, inBuffer, "int") ||
      !copyArray(&t->tr, s->tr, s->ntr > 0 ? 3LL * s->ntr : 0, inBuffer, "int"))
    return false;
  if (s->mtllib) {
    GrobMtlLib* lib = demandMtllib(t, inBuffer);
    if (!lib) return false;
    lib->materials = s->mtllib->materials;
  }
  if (s->graph) {
    GrobGraph* graph = demandGrobGraph(t, inBuffer);
    if (!graph) return false;
    *graph = *s->graph;
  }
  if (s->stla && !grob_set_label(t, s->stla, inBuffer)) return false;
  if (s->filename && !(t->filename = grob::copyText(s->filename, inBuffer))) return false;
  if (s->comment && !(t->comment = grob::copyText(s->comment, inBuffer))) return false;
  // Flags stay 0 until everything has been copied. The low four bits are not carried over: 0x35
  // arrives as 0x30.
  t->flags = s->flags & ~0xFu;
  return true;
}

// Returns the existing library or creates an empty one; null means no record or no memory.
// inBuffer matters only on creation, and has to tell truthfully whether g lies in the scratch
// buffer.
GrobMtlLib* demandMtllib(S_VAGROB* g, bool inBuffer) {
  if (!g) return nullptr;
  if (g->mtllib) return g->mtllib;
  GrobMtlLib* lib = new (std::nothrow) GrobMtlLib();
  if (!lib) return nullptr;
  // The library itself is a heap object even when its record is scratch memory; this list is how
  // freeBufferGrobData finds it.
  if (inBuffer) grob::bufferMtllibs.append(lib);
  return g->mtllib = lib;
}

GrobGraph* demandGrobGraph(S_VAGROB* g, bool inBuffer) {
  if (!g) return nullptr;
  if (g->graph) return g->graph;
  GrobGraph* graph = new (std::nothrow) GrobGraph();
  if (!graph) return nullptr;
  if (inBuffer) grob::bufferGrobGraphs.append(graph);
  return g->graph = graph;
}

void freeMtllib(S_VAGROB* g, bool inBuffer) {
  if (!g) return;
  // The list entry is cleared before the delete, otherwise freeBufferGrobData would delete the
  // same library again.
  if (inBuffer) grob::forget(grob::bufferMtllibs, g->mtllib);
  delete g->mtllib;
  g->mtllib = nullptr;
}

void freeGrobGraph(S_VAGROB* g, bool inBuffer) {
  if (!g) return;
  if (inBuffer) grob::forget(grob::bufferGrobGraphs, g->graph);
  delete g->graph;
  g->graph = nullptr;
}

void killGrobGraph(S_VAGROB* g, bool inBuffer) {
  if (!g) return;
  freeMtllib(g, inBuffer);
  freeGrobGraph(g, inBuffer);
  g->flags |= VA_MODIFIED;
}

void killGrobLines(S_VAGROB* g, bool inBuffer) {
  if (!g) return;
  // Scratch memory must not reach free(), so for a buffer record the pointer is merely dropped.
  if (!inBuffer) free(g->ll);
  g->ll = nullptr;
  g->nll = 0;
  g->lineCodes = 0;
  g->flags |= VA_MODIFIED;
}

// Deletes the libraries and hierarchies still registered; entries cleared by forget are null, for
// which delete does nothing. Buffer records that still point to these objects are left dangling,
// so they must not be used afterwards.
void freeBufferGrobData() {
  using namespace grob;
  for (int i = 0; i < bufferMtllibs.size(); i++) delete bufferMtllibs[i];
  bufferMtllibs.resize(0);
  for (int i = 0; i < bufferGrobGraphs.size(); i++) delete bufferGrobGraphs[i];
  bufferGrobGraphs.resize(0);
}

// Counts list entries, including those nulled by an earlier release, so the number falls only when
// freeBufferGrobData empties the lists.
int bufferGrobDataCount() { return grob::bufferMtllibs.size() + grob::bufferGrobGraphs.size(); }

int nofMaterials(const S_VAGROB* g) { return g && g->mtllib ? g->mtllib->materials.size() : 0; }

void setColorToAllMaterials(S_VAGROB* g, const float rgba[4]) {
  if (!g || !g->mtllib || g->mtllib->materials.isEmpty()) return;
  KivColor c;
  c.setRgbaF(grob::unit(rgba[0]), grob::unit(rgba[1]), grob::unit(rgba[2]), grob::unit(rgba[3]));
  GVector<GrobMaterial>& m = g->mtllib->materials;
  // r() unshares the list, so another record sharing these materials keeps its colours.
  for (int i = 0; i < m.size(); i++) m.r(i).diffuse = c;
  g->flags |= VA_MODIFIED;
}

int kivcolor2kr(const KivColor& c) {
  if (c.isUnknown()) return 0;
  const double rgb[3] = {c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0};
  return vkfnkr3(rgb);
}

KivColor kr2kivcolor(int index) {
  // Index 0, which kivcolor2kr returns for an unknown colour, and indices outside the table give a
  // default colour instead of reading kr.
  if (index <= 0 || index >= KR_SIZE) return KivColor();
  KivColor c;
  c.setRgbOpaqueF(kr[index].r, kr[index].g, kr[index].b);
  return c;
}

// ---- the handle

void VekGrob::freeGrob() {
  // A record that belongs to the shell or lies in the scratch buffer is left alone, and the handle
  // keeps pointing at it.
  if (!grob || !owner || isbfcm(grob)) return;
  ::freeGrob(grob);
  free(grob);
  grob = nullptr;
}

bool VekGrob::demandMtlLib() { return grob && demandMtllib(grob, isbfcm(grob)); }

bool VekGrob::demandGraph() { return grob && demandGrobGraph(grob, isbfcm(grob)); }

// Moves the owned record into a new shell variable. The arrays change hands without being copied,
// and the handle then refers to the shell's record without owning it. On failure the handle is
// unchanged.
bool VekGrob::insertIntoShell() {
  if (!owner || !grob) return false;
  char name[VA_NAME_SIZE];
  strncpy(name, makeVekName(grob->name[0] ? grob->name : "grob", -1, MKNAME_VALID | MKNAME_UNIQUE),
          VA_NAME_MAX);
  name[VA_NAME_MAX] = '\0';
  int index = -1;
  if (!mkshva(name, WD_GROB, &index) || index < 0) return false;
  S_VAGROB* slot = &sh->vagrob[index];
  // The struct assignment below overwrites the slot's level and name, so both are kept aside and
  // put back.
  signed char level = slot->level;
  owner = false;
  *slot = *grob;
  // Only the struct is freed; its arrays now belong to the slot.
  free(grob);
  grob = slot;
  memcpy(slot->name, name, sizeof name);
  slot->level = level;
  return true;
}

// Switches the bits for node i and its whole subtree, then brings the ancestors into line.
// Descendants directly follow their node, so node 2 with 3 descendants covers nodes 2 to 5.
void VekGrob::setNodeGfBit(int i, unsigned int bits, bool on) {
  if (i < 0 || !grob || !grob->graph || i >= grob->graph->nodes.size()) return;
  GVector<GrobNode>& nodes = grob->graph->nodes;
  GrobNode* n = nodes.refData();
  long long last = static_cast<long long>(i) + n[i].nDescendants;
  for (long long k = i; k <= last && k < nodes.size(); k++) n[k].gf = on ? n[k].gf | bits : n[k].gf & ~bits;
  // The climb ends at the first ancestor that did not change, since those above it would see the
  // same children as before.
  for (int p = n[i].parent; p >= 0 && p < i && updateNodeGfBit(p, bits);) {
    int up = nodes[p].parent;
    if (up >= p) break;  // parents lie before their nodes
    p = up;
  }
}

// Derives a group's bits from its direct children: if one child has at least one of the bits, the
// group gets all of them, otherwise it loses them. True only when the node changed.
bool VekGrob::updateNodeGfBit(int g, unsigned int bits) {
  if (!grob || !grob->graph || g < 0 || g >= grob->graph->nodes.size()) return false;
  GVector<GrobNode>& nodes = grob->graph->nodes;
  if (nodes[g].isLeaf()) return false;
  long long end = static_cast<long long>(g) + nodes[g].nDescendants;
  if (end >= nodes.size()) end = nodes.size() - 1;
  bool any = false;
  // Each step jumps over a child's subtree to its next sibling: a child at 1 with 2 descendants is
  // followed by the one at 4.
  for (long long c = g + 1; c <= end; c += static_cast<long long>(nodes[c].nDescendants) + 1)
    if (nodes[c].gf & bits) any = true;
  unsigned int before = nodes[g].gf;
  unsigned int after = any ? before | bits : before & ~bits;
  if (after == before) return false;
  nodes.r(g).gf = after;
  return true;
}

// ---- colours and textures

int VekGrob::countTextures() const {
  if (!grob || !grob->mtllib) return 0;
  const GVector<GrobMaterial>& m = grob->mtllib->materials;
  int k = 0;
  for (int i = 0; i < m.size(); i++)
    if (m[i].hasTexture()) k++;
  return k;
}

// One colour per triangle, or the solid colour for all when the points carry none.
GVector<KivColor> VekGrob::listFaceColors() const {
  if (!grob) return GVector<KivColor>();
  int n = grob->tr && grob->ntr > 0 ? grob->ntr : 0;
  GVector<KivColor> out(n);
  if (!n) return out;
  KivColor* f = out.refData();
  if (!grob->kr) {
    const S_KRCD& e = kr[grob->krsolid];
    KivColor c;
    c.setRgbOpaqueF(e.r, e.g, e.b);
    for (int t = 0; t < n; t++) f[t] = c;
    return out;
  }
  auto colorOf = [this](int p) {
    KivColor c;
    if (p < 0 || p >= grob->npoints) return c;
    const float* k = grob->kr + 3 * static_cast<long long>(p);
    c.setRgbOpaqueF(grob::unit(k[0]), grob::unit(k[1]), grob::unit(k[2]));
    return c;
  };
  for (int t = 0; t < n; t++) {
    const int* c = grob->tr + 3 * static_cast<long long>(t);
    KivColor b = colorOf(c[1]);
    // Majority of the three corners, falling back to corner 0. If corners 1 and 2 differ, an equal
    // pair must include corner 0: red, blue, blue gives blue, and red, blue, red gives red.
    f[t] = b == colorOf(c[2]) ? b : colorOf(c[0]);
  }
  return out;
}

GVector<KivColor> VekGrob::listUniqueColors(const GVector<KivColor>& colors, GVector<int>* refs) {
  GrobMtlLib scratch;
  GVector<int> material = scratch.fromColorList(colors);
  GVector<KivColor> out(scratch.materials.size());
  for (int i = 0; i < out.size(); i++) out.r(i) = scratch.materials[i].diffuse;
  if (refs) *refs = material;
  return out;
}

// Images come in material order with untextured materials skipped, the order in which
// setColorTextures takes them back.
GVector<KivImage> VekGrob::exportColorTextures() const {
  if (!grob || !grob->mtllib) return GVector<KivImage>();
  const GVector<GrobMaterial>& m = grob->mtllib->materials;
  GVector<KivImage> out;
  for (int i = 0; i < m.size(); i++)
    if (m[i].hasTexture()) out.append(m[i].texture);
  return out;
}

// True only when the images match the textured materials in number. A mismatch does not undo
// replacements: with 3 textured materials, 2 images replace the first two and 5 replace all three,
// yet both return false.
bool VekGrob::setColorTextures(const GVector<KivImage>& images) {
  if (!grob || !grob->mtllib) return false;
  GVector<GrobMaterial>& m = grob->mtllib->materials;
  int used = 0;
  for (int i = 0; i < m.size(); i++) {
    if (!m[i].hasTexture()) continue;
    if (used == images.size()) return false;
    GrobMaterial& x = m.r(i);
    // Called while textureId still belongs to the old image, before the new one takes its place.
    x.gl_freeTexture(x.textureId);
    x.texture = images[used++];
    grob->flags |= VA_MODIFIED;
  }
  return used == images.size();
}
