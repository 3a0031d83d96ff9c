// The COLLADA node and scene handlers: visual scenes with their node trees,
// node libraries and the scene element, each node read with its subtree by
// one recursive descent over child lists (nested no deeper than the walk's
// depth limit), and the material bindings of geometry instances. Every
// search stays within the element it reads and node ends are found in one
// pass over the document, so that reading costs time in proportion to it.
#include <cstring>  // for memmem, strlen

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"  // pageOutOfTime
#include "graphics/scenes/daemodel.h"

namespace daenodes {

// The first occurrence of p in [from, to) of text, -1 without one.
int indexIn(const KivString& text, const char* p, long from, long to) {
  const long n = text.length();
  if (from < 0) from = 0;
  if (to > n) to = n;
  if (from >= to) return -1;
  const char* s = text.c_str();
  const void* hit = memmem(s + from, static_cast<size_t>(to - from), p, std::strlen(p));
  return hit ? static_cast<int>(static_cast<const char*>(hit) - s) : -1;
}

// daeScanAttribute for an attribute that starts in [from, to) only: one
// found beyond belongs to another element.
KivString attributeIn(const KivString& text, long from, long to, const char* name, const char* stops,
                      long* valueEnd = nullptr) {
  const int at = indexIn(text, (KivString(" ") + name).c_str(), from, to);
  return at < 0 ? KivString() : daeScanAttribute(text, at, name, stops, valueEnd);
}

// Whether a symbol's target names a material whose effect has a diffuse
// texture; looks up without adding to the stores.
bool textured(const DaeListener& l, const KivString& target) {
  auto m = l.materials.find(target);
  if (m == l.materials.end()) return false;
  auto fx = l.effects.find(*m);
  return fx != l.effects.end() && !(*fx).diffuseImage.isEmpty();
}

DaeGeometryInstance binding(const DaeListener& l, const KivString& text, const XmlElement& instance) {
  DaeGeometryInstance b;
  b.geometryId = daeAttribute(instance, "url");
  const long end = static_cast<long>(instance.end);
  const int bind = indexIn(text, "<bind_material", static_cast<long>(instance.start), end);
  if (bind < 0) return b;
  long q = bind;
  while (q < end - 10) {
    const int at = indexIn(text, " symbol", q, end + 1);
    if (at < 0) break;
    const KivString symbol = daeScanAttribute(text, at, "symbol", " >");
    long targetEnd = -1;
    const KivString target = attributeIn(text, q, end + 1, "target", " />", &targetEnd);
    if (target.isNull()) break;
    const bool isTextured = textured(l, target);
    if (b.symbols.isEmpty()) b.symbols.append(symbol);
    else b.symbols.insertAt(isTextured ? 0 : b.texturedCount, symbol);
    if (isTextured) b.texturedCount++;
    b.bindings[symbol] = target;
    q = targetEnd + 10;
  }
  return b;
}

inline bool nameEnds(char c) { return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the node element at start: the "<" of its matching "</node",
// nested nodes counted except empty ones ("<node .../>"), which close
// themselves; the ">" of an empty node; its tag end without a match. This
// scan serves a start that the one pass of nodeEnds did not meet.
long scanNodeEnd(const KivString& text, long start) {
  const char* s = text.c_str();
  const int n = text.length();
  const int gt = text.index('>', static_cast<int>(start));
  if (gt < 0) return n - 1;
  if (gt > 0 && s[gt - 1] == '/') return gt;
  long depth = 1;
  for (int at = text.index("node", gt); at >= 0; at = text.index("node", at + 4)) {
    if (at + 4 >= n || !nameEnds(s[at + 4])) continue;
    if (at >= 2 && s[at - 1] == '/' && s[at - 2] == '<') {
      if (--depth == 0) return at - 2;
    } else if (at >= 1 && s[at - 1] == '<') {
      const int close = text.index('>', at);
      if (close < 0) break;
      if (s[close - 1] != '/') depth++;
      at = close - 4 > at ? close - 4 : at;
    }
  }
  return gt;
}

// The ends of every node element of text in one pass, as scanNodeEnd
// finds each: the starts of non-empty nodes wait on a stack for their
// "</node". starts receives the "<" of each start tag met, ascending.
void nodeEnds(const KivString& text, NumVector<long>& starts, NumVector<long>& ends) {
  const char* s = text.c_str();
  const long n = text.length();
  NumVector<int> open;  // indices in starts of nodes not yet closed
  for (int at = indexIn(text, "node", 0, n); at >= 0; at = indexIn(text, "node", at + 4, n)) {
    if (at + 4 >= n || !nameEnds(s[at + 4])) continue;
    if (at >= 2 && s[at - 1] == '/' && s[at - 2] == '<') {
      if (!open.isEmpty()) {
        ends.r(open[open.size() - 1]) = at - 2;
        open.removeLast();
      }
    } else if (at >= 1 && s[at - 1] == '<') {
      const int close = text.index('>', at);
      starts.append(at - 1);
      if (close < 0) {
        ends.append(n - 1);
        break;
      }
      ends.append(close);  // its tag end: an empty node's end, else until its match
      if (s[close - 1] != '/') open.append(starts.size() - 1);
      at = close - 4 > at ? close - 4 : at;
    }
  }
}

// The direct children of the element whose tag ends at tagEnd, up to end,
// with their attributes; nodes measured by the listener's nodeEnd.
GVector<XmlElement> children(DaeListener& l, const KivString& text, long tagEnd, long end) {
  GVector<XmlElement> list;
  const char* s = text.c_str();
  for (int at = text.index('<', static_cast<int>(tagEnd)); at >= 0 && at < end;) {
    if (s[at + 1] == '/' || s[at + 1] == '?' || s[at + 1] == '!') {
      const int skip = s[at + 1] == '!' ? text.index("-->", at) : text.index('>', at);
      if (skip < 0) break;
      at = text.index('<', skip);
      continue;
    }
    const int gt = text.index('>', at);
    if (gt < 0) break;
    int nameEnd = at + 1;
    while (nameEnd < gt && !nameEnds(s[nameEnd])) nameEnd++;
    XmlElement c;
    c.name = text.mid(at + 1, nameEnd - at - 1);
    c.start = static_cast<unsigned long>(at);
    c.tagEnd = static_cast<unsigned long>(gt);
    if (nameEnd < gt && XmlReader::getAttrMap(text.mid(nameEnd, gt - nameEnd), &c.attributes, nullptr))
      c.flags |= XmlElement::HasAttributes;
    // An element whose end tag is not inside the node is read as its start
    // tag: the search for its end would run through the rest of the text.
    long e = gt;
    if (c.name == "node") e = l.nodeEnd(text, at);
    else if (s[gt - 1] != '/' && indexIn(text, ("</" + c.name).c_str(), gt, end) >= 0)
      e = static_cast<long>(XmlReader::getElementEnd(text, c.name, c.start));
    c.end = static_cast<unsigned long>(e);
    if (c.tagEnd < c.end) c.flags |= XmlElement::HasContent;
    list.append(c);
    at = text.index('<', static_cast<int>(e > at ? e : gt) + 1);
  }
  return list;
}

}  // namespace daenodes

long DaeListener::nodeEnd(const KivString& text, long start) {
  if (!nodeEndsRead_) {
    daenodes::nodeEnds(text, nodeStarts_, nodeEnds_);
    nodeEndsRead_ = true;
  }
  int lo = 0, hi = nodeStarts_.size();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (nodeStarts_[mid] < start) lo = mid + 1;
    else hi = mid;
  }
  if (lo < nodeStarts_.size() && nodeStarts_[lo] == start) return nodeEnds_[lo];
  return daenodes::scanNodeEnd(text, start);
}

