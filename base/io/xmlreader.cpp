// XmlReader: position queries, attribute parsing, the listener walk over
// start tags and the conversion of a whole document into nested value maps.
// Documents come from untrusted pages: every search is bounded by the text's
// length (views carry no NUL), and no nesting depth is taken on the stack.
#include "base/io/xmlreader.h"

#include <algorithm>  // for sort and the bounds of name ranges
#include <map>        // for the element ends by name
#include <memory>     // for unique_ptr of new tree nodes
#include <string>     // for the names of the index
#include <vector>     // for the open-node stack and the deletion worklist

#include "base/io/kivengine.h"  // for rdots, wrou, kivInfoMessagesOn
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"

namespace {

constexpr unsigned long kNone = XmlReader::npos;

const char kTreeProgressTitle[] = "Building XML structures";
const char kMapProgressTitle[] = "making hash from xml";
const char kInterruptedMessage[] = " Info> xml parsing interrupted";

// The scan shows progress for texts longer than this many thousand bytes.
constexpr int kProgressMinThousands = 10;
// Node conversions between two progress marks.
constexpr int kMapProgressStep = 100;
// Elements nested deeper than this convert to Null: the values built from
// them are destroyed and printed recursively, so their depth stays bounded.
constexpr int kMaxConvertDepth = 1000;

// C isspace in the "C" locale; bytes above 127 and NUL are no white space.
bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A tag name ends at LF, tab or blank.
bool endsTagName(char c) { return c == '\n' || c == '\t' || c == ' '; }

bool isQuote(char c) { return c == '"' || c == '\''; }

// A caller's position as an index: none or beyond the end is the length.
long clampPos(const KivString& text, unsigned long pos) {
  unsigned long len = static_cast<unsigned long>(text.length());
  return static_cast<long>(pos > len ? len : pos);
}

unsigned long toPos(long i) { return i < 0 ? kNone : static_cast<unsigned long>(i); }

// The first occurrence of needle that starts at from or later and before
// limit; -1 when there is none. Only the bytes that can hold it are read.
long findBefore(const KivString& text, const KivString& needle, long from, long limit) {
  long len = text.length();
  long n = needle.length();
  if (from < 0) from = 0;
  if (limit > len) limit = len;
  if (n == 0 || from >= limit) return -1;
  long stop = limit + n - 1 < len ? limit + n - 1 : len;
  const char* base = text.c_str();
  const char* hit = strnstr(base + from, static_cast<int>(stop - from), needle.c_str(),
                            static_cast<int>(n));
  return hit ? hit - base : -1;
}

long find(const KivString& text, const KivString& needle, long from) {
  return findBefore(text, needle, from, text.length());
}

// The first byte c at from or later and before limit; -1 when none.
long findByteBefore(const KivString& text, char c, long from, long limit) {
  if (limit > text.length()) limit = text.length();
  for (long i = from < 0 ? 0 : from; i < limit; ++i)
    if (text[static_cast<int>(i)] == c) return i;
  return -1;
}

long findByte(const KivString& text, char c, long from) {
  return findByteBefore(text, c, from, text.length());
}

KivString slice(const KivString& text, long from, long to) {
  return text.mid(static_cast<int>(from), static_cast<int>(to - from));
}

// The value rule of the conversion: texts that begin with a letter or a
// byte above 127 stay strings; others become Int, Real, Null or String.
KivVariant variantFromString(const KivString& text) {
  if (!text.isEmpty()) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || c > 127) return KivVariant(text);
  }
  return KivVariant::fromStringGuessSimpleType(text, KV_Null);
}

// ---- element ends for the walks ----

// A byte that ends a name as the walks take names (they drop these bytes).
bool endsWord(char c) { return c == ' ' || c == '<' || c == '/' || c == '>'; }

