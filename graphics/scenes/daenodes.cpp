// The COLLADA node and scene handlers: visual scenes with their node trees,
// node libraries and the scene element, each node read with its subtree by
// one recursive descent over child lists (nested no deeper than the walk's
// depth limit), and the material bindings of geometry instances.
#include "engine/shell/interp/messages.h"
#include "graphics/scenes/daemodel.h"

namespace daenodes {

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
  const int bind = text.index("<bind_material", static_cast<int>(instance.start));
  if (bind < 0 || bind >= end) return b;
  long q = bind;
  while (q < end - 10) {
    const int at = text.index(" symbol", static_cast<int>(q));
    if (at < 0 || at > end) break;
    const KivString symbol = daeScanAttribute(text, at, "symbol", " >");
    long targetEnd = -1;
    const KivString target = daeScanAttribute(text, q, "target", " />", &targetEnd);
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
// themselves; the ">" of an empty node; its tag end without a match.
long nodeEnd(const KivString& text, long start) {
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

// The direct children of the element whose tag ends at tagEnd, up to end,
// with their attributes; nodes measured by nodeEnd.
GVector<XmlElement> children(const KivString& text, long tagEnd, long end) {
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
    const long e = c.name == "node" ? nodeEnd(text, at) : static_cast<long>(XmlReader::getElementEnd(text, c.name, c.start));
    c.end = static_cast<unsigned long>(e);
    if (c.tagEnd < c.end) c.flags |= XmlElement::HasContent;
    list.append(c);
    at = text.index('<', static_cast<int>(e > at ? e : gt) + 1);
  }
  return list;
}

}  // namespace daenodes

bool DaeListener::nodeParseAll(const KivString& text, long start, long* end, DaeNode& node, int depth) {
  // Empty nodes close themselves: the end is measured without counting
  // them, so that a tree with leaf nodes written as "<node/>" keeps its
  // shape.
  const long nodeEnd = daenodes::nodeEnd(text, start);
  if (end) *end = nodeEnd;
  const int t = text.index('>', static_cast<int>(start));
  if (t > start + 5) {
    const int id = text.index(" id", static_cast<int>(start));
    if (id >= 0 && id < t) node.id = daeScanAttribute(text, id, "id", " />");
    const int name = text.index(" name", static_cast<int>(start));
    if (name >= 0 && name < t) node.name = daeScanAttribute(text, name, "name", " />");
  }
  const GVector<XmlElement> children = daenodes::children(text, t < 0 ? start : t, nodeEnd);
  for (const XmlElement& c : children) {
    DaeNode::TRANSTYPE type = DaeNode::TRANS_MATRIX;
    if (c.name == "matrix" || c.name == "rotate" || c.name == "scale" || c.name == "translate") {
      type = c.name == "matrix"   ? DaeNode::TRANS_MATRIX
             : c.name == "rotate" ? DaeNode::TRANS_ROTATE
             : c.name == "scale"  ? DaeNode::TRANS_SCALE
                                  : DaeNode::TRANS_TRANSLATE;
      DaeNode::TRANSFORMATION tr;
      tr.value = XmlReader::getNodeContent(text, c.name, c.start);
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
  return true;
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
      nodeParseAll(text, at, &nodeEnd, node);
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
    nodeParseAll(text, at, &nodeEnd, node);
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