bool DaeListener::inTime() {
  if (stopped) return false;
  if (++steps_ % kStepsPerCheck == 0 && pageOutOfTime()) stopped = true;
  return !stopped;
}

bool DaeListener::nodeParseAll(const KivString& text, long start, long* end, DaeNode& node, int depth) {
  // Empty nodes close themselves: the end is measured without counting
  // them, so that a tree with leaf nodes written as "<node/>" keeps its
  // shape.
  const long nodeEnd = this->nodeEnd(text, start);
  if (end) *end = nodeEnd;
  if (!inTime()) return false;
  const int t = text.index('>', static_cast<int>(start));
  if (t > start + 5) {
    node.id = daenodes::attributeIn(text, start, t, "id", " />");
    node.name = daenodes::attributeIn(text, start, t, "name", " />");
  }
  const GVector<XmlElement> children = daenodes::children(*this, text, t < 0 ? start : t, nodeEnd);
  for (const XmlElement& c : children) {
    if (stopped) return false;
    DaeNode::TRANSTYPE type = DaeNode::TRANS_MATRIX;
    if (c.name == "matrix" || c.name == "rotate" || c.name == "scale" || c.name == "translate") {
      type = c.name == "matrix"   ? DaeNode::TRANS_MATRIX
             : c.name == "rotate" ? DaeNode::TRANS_ROTATE
             : c.name == "scale"  ? DaeNode::TRANS_SCALE
                                  : DaeNode::TRANS_TRANSLATE;
      DaeNode::TRANSFORMATION tr;
      if (c.flags & XmlElement::HasContent) tr.value = XmlReader::getNodeContent(text, c.name, c.start);
      tr.type = type;
      node.transformations.append(tr);
    } else if (c.name == "instance_geometry") {
      DaeGeometryInstance b = daenodes::binding(*this, text, c);
      geometryInstances[b.geometryId] = b;
      node.geometryIds.append(b.geometryId);
    } else if (c.name == "instance_node") {
      node.nodeUrls.append(daeAttribute(c, "url"));
    } else if (c.name == "node") {
      // Page content may nest nodes without end: the recursion stops at
      // the walk's depth limit and the deeper nodes are not read.
      if (depth + 1 >= kMaxNodeDepth) {
        if (!cycleWarned) daeWarn(" Warning> Nodes nested deeper than %d levels. Skipped.\n", kMaxNodeDepth);
        cycleWarned = true;
        continue;
      }
      DaeNode child;
      nodeParseAll(text, static_cast<long>(c.start), nullptr, child, depth + 1);
      nodes.append(child);
      const int index = nodes.size() - 1;
      node.children.append(index);
      if (!child.id.isNull()) nodeIndex[child.id] = index;
    }
  }
  return !stopped;
}