// The answers of XmlReader::getElementEnd for the start tags that a walk
// meets, at a cost that stays linear in the text. The first answers are
// found by scanning as getElementEnd does; once the scans have read more
// than a budget of bytes, an index of the whole text answers instead.
//
// getElementEnd counts, from a start tag at p, the occurrences of "<name"
// (opens) and "</name" (closes): it returns the first close after which
// the opens since p (from p + 2, and not within 4 bytes of a close passed
// over) are all closed, else the > of the start tag. A name without the
// bytes of endsWord occurs at a < exactly where it is a prefix of the word
// that follows (the bytes up to the next endsWord byte), so the index
// keeps the < of the text sorted by those words: the opens and closes of
// one name are a range of each list. With the opens and closes of a name
// in text order as +1 and -1, the answer for p is the first close where
// the running sum from p falls below its start.
class ElementEnds {
public:
  ElementEnds(const KivString& text, long budget)
      : text_(text), base_(text.data()), len_(text.length()), budget_(budget) {}

  // The end of the element called name whose start tag's < is at p and
  // whose first > is at gt.
  unsigned long at(const KivString& name, long p, long gt) {
    if (gt > 0 && (base_[gt - 1] == '/' || base_[gt - 1] == '?')) return toPos(gt);
    if (!indexed_ && (spent_ > budget_ || base_[p] != '<' || !isWordName(name))) {
      if (base_[p] != '<' || !isWordName(name)) return scan(name, p, gt);
      buildIndex();
    }
    if (!indexed_) return scan(name, p, gt);
    const Events& ev = eventsOf(name);
    auto first = std::lower_bound(ev.pos.begin(), ev.pos.end(), p);
    size_t s = static_cast<size_t>(first - ev.pos.begin());
    for (; s < ev.pos.size() && ev.pos[s] < p + 2; ++s)
      if (ev.close[s]) return toPos(ev.pos[s]);  // a close right at the tag, before any open counts
    int j = ev.nextLower[s];
    return j < 0 ? toPos(gt) : toPos(ev.pos[static_cast<size_t>(j) - 1]);
  }

private:
  // The opens and closes of one name in text order, each close's shadow
  // of opens taken out.
  struct Events {
    std::vector<long> pos;
    std::vector<char> close;
    std::vector<int> nextLower;  // by start index: the first later prefix sum below it, -1
  };

  bool isWordName(const KivString& name) const {
    for (int i = 0; i < name.length(); ++i)
      if (endsWord(name[i])) return false;
    return true;
  }

  unsigned long scan(const KivString& name, long p, long gt) {
    unsigned long e = XmlReader::getElementEnd(text_, name, toPos(p));
    // What the scan read: to the end tag, or to the text's end without one.
    spent_ += e == toPos(gt) ? len_ - p : static_cast<long>(e) - p;
    return e;
  }

  std::string wordAt(long from) const {
    long to = from;
    while (to < len_ && !endsWord(base_[to])) ++to;
    return std::string(base_ + from, static_cast<size_t>(to - from));
  }

  void buildIndex() {
    indexed_ = true;
    for (long t = 0; t < len_; ++t) {
      if (base_[t] != '<') continue;
      opens_.push_back({wordAt(t + 1), t});
      if (t + 1 < len_ && base_[t + 1] == '/') closes_.push_back({wordAt(t + 2), t});
    }
    std::sort(opens_.begin(), opens_.end());
    std::sort(closes_.begin(), closes_.end());
  }

  // The positions of the words that start with name, in text order.
  static std::vector<long> withPrefix(const std::vector<std::pair<std::string, long>>& words,
                                      const std::string& name) {
    auto below = [&](const std::pair<std::string, long>& w, const std::string& n) {
      return w.first.compare(0, n.size(), n) < 0;
    };
    auto above = [&](const std::string& n, const std::pair<std::string, long>& w) {
      return w.first.compare(0, n.size(), n) > 0;
    };
    auto lo = std::lower_bound(words.begin(), words.end(), name, below);
    auto hi = std::upper_bound(lo, words.end(), name, above);
    std::vector<long> out;
    for (auto it = lo; it != hi; ++it) out.push_back(it->second);
    std::sort(out.begin(), out.end());
    return out;
  }

