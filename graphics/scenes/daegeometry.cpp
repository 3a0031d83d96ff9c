// The COLLADA geometry handlers: geometries, meshes, sources and their
// number arrays, vertices and the primitives. Arrays are kept as places in
// the document and split in place when the first primitive needs them;
// index lists are distributed to their inputs by offset.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"  // pageMayAllocate
#include "graphics/scenes/daemodel.h"

namespace {

inline bool separator(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Calls f(token start, token end) for every part of [s, end) between the
// separators " \n\t\r".
template <class F>
void forEachToken(const char* s, const char* end, F f) {
  while (s < end) {
    while (s < end && separator(*s)) s++;
    if (s >= end) return;
    const char* w = s;
    while (s < end && !separator(*s)) s++;
    f(w, s);
  }
}

// A token's leading number as the document's readers take it (0 when it
// has none). The common plain decimal is converted by from_chars, which
// rounds correctly as strtod does; anything else (a sign "+", hex, a
// number out of range, a NaN, trailing text) goes through strtod, on a copy when
// the token ends the text's buffer so that it never reads past it.
inline bool plainStart(const char* w, const char* e) {
  const char c = *w == '-' && w + 1 < e ? w[1] : *w;
  return static_cast<unsigned>(c - '0') < 10 || c == '.';
}

double tokenDouble(const char* w, const char* e) {
  if (plainStart(w, e)) {
    double v = 0;
    const std::from_chars_result r = std::from_chars(w, e, v);
    if (r.ec == std::errc() && r.ptr == e) return v;
  }
  char buffer[64];
  const size_t n = static_cast<size_t>(e - w);
  if (n < sizeof buffer) {
    for (size_t i = 0; i < n; i++) buffer[i] = w[i];
    buffer[n] = 0;
    return std::strtod(buffer, nullptr);
  }
  return KivString(w, static_cast<int>(n)).toDouble();
}

// A whole base-10 integer, 0 for anything else (as KivString::toInt).
// Up to nine plain digits are summed directly; the rest goes through strtol.
int tokenInt(const char* w, const char* e) {
  const size_t n = static_cast<size_t>(e - w);
  if (n <= 9) {
    int v = 0;
    const char* c = w;
    while (c < e && static_cast<unsigned>(*c - '0') < 10) v = 10 * v + (*c++ - '0');
    if (c == e) return v;
  }
  char buffer[32];
  if (n >= sizeof buffer) return 0;
  for (size_t i = 0; i < n; i++) buffer[i] = w[i];
  buffer[n] = 0;
  char* stop = nullptr;
  errno = 0;
  const long v = std::strtol(buffer, &stop, 10);
  if (stop != buffer + n || errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
  return static_cast<int>(v);
}

// The first occurrence of the tag text p (it starts with "<") in
// [from, to) of text, -1 without one. Its "<" is looked for first: number
// lists hold none, so that long ones are passed at memchr's pace.
int tagIn(const KivString& text, const char* p, long from, long to) {
  const long n = text.length();
  if (from < 0) from = 0;
  if (to > n) to = n;
  const size_t m = std::strlen(p);
  const char* s = text.c_str();
  for (long at = from; at < to;) {
    const void* hit = std::memchr(s + at, '<', static_cast<size_t>(to - at));
    if (!hit) return -1;
    at = static_cast<const char*>(hit) - s;
    if (at + static_cast<long>(m) <= n && !std::memcmp(s + at, p, m)) return static_cast<int>(at);
    at++;
  }
  return -1;
}

// The content of the first <p> (or <p ...>) after from: [*start, *end);
// false when there is none before limit.
bool findP(const KivString& text, int from, long limit, int* start, int* end) {
  const int n = text.length();
  const char* s = text.c_str();
  for (int at = tagIn(text, "<p", from, limit); at >= 0; at = tagIn(text, "<p", at + 2, limit)) {
    const char c = at + 2 < n ? s[at + 2] : 0;
    if (c != '>' && c != '/' && !separator(c)) continue;
    const int gt = text.index('>', at);
    if (gt < 0 || s[gt - 1] == '/') return false;
    const int close = tagIn(text, "</p", gt, n);
    if (close < 0) return false;
    *start = gt + 1, *end = close;
    return true;
  }
  return false;
}

// An attribute of the input tag [tag, tagEnd) only: a value found beyond
// it belongs to another element.
KivString inputAttribute(const KivString& text, int tag, int tagEnd, const char* name) {
  const int at = text.find(KivString(" ") + name, tag);
  if (at < 0 || at >= tagEnd) return KivString();
  return daeScanAttribute(text, at, name, " />");
}

}  // namespace

void DaeListener::clearCurrents() {
  currentGeometryId = "";
  currentSourceId = "";
  arrays.clear();
  sourceArrays.clear();
  currentSourceEnd = -1;
}

bool DaeListener::geometry(XmlNodeEvent const& e) {
  clearCurrents();
  const XmlElement& el = e.element;
  if (!daeHasAttributes(el)) return false;
  DaeGeometry g;
  g.id = daeAttribute(el, "id");
  g.name = daeAttribute(el, "name");
  geometries[g.id] = g;
  currentGeometryId = g.id;
  return true;
}

bool DaeListener::mesh(XmlNodeEvent const&) {
  DaeGeometry& g = geometries[currentGeometryId];
  if (g.id.isNull()) g.id = currentGeometryId;
  g.isMesh = 1;
  DaeMesh m;
  m.id = currentGeometryId;
  meshes[currentGeometryId] = m;
  return true;
}

bool DaeListener::source(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  if (!daeHasAttributes(el)) return false;
  currentSourceId = daeAttribute(el, "id");
  currentSourceEnd = static_cast<long>(el.end);
  return true;
}

bool DaeListener::array(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  if (!daeHasAttributes(el)) return false;
  const KivString id = daeAttribute(el, "id");
  const KivString& text = e.reader->text();
  // The content as getNodeContent finds it: after the first ">" from the
  // start, up to the element's own closing tag.
  ArrayText place;
  const int gt = text.index('>', static_cast<int>(el.start));
  const int close = gt < 0 ? -1 : tagIn(text, (KivString("</") + el.name).c_str(), gt, text.length());
  if (gt >= 0 && close >= 0) place.start = gt + 1, place.end = close;
  arrays[id] = place;
  sourceArrays[currentSourceId] = id;
  if (currentSourceEnd != -1) daeMoveTo(e, static_cast<unsigned long>(currentSourceEnd));
  return true;
}

bool DaeListener::vertices(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  if (!daeHasAttributes(el)) return false;
  const KivString id = daeAttribute(el, "id");
  const KivString& text = e.reader->text();
  GVector<InputElem>& inputs = vertexInputs[id];
  int at = text.index("<input", static_cast<int>(el.start));
  while (at >= 0 && static_cast<unsigned long>(at) < el.end && static_cast<unsigned long>(at) > el.tagEnd) {
    const int gt = text.index('>', at);
    if (gt < 0) break;
    InputElem in;
    in.semantic = inputAttribute(text, at, gt, "semantic");
    in.source = inputAttribute(text, at, gt, "source");
    inputs.append(in);
    at = text.index("<input", gt);
  }
  daeMoveTo(e, el.end);
  return true;
}

namespace {

enum Target { T_NONE = 0, T_POSITION = 1, T_NORMAL = 2, T_TEXCOORD = 3 };

// Numbers of a list text take at most one per two of its bytes: what a
// page's import asks of its memory budget before it reads them.
size_t mostNumbers(long bytes) { return bytes > 0 ? static_cast<size_t>(bytes) / 2 + 1 : 0; }

// The numbers of an array into out, each converted once; false when the
// page's memory budget refused them (its message printed).
bool fillNumbers(const KivString& text, const DaeListener::ArrayText& place, NumVector<float>& out) {
  if (place.end <= place.start || place.end > text.length()) return true;
  if (!pageMayAllocate(mostNumbers(place.end - place.start) * sizeof(float))) return false;
  const char* s = text.c_str();
  forEachToken(s + place.start, s + place.end,
               [&](const char* w, const char* t) { out.append(static_cast<float>(tokenDouble(w, t))); });
  return true;
}

}  // namespace

bool DaeListener::primitive(XmlNodeEvent const& e, DAE_PRIMITIVE kind) {
  const XmlElement& el = e.element;
  if (!daeHasAttributes(el)) return false;
  const char* unhandled = kind == DAE_POLYGONS     ? " Info> Unhandled primitive: polygons. Skipped\n"
                          : kind == DAE_POLYLIST   ? " Info> Unhandled primitive: polylist. Skipped.\n"
                          : kind == DAE_LINESTRIPS ? " Info> Unhandled primitive: linestrips. Skipped\n"
                          : kind == DAE_TRIFANS    ? " Info> Unhandled primitive: trifans. Skipped\n"
                          : kind == DAE_TRISTRIPS  ? " Info> Unhandled primitive: tristrips. Skipped\n"
                                                   : nullptr;
  if (unhandled) {
    daeInfo("%s", unhandled);
    skippedPrimitives |= 1u << kind;
    daeMoveTo(e, el.end);
    return true;
  }
  DaeMesh& mesh = meshes[currentGeometryId];
  if (mesh.id.isNull()) mesh.id = currentGeometryId;
  if (kind == DAE_TRIANGLES) {
    DaeTriangles set;
    set.material = daeAttribute(el, "material");
    mesh.triangleSets.append(set);
    mesh.triangleSetIndex[set.material] = mesh.triangleSets.size() - 1;
  }
  const KivString& text = e.reader->text();
  // Inputs: per offset the source ids read there; per source id the list
  // that receives its indices (the last input naming it decides). A second
  // input of a semantic already seen (a second set of texture
  // coordinates) keeps only its place: one index list serves one set.
  KivString positionSource = "", normalSource = "", texcoordSource = "";
  std::vector<std::pair<int, KivString>> offsetSources;
  KivMap<KivString, int> indexTargets;
  int highest = 0;
  const auto place = [&](const KivString& semantic, const KivString& src, int offset) {
    if (offset > highest) highest = offset;
    const KivString s = semantic.asUpper();
    if ((s == "VERTEX" || s == "POSITION") && positionSource.isEmpty()) {
      positionSource = src;
      indexTargets[src] = T_POSITION;
    } else if (s == "NORMAL" && normalSource.isEmpty()) {
      normalSource = src;
      if (kind == DAE_TRIANGLES) indexTargets[src] = T_NORMAL;
    } else if (s == "TEXCOORD" && texcoordSource.isEmpty()) {
      texcoordSource = src;
      if (kind == DAE_TRIANGLES) indexTargets[src] = T_TEXCOORD;
    } else {
      return;  // only the place in the stride
    }
    offsetSources.emplace_back(offset, src);
  };
  const long inputsEnd = static_cast<long>(el.end) + 1;
  for (int at = tagIn(text, "<input", static_cast<long>(el.start) + 1, inputsEnd); at >= 0;) {
    int tagEnd = text.index("/>", at);
    if (tagEnd < 0) break;
    const int gt = text.index('>', at);
    const int limit = gt >= 0 && gt < tagEnd ? gt : tagEnd;
    const KivString semantic = inputAttribute(text, at, limit, "semantic");
    const KivString src = inputAttribute(text, at, limit, "source");
    const int offset = inputAttribute(text, at, limit, "offset").toInt();
    auto vertices = vertexInputs.find(src);
    if (vertices != vertexInputs.end()) {
      for (const InputElem& in : *vertices) place(in.semantic, in.source, offset);
    } else {
      place(semantic, src, offset);
    }
    at = tagIn(text, "<input", limit, inputsEnd);
  }
  // Numbers into the mesh: the first primitive naming a source of a kind
  // fills that kind.
  const auto fill = [&](const KivString& src, NumVector<float>& out) {
    if (src.isEmpty() || !out.isEmpty()) return;
    auto array = sourceArrays.find(src);
    if (array == sourceArrays.end()) return;
    auto numbers = arrays.find(*array);
    if (numbers != arrays.end() && !fillNumbers(text, *numbers, out)) stopped = true;
  };
  fill(positionSource, mesh.positions);
  fill(normalSource, mesh.normals);
  fill(texcoordSource, mesh.texcoords);
  if (stopped || !inTime()) return false;
  // Per offset the targets of its sources, in the order they were read.
  const long long stride = static_cast<long long>(highest) + 1;
  std::vector<std::pair<int, int>> offsetTargets;  // offset, target
  for (const auto& os : offsetSources) {
    auto t = indexTargets.find(os.second);
    if (t != indexTargets.end() && os.first >= 0) offsetTargets.emplace_back(os.first, *t);
  }
  int pStart = 0, pEnd = 0;
  if (!offsetTargets.empty() && findP(text, static_cast<int>(el.start), static_cast<long>(el.end), &pStart, &pEnd)) {
    // The lists receive the indices directly, reserved for the count the
    // element states when its text can hold that many.
    NumVector<int>* lists[4] = {nullptr, nullptr, nullptr, nullptr};
    if (kind == DAE_TRIANGLES) {
      DaeTriangles& set = mesh.triangleSets.refLast();
      lists[T_POSITION] = &set.positionIndices;
      lists[T_NORMAL] = &set.normalIndices;
      lists[T_TEXCOORD] = &set.texcoordIndices;
    } else {
      lists[T_POSITION] = &mesh.lineIndices;
    }
    const long long corners = (kind == DAE_TRIANGLES ? 3LL : 2LL) * daeAttribute(el, "count").toInt();
    const long long fits = (static_cast<long long>(pEnd - pStart) + 1) / 2 / stride + 1;
    if (corners > 0 && corners <= fits && corners < INT_MAX / 2)
      for (const auto& ot : offsetTargets) {
        NumVector<int>& list = *lists[ot.second];
        list.reserve(list.size() + static_cast<int>(corners));
      }
    // Every list of the primitive may take each of its numbers.
    if (!pageMayAllocate(mostNumbers(pEnd - pStart) * sizeof(int) * offsetTargets.size())) {
      stopped = true;
      return false;
    }
    const char* s = text.c_str();
    long long k = 0;
    forEachToken(s + pStart, s + pEnd, [&](const char* w, const char* t) {
      const int offset = static_cast<int>(k++ % stride);
      bool read = false;
      int value = 0;
      for (const auto& ot : offsetTargets) {
        if (ot.first != offset) continue;
        if (!read) value = tokenInt(w, t), read = true;
        lists[ot.second]->append(value);
      }
    });
  }
  daeMoveTo(e, el.end);
  return true;
}