bool DaeListener::library_visual_scenes(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  const KivString& text = e.reader->text();
  const long end = static_cast<long>(el.end);
  long g = static_cast<long>(el.start);
  NumVector<int> list;
  for (;;) {
    const int v = text.index("<visual_scene", static_cast<int>(g));
    if (v < 0 || v > end) break;
    DaeVisualScene scene;
    scene.id = daeScanAttribute(text, v, "id", " />");
    int c = text.index("</visual_scene", v);
    if (c < 0) c = static_cast<int>(end);
    long n = v;
    for (;;) {
      const int at = text.index("<node", static_cast<int>(n));
      if (at < 0 || at >= c) break;
      DaeNode node;
      long nodeEnd = at;
      if (!nodeParseAll(text, at, &nodeEnd, node)) return false;
      nodes.append(node);
      const int index = nodes.size() - 1;
      if (!node.id.isNull()) nodeIndex[node.id] = index;
      scene.rootNodes.append(index);
      n = nodeEnd + 5 > at ? nodeEnd + 5 : at + 5;
    }
    visualScenes.append(scene);
    list.append(visualScenes.size() - 1);
    if (!scene.id.isNull()) visualSceneIndex[scene.id] = visualScenes.size() - 1;
    g = static_cast<long>(c) + 10;
  }
  visualSceneLibraries.append(list);
  return true;
}

bool DaeListener::library_nodes(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  const KivString& text = e.reader->text();
  const long end = static_cast<long>(el.end);
  long n = static_cast<long>(el.start);
  NumVector<int> list;
  for (;;) {
    const int at = text.index("<node", static_cast<int>(n));
    if (at < 0 || at > end) break;
    DaeNode node;
    long nodeEnd = at;
    if (!nodeParseAll(text, at, &nodeEnd, node)) return false;
    nodes.append(node);
    const int index = nodes.size() - 1;
    list.append(index);
    if (!node.id.isNull()) nodeIndex[node.id] = index;
    n = nodeEnd > at ? nodeEnd : at + 5;
  }
  nodeLibraries.append(list);
  return true;
}

bool DaeListener::scene(XmlNodeEvent const& e) {
  const XmlElement& el = e.element;
  const KivString& text = e.reader->text();
  const int at = text.index("<instance_visual_scene", static_cast<int>(el.start));
  if (at < 0 || static_cast<unsigned long>(at) >= el.end) return true;
  const KivString url = daeScanAttribute(text, at, "url", " />");
  if (visualScenes.isEmpty()) return true;
  auto found = visualSceneIndex.find(url);
  const int index = found == visualSceneIndex.end() ? 0 : *found;
  currentScene = visualScenes[index];
  return true;
}