  const Events& eventsOf(const KivString& name) {
    std::string key(name.data(), static_cast<size_t>(name.length()));
    auto found = events_.find(key);
    if (found != events_.end()) return found->second;
    std::vector<long> opens = withPrefix(opens_, key), closes = withPrefix(closes_, key);
    Events& ev = events_[key];
    size_t c = 0;
    for (size_t o = 0; o <= opens.size(); ++o) {
      long at = o < opens.size() ? opens[o] : len_ + 4;
      for (; c < closes.size() && closes[c] <= at; ++c) {
        ev.pos.push_back(closes[c]);
        ev.close.push_back(1);
      }
      // An open within 4 bytes after a close is never counted.
      bool shadowed = c > 0 && at - closes[c - 1] < 4;
      if (o < opens.size() && !shadowed) {
        ev.pos.push_back(at);
        ev.close.push_back(0);
      }
    }
    size_t m = ev.pos.size();
    std::vector<long> sum(m + 1, 0);
    for (size_t i = 0; i < m; ++i) sum[i + 1] = sum[i] + (ev.close[i] ? -1 : 1);
    ev.nextLower.assign(m + 1, -1);
    std::vector<int> stack;
    for (size_t i = m + 1; i-- > 0;) {
      while (!stack.empty() && sum[static_cast<size_t>(stack.back())] >= sum[i]) stack.pop_back();
      ev.nextLower[i] = stack.empty() ? -1 : stack.back();
      stack.push_back(static_cast<int>(i));
    }
    return ev;
  }

  const KivString& text_;
  const char* base_;
  long len_;
  long budget_;
  long spent_ = 0;
  bool indexed_ = false;
  std::vector<std::pair<std::string, long>> opens_, closes_;  // by word
  std::map<std::string, Events> events_;
};

// The children routine behind both getChildren forms.
int collectChildren(const KivString& text, unsigned long pos, unsigned long end,
                    GVector<XmlElement>* vector, KivMap<KivString, XmlElement>* map,
                    bool withAttributes) {
  long len = text.length();
  long e = clampPos(text, pos);
  long range = (end < static_cast<unsigned long>(len) ? static_cast<long>(end) : len) - e;
  ElementEnds ends(text, 2 * range + 4096);
  for (;;) {
    long lt = findByte(text, '<', e + 1);
    if (lt < 0 || static_cast<unsigned long>(lt) >= end) break;
    long nameEnd = lt + 1;
    while (nameEnd < len && !endsTagName(text[static_cast<int>(nameEnd)]) &&
           text[static_cast<int>(nameEnd)] != '>')
      ++nameEnd;
    long gt = findByte(text, '>', nameEnd);
    if (gt < 0) break;  // an unterminated start tag: no complete child follows
    XmlElement child;
    if (nameEnd < gt && withAttributes &&
        XmlReader::getAttrMap(slice(text, nameEnd, gt), &child.attributes,
                              &child.attributePairs))
      child.flags |= XmlElement::HasAttributes;
    child.name = pureXmlNodeName(slice(text, lt, nameEnd));
    child.start = toPos(lt);
    child.tagEnd = toPos(gt);
    child.end = ends.at(child.name, lt, gt);
    if (child.tagEnd < child.end) child.flags |= XmlElement::HasContent;
    // The end lies at or after the tag's >, so the walk always moves on.
    e = child.end > child.tagEnd ? static_cast<long>(child.end) : gt;
    if (child.name == "?xml") continue;
    if (vector) vector->append(child);
    if (map) (*map)[child.name] = child;
  }
  if (vector) return vector->size();
  return map ? map->count() : 0;
}

// ---- the parse tree of getStructuredXml ----

