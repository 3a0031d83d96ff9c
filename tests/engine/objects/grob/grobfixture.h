// Graphics objects made in code for the tests and fuzz seeds: heap arrays
// filled from lists, a fixture with every part (points, normals, colours,
// lines, triangles, two materials one of them textured, a two-level
// hierarchy with texture coordinates and a label), lines with colour codes,
// and byte edits of written records.
#ifndef VKB_TESTS_ENGINE_OBJECTS_GROB_GROBFIXTURE_H
#define VKB_TESTS_ENGINE_OBJECTS_GROB_GROBFIXTURE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grobfixture {

template <class T>
T* heapCopy(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  T* p = static_cast<T*>(malloc(v.size() * sizeof(T)));
  memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

// Fills a record's arrays (heap) from lists; empty lists leave them null.
inline void fill(S_VAGROB* g, const std::vector<float>& points, const std::vector<int>& tr,
                 const std::vector<int>& ll = {}, const std::vector<float>& kr = {},
                 const std::vector<float>& norm = {}) {
  g->npoints = static_cast<int>(points.size() / 3);
  g->points = heapCopy(points);
  g->tr = heapCopy(tr);
  g->ntr = static_cast<int>(tr.size() / 3);
  g->ll = heapCopy(ll);
  g->nll = static_cast<int>(ll.size() / 2);
  g->kr = heapCopy(kr);
  g->norm = heapCopy(norm);
}

inline std::vector<float> floats(const float* p, long long n) {
  return p ? std::vector<float>(p, p + n) : std::vector<float>();
}
inline std::vector<int> ints(const int* p, long long n) { return p ? std::vector<int>(p, p + n) : std::vector<int>(); }

// An image with a little of everything its binary form carries.
inline KivImage smallImage(const char* bytes) {
  KivImage i;
  i.setImage(ImageTypePng, 2, 3, KivString(bytes));
  return i;
}

// The record with every part the binary form stores.
inline void fillEverything(S_VAGROB* g) {
  fill(g, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2}, {0, 3, 1, 2},
       {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, -1});
  strcpy(g->name, "fixture");
  g->comment = msncpy("two triangles", -1);
  g->flags = 0x2000 | 0x800000;
  g->display[0] = 0x21;
  g->display[7] = 0x4000;
  g->transp = 51;
  g->drawopt = 0x9;
  GrobMtlLib* lib = demandMtllib(g, false);
  lib->append();
  lib->refLast().name = "plain";
  lib->refLast().diffuse = KivColor(0xFF112233u);
  lib->refLast().shininess = 12.5f;
  lib->append();
  lib->refLast().name = "textured";
  lib->refLast().texture = smallImage("pngbytes");
  GrobGraph* graph = demandGrobGraph(g, false);
  GrobNode top("top");
  top.nDescendants = 2;
  graph->nodes.append(top);
  GrobNode a("left", 0), b("right", 1);
  a.parent = b.parent = 0;
  a.firstTr = 0, a.ntr = 1, a.firstPoint = 0, a.npoints = 3;
  b.firstTr = 1, b.ntr = 1, b.firstPoint = 1, b.npoints = 3;
  a.texCoords = GVector<float>(6, 0.25f);
  b.weight = 2.5f;
  b.color1 = KivColor(0x80FF0000u);
  b.aux = 7;
  graph->nodes.append(a);
  graph->nodes.append(b);
  graph->buildNodeIndexes();
  graph->docInfo.append("comments");
  graph->setFreeField("title", "fixture");
  S_STLA label{};
  label.text = const_cast<char*>("a label");
  label.family = 2;
  label.size = 14;
  label.x = 0.5f;
  label.kr = 9;
  grob_set_label(g, &label, 0);
}

// Gives each line of g (pairs) its colour code, as the scene capture with
// heavy makes them: three ints per line.
inline void codeLines(S_VAGROB* g, const std::vector<int>& codes) {
  std::vector<int> ll;
  for (int i = 0; i < g->nll; i++) {
    ll.push_back(g->ll[2 * i]);
    ll.push_back(g->ll[2 * i + 1]);
    ll.push_back(codes[static_cast<size_t>(i)]);
  }
  free(g->ll);
  g->ll = heapCopy(ll);
  g->lineCodes = 1;
}

inline std::string bytesOf(const S_VAGROB* g) {
  OBinStream os;
  VekGrob h(const_cast<S_VAGROB*>(g));
  if (!h.writeBinary(&os)) return std::string();
  return std::string(os.c_str(), static_cast<size_t>(os.length()));
}

inline uint64_t get8(const std::string& b, size_t at) {
  uint64_t v = 0;
  memcpy(&v, b.data() + at, 8);
  return v;
}
inline void put8(std::string& b, size_t at, uint64_t v) { memcpy(&b[at], &v, 8); }
inline void put4(std::string& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
inline void putFloat(std::string& b, size_t at, float v) { memcpy(&b[at], &v, 4); }

// Inserts n bytes at `at` and adds n to the 8-byte lengths at `lengths`.
inline void insertInside(std::string& b, size_t at, const std::string& extra, std::vector<size_t> lengths) {
  b.insert(at, extra);
  for (size_t l : lengths) put8(b, l, get8(b, l) + extra.size());
}

}  // namespace grobfixture

#endif