struct XmlNode {
  KivString name;
  KivMap<KivString, KivString> attributes;  // raw values
  KivString text;
  int start = -1;   // its <
  int tagEnd = -1;  // the > of its start tag
  int end = -1;     // the < of its end tag
  XmlNode* parent = nullptr;
  GVector<XmlNode*> children;  // owned, document order

  XmlNode() {}
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;
  ~XmlNode();
};

// Frees the subtree with a worklist: nesting depth never reaches the stack.
XmlNode::~XmlNode() {
  std::vector<XmlNode*> doomed(children.begin(), children.end());
  children.clear();
  while (!doomed.empty()) {
    XmlNode* n = doomed.back();
    doomed.pop_back();
    doomed.insert(doomed.end(), n->children.begin(), n->children.end());
    n->children.clear();
    delete n;
  }
}

// The first phase: one pass over the bytes that opens, finishes and pops
// nodes on <, > and the / of end tags.
class XmlTreeBuilder {
public:
  explicit XmlTreeBuilder(const KivString& text) : text_(text), len_(text.length()) {}

  void scan(XmlProgress* progress);
  const XmlNode& root() const { return root_; }
  int nodeCount() const { return nodeCount_; }

private:
  XmlNode* top() const { return stack_.empty() ? nullptr : stack_.back(); }
  void pop() {
    if (!stack_.empty()) stack_.pop_back();
  }
  char at(long i) const { return text_[static_cast<int>(i)]; }
  void onOpen();
  void onClose();
  void takePendingText();
  void markStartTagEnd(XmlNode* n);
  void readStartTags();

  const KivString& text_;
  long len_;
  XmlNode root_;
  std::vector<XmlNode*> stack_;      // open nodes, innermost last
  std::vector<XmlNode*> finished_;   // nodes whose start tag was finished
  long pos_ = 0;
  long lastGt_ = 0;       // the last > seen
  long textStart_ = 0;    // where the text pending for the top node begins
  int nodeCount_ = 0;
  bool inEndTag_ = false;
};

void XmlTreeBuilder::scan(XmlProgress* progress) {
  long lt = findByte(text_, '<', 0);
  if (lt < 0) return;
  long start = 0;
  if (text_.hasAt(static_cast<int>(lt), "<?xml")) {
    long gt = findByte(text_, '>', lt);
    start = gt < 0 ? len_ : gt + 1;
  }
  lastGt_ = start;
  textStart_ = start + 1;
  for (pos_ = start; pos_ < len_; ++pos_) {
    char c = at(pos_);
    if (c == '<') {
      onOpen();
    } else if (c == '>') {
      onClose();
    } else if (c == '/' && pos_ > 0 && at(pos_ - 1) == '<') {
      inEndTag_ = true;
      pop();
    }
    if (progress->active && progress->advance(static_cast<int>(pos_))) break;
  }
  readStartTags();
}

void XmlTreeBuilder::onOpen() {
  inEndTag_ = false;
  takePendingText();
  if (pos_ + 1 < len_ && at(pos_ + 1) == '/') {
    if (XmlNode* t = top()) t->end = static_cast<int>(pos_);
    return;
  }
  XmlNode* parent = top() ? top() : &root_;
  std::unique_ptr<XmlNode> n(new XmlNode);
  n->parent = parent;
  n->start = static_cast<int>(pos_);
  parent->children.append(n.get());
  stack_.push_back(n.release());
  ++nodeCount_;
}

// The bytes since the last > (or the last <, when that came later: a run of
// unclosed < must not hand the same bytes over again), trimmed, go to the
// text of the top node.
void XmlTreeBuilder::takePendingText() {
  long from = lastGt_ + 1 > textStart_ ? lastGt_ + 1 : textStart_;
  textStart_ = pos_ + 1;
  if (from >= pos_) return;
  XmlNode* t = top();
  if (!t) return;
  KivString chunk = slice(text_, from, pos_).trimmed();
  if (!chunk.isEmpty()) t->text += chunk;
}

void XmlTreeBuilder::onClose() {
  lastGt_ = pos_;
  XmlNode* t = top();
  if (t) {
    if (pos_ > 0 && at(pos_ - 1) == '/') {
      markStartTagEnd(t);
      pop();
    } else if (!inEndTag_) {
      markStartTagEnd(t);
    }
  }
  inEndTag_ = false;
}

// Records that the node's start tag ends here; its name and attributes are
// read once the scan is over, from the last such >. A node that already has
// children keeps its start tag, so start tags never overlap and reading
// them all stays linear in the text.
void XmlTreeBuilder::markStartTagEnd(XmlNode* n) {
  if (!n->children.isEmpty()) return;
  if (n->tagEnd < 0) finished_.push_back(n);
  n->tagEnd = static_cast<int>(pos_);
}

// The tag text runs from after the < to before the > (without a final /);
// the name is the part before the first LF, tab or blank, the rest holds
// the attributes.
void XmlTreeBuilder::readStartTags() {
  for (XmlNode* n : finished_) {
    long from = n->start + 1;
    long to = n->tagEnd;
    if (to > from && at(to - 1) == '/') --to;
    long nameEnd = from;
    while (nameEnd < to && !endsTagName(at(nameEnd))) ++nameEnd;
    n->name = slice(text_, from, nameEnd);
    if (nameEnd < to) XmlReader::getAttrMap(slice(text_, nameEnd, to), &n->attributes, nullptr);
  }
}

// The second phase: nodes into values, counting each conversion.
class XmlMapBuilder {
public:
  explicit XmlMapBuilder(XmlProgress* progress) : progress_(progress) {}
  KivVariant convert(const XmlNode& node, int depth);

private:
  KivVariant entryValue(const XmlNode& node, int entry, const KivString& key, int depth);

  XmlProgress* progress_;
  int converted_ = 0;
};

KivVariant XmlMapBuilder::convert(const XmlNode& node, int depth) {
  if (progress_->interrupted || depth > kMaxConvertDepth) return KivVariant();
  progress_->advance(++converted_);
  // Entries by name: child indices in document order, then -1 for the
  // attribute of that name.
  KivMap<KivString, GVector<int>> groups;
  for (int i = 0; i < node.children.size(); ++i) groups[node.children[i]->name].append(i);
  for (auto a = node.attributes.begin(); a != node.attributes.end(); ++a)
    groups[a.key()].append(-1);
  KivVariantMap map;
  for (auto g = groups.begin(); g != groups.end(); ++g) {
    const GVector<int>& entries = g.value();
    if (entries.size() == 1) {
      map[g.key()] = entryValue(node, entries[0], g.key(), depth);
      continue;
    }
    KivVariantVector list;
    for (int i = 0; i < entries.size(); ++i)
      list.append(entryValue(node, entries[i], g.key(), depth));
    map[g.key()] = KivVariant(list);
  }
  if (node.children.isEmpty() && !node.text.isEmpty()) {
    if (map.count() == 0) return variantFromString(node.text);
    map["$"] = KivVariant(node.text);
  }
  return map.count() == 0 ? KivVariant() : KivVariant(map);
}

KivVariant XmlMapBuilder::entryValue(const XmlNode& node, int entry, const KivString& key,
                                     int depth) {
  if (entry >= 0) return convert(*node.children[entry], depth + 1);
  auto a = node.attributes.find(key);
  return variantFromString(undressQuotes(a.value()));
}

}  // namespace

// ---- progress ----

void XmlProgress::start(const char* title, int total, int everyStep) {
  finish();
  counter = 0;
  step = everyStep > 0 ? everyStep : 1;
  active = true;
  interrupted = false;
  rdots(title, total);
}

bool XmlProgress::advance(int count) {
  if (!active || interrupted) return interrupted;
  counter = count;
  if (count % step == 0 && rdots(".", count) != 0) interrupted = true;
  return interrupted;
}

void XmlProgress::finish() {
  if (!active) return;
  active = false;
  rdots("\n", -1);
}

// ---- listeners and the reader ----

XmlListener::~XmlListener() {
  if (dumpStream.ownsFile() && dumpStream.file()) dumpStream.close();
}

XmlReader::~XmlReader() {}

unsigned long XmlReader::getElementEnd(KivString const& text, KivString const& name,
                                       unsigned long pos) {
  long p = clampPos(text, pos);
  long gt = findByte(text, '>', p);
  if (gt < 0) return toPos(static_cast<long>(text.length()) - 1);
  if (gt > 0 && (text[static_cast<int>(gt - 1)] == '/' || text[static_cast<int>(gt - 1)] == '?'))
    return toPos(gt);
  KivString open = "<" + name;
  KivString close = "</" + name;
  // Every opening met before an end tag must be closed by a later one.
  long depth = 0;
  long b = p;
  for (;;) {
    long e = find(text, close, b);
    if (e < 0) return toPos(gt);
    for (long q = findBefore(text, open, b + 2, e); q >= 0; q = findBefore(text, open, q + 1, e))
      ++depth;
    if (depth == 0) return toPos(e);
    --depth;
    b = e + 2;
  }
}

KivString XmlReader::getNodeContent(KivString const& text, KivString const& name,
                                    unsigned long pos) {
  long open = find(text, "<" + name, clampPos(text, pos));
  if (open < 0) return KivString();
  long close = find(text, "</" + name, open);
  if (close < 0) return KivString();
  long gt = findByteBefore(text, '>', open, close);
  if (gt < 0) return KivString();  // the start tag does not end before the end tag
  return slice(text, gt + 1, close);
}

bool XmlReader::getAttrMap(KivString const& attributeText, KivMap<KivString, KivString>* map,
                           GVector<KivPair<KivString, KivString>>* pairs) {
  if (!map || attributeText.isEmpty()) return false;
  const char* s = attributeText.c_str();
  long n = attributeText.length();
  if (s[n - 1] == '/') --n;
  long i = 0;
  while (i < n) {
    while (i < n && isWhite(s[i])) ++i;
    if (i >= n) break;
    long nameStart = i;
    while (i < n && s[i] != '=' && !isWhite(s[i])) ++i;
    KivString name(s + nameStart, static_cast<int>(i - nameStart));
    KivString value;
    if (i < n && s[i] == '=') {
      ++i;
      while (i < n && isWhite(s[i])) ++i;
      long valueStart = i;
      if (i < n && isQuote(s[i])) {
        char quote = s[i++];
        while (i < n && s[i] != quote) ++i;
        value = KivString(s + valueStart, static_cast<int>(i - valueStart));
        if (i < n) ++i;  // the closing quote; an unclosed one ends at the text's end
      } else {
        while (i < n && !isWhite(s[i])) ++i;
        value = KivString(s + valueStart, static_cast<int>(i - valueStart));
      }
    }
    if (name.isEmpty()) continue;
    (*map)[name] = value;
    if (pairs) pairs->append(KivPair<KivString, KivString>(name, value));
  }
  return map->count() > 0;
}

int XmlReader::getChildren(KivString const& text, unsigned long pos, unsigned long end,
                           GVector<XmlElement>* children, bool withAttributes) {
  return collectChildren(text, pos, end, children, nullptr, withAttributes);
}

int XmlReader::getChildren(KivString const& text, unsigned long pos, unsigned long end,
                           KivMap<KivString, XmlElement>* children, bool withAttributes) {
  return collectChildren(text, pos, end, nullptr, children, withAttributes);
}

bool XmlReader::containsNode(KivString const& text, KivString const& name,
                             KivString const& childName, unsigned long pos) {
  long p = clampPos(text, pos);
  long gt = findByte(text, '>', p);
  if (gt > 0 && text[static_cast<int>(gt - 1)] == '/') return false;
  long close = find(text, "</" + name, p);
  if (close < 0) return false;
  KivMap<KivString, XmlElement> children;
  getChildren(text, toPos(p), toPos(close), &children, false);
  return children.contains(childName);
}

bool XmlReader::traverse(KivString const& name, unsigned long from, unsigned long to) {
  XmlReadEvent readEvent(this);
  if (listener) listener->onReadStart(readEvent);
  const KivString& text = text_;
  long len = text.length();
  KivString open = "<" + pureXmlNodeName(name);
  bool stopped = false;
  long a = clampPos(text, from);
  ElementEnds ends(text, 2 * len + 4096);
  for (;;) {
    long p = find(text, open, a);
    if (p < 0 || static_cast<unsigned long>(p) >= to) break;
    char next = p + 1 < len ? text[static_cast<int>(p + 1)] : '\0';
    if (next == '/') {
      a = p + 2;
      continue;
    }
    if (next == '!') {
      long commentEnd = find(text, "-->", p + 3);
      if (commentEnd < 0) break;
      a = commentEnd;
      continue;
    }
    long gt = findByte(text, '>', p);
    if (gt < 0) break;  // an unterminated start tag ends the walk
    XmlNodeEvent event(this);
    XmlElement& el = event.element;
    long nameEnd = gt;
    long blank = findByteBefore(text, ' ', p, gt);
    if (blank >= 0) {
      nameEnd = blank;
      if (getAttrMap(slice(text, blank, gt), &el.attributes, &el.attributePairs))
        el.flags |= XmlElement::HasAttributes;
    }
    el.name = pureXmlNodeName(slice(text, p, nameEnd));
    el.start = toPos(p);
    el.tagEnd = toPos(gt);
    el.end = ends.at(el.name, p, gt);
    if (el.tagEnd < el.end) el.flags |= XmlElement::HasContent;
    event.resume = el.tagEnd;
    if (listener && !listener->onNodeNotify(event)) {
      stopped = true;
      break;
    }
    // The search always moves forward, whatever the listener left in resume.
    long resume = clampPos(text, event.resume);
    a = resume > p ? resume : p + 1;
  }
  if (listener) listener->onReadEnd(readEvent);
  return !stopped;
}

KivVariantMap XmlReader::getStructuredXml(KivString const& text, bool showProgress) {
  XmlProgress progress;
  int thousands = text.length() / 1000;
  if (showProgress && thousands > kProgressMinThousands)
    progress.start(kTreeProgressTitle, text.length(), thousands);
  XmlTreeBuilder tree(text);
  tree.scan(&progress);
  progress.finish();

  if (showProgress) progress.start(kMapProgressTitle, tree.nodeCount(), kMapProgressStep);
  XmlMapBuilder maps(&progress);
  KivVariant rootValue = maps.convert(tree.root(), 0);
  bool interrupted = progress.interrupted;
  progress.finish();
  if (interrupted && kivInfoMessagesOn()) wrou("%s\n", kInterruptedMessage);

  if (rootValue.type() == KV_Map) return rootValue.toMap();
  KivVariantMap result;
  result[KivString("")] = rootValue;
  return result;
}

// ---- file-level helpers ----

KivString pureXmlId(KivString const& value) {
  KivString id = undressQuotes(value);
  return id.startsWith("#") ? id.mid(1) : id;
}

KivString pureXmlNodeName(KivString const& text) {
  if (text.isNull()) return KivString();
  KivString kept("");
  for (int i = 0, n = text.length(); i < n; ++i) {
    char c = text[i];
    if (c != ' ' && c != '/' && c != '<' && c != '>') kept.append(c);
  }
  return kept.trimSpaces();
}

KivString undressQuotes(KivString const& value) {
  KivString s = value;
  if (!s.isEmpty() && isQuote(s[0])) s = s.mid(1);
  if (!s.isEmpty() && isQuote(s[s.length() - 1])) s = s.mid(0, s.length() - 1);
  return s;
}

bool isValidXmlPos(unsigned long pos, XmlElement const& element) {
  return pos != kNone && pos < element.end;
}
