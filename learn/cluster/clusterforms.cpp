// Text and binary forms of cluster trees: the root frame (kind, byte count,
// version, name), the clustering body with its pre-order node tree and node
// styles, the native and Newick texts, and the reader that rebuilds a root of
// the right class. Records arrive in projects from pages, so the reader is
// bounded by the bytes it has, never recurses, and refuses a tree whose
// records and nodes disagree.
#include <cctype>  // for isalnum
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/kcluster.h"

namespace clusterforms {

// Node flags of the binary form: bits 0x1 and 0x2 of the record flags mean
// "inner" and "a style follows" there.
constexpr unsigned short kInnerMark = 0x0001;
constexpr unsigned short kStyleMark = 0x0002;
// Two flag bytes and a 4 byte index make 6; the 8 byte distance of an inner node makes 14. Styles
// are not counted. writeBinaryBody stores both sizes ahead of the tree, so a reader can step over
// bytes added to a record.
constexpr unsigned int kLeafRecordSize = 6;    // flags and index
constexpr unsigned int kInnerRecordSize = 14;  // flags, index and distance
constexpr int kSmallestNode = 6;               // bytes of the smallest leaf

bool plainLabel(const KivString& s) {
  for (int k = 0; k < s.length(); k++)
    if (!isalnum(static_cast<unsigned char>(s[k]))) return false;
  return true;
}

// Quotes inside the label are doubled, so it's becomes 'it''s' and a reader can tell them from the
// closing quote.
void writeNewickLabel(UOStream* out, const KivString& s) {
  if (plainLabel(s)) {
    out->write(s);
    return;
  }
  KivString quoted("'");
  for (int k = 0; k < s.length(); k++) {
    if (s[k] == '\'') quoted.append('\'');
    quoted.append(s[k]);
  }
  quoted.append('\'');
  out->write(quoted);
}

}  // namespace clusterforms

// ---- styles ----

unsigned int ClusterStyle::sizeBinary() const {
  // Counts the flags word and the fields behind it, but not the leading size word. A style with a
  // value and a colour gives 4 + 4 + 4 = 12. The conditions must match those in writeBinary, or
  // readBinary would end at the wrong place.
  unsigned int size = 4;
  if (value != 0) size += 4;
  if (flags & HasLabel) size += static_cast<unsigned int>(label.sizeBinary());
  if (flags & HasColor) size += 4;
  if (flags & HasNumber) size += 4;
  return size;
}

bool ClusterStyle::writeBinary(OBinStream* out) const {
  unsigned int f = value != 0 ? (flags | HasValue) : (flags & ~HasValue);
  if (!out->write4(sizeBinary()) || !out->write4(f)) return false;
  if (value != 0 && !out->write4(value)) return false;
  if ((f & HasLabel) && !label.writeBinary(out)) return false;
  if ((f & HasColor) && !color.writeBinary_old(out)) return false;
  if ((f & HasNumber) && !out->write4(number)) return false;
  return true;
}

bool ClusterStyle::readBinary(IBinStream* in) {
  unsigned int size = 0;
  if (!in->read4(size)) return false;
  // The size counts from here, after the size word. Fields come in the order writeBinary puts
  // them, and a longer record is accepted: with size 20 and 12 bytes used, the last 8 are skipped.
  int64_t start = in->position();
  if (!in->read4(flags)) return false;
  if ((flags & HasValue) && !in->read4(value)) return false;
  if ((flags & HasLabel) && !label.readBinary(in)) return false;
  if ((flags & HasColor) && !color.readBinary_old(in)) return false;
  if ((flags & HasNumber) && !in->read4(number)) return false;
  int64_t used = in->position() - start;
  if (used > static_cast<int64_t>(size)) return false;
  int64_t rest = static_cast<int64_t>(size) - used;
  if (rest > 0 && rest <= in->bytesLeft()) in->skip(rest);
  return true;
}

// ---- root frame ----

bool IndexTreeRoot::writeBinary(OBinStream* out) const {
  if (!out) return false;
  if (!out->write4(kind)) return false;
  if (kind == Unknown) return true;
  // The byte count is not known until the body is out, so eight zero bytes hold its place and
  // modify8 fills them in at the end. It covers version, name and body, but neither the kind nor
  // itself.
  long sizeAt = out->length();
  if (!out->write8(0ul)) return false;
  long start = out->length();
  if (!out->write4(version) || !name.writeBinary_old(out)) return false;
  if (!writeBinaryBody(out)) return false;
  return out->modify8(sizeAt, static_cast<unsigned long>(out->length() - start));
}

IndexTreeRoot* IndexTreeRoot::createFromBinary(IBinStream* in) {
  if (!in) return nullptr;
  unsigned int kind = 0;
  if (!in->read4(kind)) return nullptr;
  if (kind == Unknown) return new IndexTreeRoot(Unknown);
  unsigned long S = 0;
  if (!in->read8(S)) return nullptr;
  if (S == 0) return new IndexTreeRoot(Unknown);
  // A record longer than the bytes that follow is cut or lying.
  if (S > static_cast<unsigned long>(in->bytesLeft())) return nullptr;
  int64_t start = in->position();
  unsigned int version = 0;
  KivString name;
  if (!in->read4(version) || !name.readBinary_old(in)) return nullptr;
  // What remains for the body once version and name are taken off. It goes negative when the name
  // ran past the record, which is refused below before the body is read.
  int64_t budget = static_cast<int64_t>(S) - (in->position() - start);
  IndexTreeRoot* r = nullptr;
  if (kind == Cluster || kind == KCluster) {
    // Inside this class KCluster names the enumerator, so the class needs the leading ::.
    DMatrixCluster* c = kind == Cluster ? new DMatrixCluster(Cluster) : new ::KCluster();
    if (budget < 0 || !c->initFromBinary(in, version, budget) || !c->testIntegrity()) {
      delete c;
      return nullptr;
    }
    c->version = version;
    r = c;
  } else {
    r = new IndexTreeRoot(Unknown);
  }
  r->name = name;
  // A body that read beyond its own record is refused even if the stream had the bytes. One that
  // stopped early is skipped to its end, so that whatever follows is read from the right place.
  int64_t used = in->position() - start;
  if (used > static_cast<int64_t>(S)) {
    delete r;
    return nullptr;
  }
  int64_t rest = static_cast<int64_t>(S) - used;
  if (rest > 0 && rest <= in->bytesLeft()) in->skip(rest);
  return r;
}

// ---- clustering body ----

bool DMatrixCluster::writeBinaryBody(OBinStream* out) const {
  int n = root ? nofLeaves : 0;
  if (!out->write4(n) || !out->write4(static_cast<unsigned int>(mergeType)) || !out->write4(flags) ||
      !out->write4(options))
    return false;
  if (n > 0) {
    if (!out->write4(clusterforms::kLeafRecordSize) || !out->write4(clusterforms::kInnerRecordSize)) return false;
    if (!writeBinaryRoot(out)) return false;
  }
  if (!pen.writeBinary(out)) return false;
  for (int k = 0; k < 5; k++)
    if (!out->write4(displayInts[k])) return false;
  if (!out->write8(splitLevel)) return false;
  return texts.writeBinary_old(out);
}

// Flags and index go out before the children, distance and style of an inner node after them.
// Leaves 0 and 1 under node 2 give: flags 2, flags 0, flags 1, distance. readBinaryRoot depends on
// this order.
bool DMatrixCluster::writeBinaryRoot(OBinStream* out) const {
  using namespace clusterforms;
  std::vector<std::pair<ClusterTree*, int> > stack{{root, 0}};
  while (!stack.empty()) {
    // Both names refer into the stack, so state is set before push_back, which may move the
    // elements and leave them dangling.
    auto& [t, state] = stack.back();
    const ClusterRecord& r = rec(t);
    if (state == 0) {
      unsigned short f = static_cast<unsigned short>(r.flags) & static_cast<unsigned short>(~(kInnerMark | kStyleMark));
      if (!t->isLeaf()) f |= kInnerMark;
      if (r.style) f |= kStyleMark;
      if (!out->write2(f) || !out->write4(t->isLeaf() ? leafFieldOf(t) : t->index)) return false;
      if (t->isLeaf()) {
        if (r.style && !r.style->writeBinary(out)) return false;
        stack.pop_back();
        continue;
      }
      state = 1;
      stack.push_back({t->leftC(), 0});
    } else if (state == 1) {
      state = 2;
      stack.push_back({t->rightC(), 0});
    } else {
      if (!out->write8(t->distance)) return false;
      if (r.style && !r.style->writeBinary(out)) return false;
      stack.pop_back();
    }
  }
  return true;
}

int DMatrixCluster::leafFieldOf(const ClusterTree* node) const { return node->index; }

bool DMatrixCluster::readLeafField(IBinStream* in, int& index, int& size, int&) {
  size = 1;
  return in->read4(index);
}

// done holds a subtree that has no parent yet: while it is null the next record is read, otherwise
// it is attached to the inner node on top of the stack. The tree is complete when a subtree is
// done and no inner node waits, so the end follows from the structure and not from the leaf count.
bool DMatrixCluster::readBinaryRoot(IBinStream* in, unsigned int leafSize, unsigned int innerSize) {
  using namespace clusterforms;
  int n = nofLeaves;
  int leafCounter = 0;
  std::vector<char> seen(static_cast<size_t>(nofNodes()), 0);
  std::vector<ClusterTree*> stack;  // inner nodes waiting for a child
  std::vector<int> state;           // 0: left missing, 1: right missing
  ClusterTree* done = nullptr;      // a finished subtree to hand up
  // No node is reachable from both done and the stack: done is cleared once it is attached, and a
  // parent leaves the stack before it becomes done. Otherwise this would free nodes twice.
  auto fail = [&]() {
    destroyTree<ClusterTree>(done);
    for (ClusterTree* t : stack) destroyTree<ClusterTree>(t);
    return false;
  };
  auto readStyle = [&](ClusterTree* t, bool hasStyle) {
    if (!hasStyle) return true;
    rec(t).style.reset(new ClusterStyle);
    return rec(t).style->readBinary(in);
  };
  for (;;) {
    if (!done) {
      unsigned short f = 0;
      if (!in->read2(f)) return fail();
      bool inner = (f & kInnerMark) != 0;
      int index = -1, size = 1;
      if (inner) {
        if (!in->read4(index)) return fail();
      } else if (!readLeafField(in, index, size, leafCounter)) {
        return fail();
      }
      // With n = 3, leaves take 0 to 2 and inner nodes 3 and 4. A repeated index is refused
      // because two nodes would share a record, which also bounds the loop to 2n - 1 nodes. The
      // range tests must come before the lookup in seen.
      if (index < 0 || index > 2 * n - 2 || seen[static_cast<size_t>(index)] || (inner ? index < n : index >= n))
        return fail();
      seen[static_cast<size_t>(index)] = 1;
      ClusterTree* t = new ClusterTree(index, 0.0);
      ClusterRecord& r = rec(t);
      r.flags = static_cast<short>(f & ~(kInnerMark | kStyleMark));
      // An empty style serves as the mark until readStyle replaces it, for an inner node after
      // both children have been read.
      r.style.reset(f & kStyleMark ? new ClusterStyle : nullptr);
      if (inner) {
        // The record tells the finishing step whether a style follows.
        stack.push_back(t);
        state.push_back(0);
        continue;
      }
      // Handed over before the checks that follow, so fail frees this leaf too.
      done = t;
      r.size = size;
      if (leafSize < kLeafRecordSize) return fail();
      if (leafSize > kLeafRecordSize && leafSize - kLeafRecordSize <= in->bytesLeft()) in->skip(leafSize - kLeafRecordSize);
      leafCounter++;
      if (!readStyle(t, r.style != nullptr)) return fail();
    }
    if (stack.empty()) break;
    ClusterTree* p = stack.back();
    if (state.back() == 0) {
      p->left = done;
      state.back() = 1;
      done = nullptr;
      continue;
    }
    p->right = done;
    done = nullptr;
    stack.pop_back();
    state.pop_back();
    // p has left the stack, so it must be in done before the next read can fail.
    done = p;
    if (!in->read8(p->distance) || innerSize < kInnerRecordSize) return fail();
    if (innerSize > kInnerRecordSize && innerSize - kInnerRecordSize <= in->bytesLeft())
      in->skip(innerSize - kInnerRecordSize);
    ClusterRecord& lr = rec(p->leftC());
    ClusterRecord& rr = rec(p->rightC());
    lr.parent = p;
    lr.flags |= ClusterRecord::LeftChild;
    rr.parent = p;
    rr.flags &= static_cast<short>(~ClusterRecord::LeftChild);
    rec(p).size = lr.size + rr.size;
    if (!readStyle(p, rec(p).style != nullptr)) return fail();
  }
  root = done;
  rec(root).parent = nullptr;
  rec(root).flags |= ClusterRecord::LeftChild;
  return true;
}

bool DMatrixCluster::initFromBinary(IBinStream* in, unsigned int ver, int64_t size) {
  using namespace clusterforms;
  if (size < 0) return false;
  // Version 0 has no body to interpret: nothing is read here, and createFromBinary skips the
  // bytes.
  if (ver == 0) return true;
  int64_t start = in->position();
  int n = 0;
  unsigned int type = 0;
  if (!in->read4(n) || !in->read4(type) || !in->read4(flags) || !in->read4(options)) return false;
  mergeType = type >= 10 ? 0 : static_cast<int>(type);
  if (n < 0) return false;
  if (n > 0) {
    unsigned int leafSize = 0, innerSize = 0;
    if (!in->read4(leafSize) || !in->read4(innerSize)) return false;
    // A leaf in the tree takes at least six bytes, but deleted entries
    // keep their count without a record: a count beyond what is left is
    // taken only up to a size that may be allocated without harm.
    const int kMostUnrecorded = 1 << 20;
    // 600 bytes left have room for 100 leaves. A count of 1000 still passes, being under 1048576,
    // while 2000000 is refused.
    if (n > in->bytesLeft() / kSmallestNode && n > kMostUnrecorded) return false;
    // Must come first: readBinaryRoot takes its index limits from nofLeaves and stores into the
    // records.
    allocRecords(n);
    if (!readBinaryRoot(in, leafSize, innerSize)) return false;
  } else {
    nofLeaves = 0;
  }
  if (root) setOrderAndEntries();
  if (in->position() - start >= size) return initMisc(1);
  KivPen p;
  if (!p.readBinary(in)) return false;
  pen = p;
  for (int k = 0; k < 5; k++)
    if (!in->read4(displayInts[k])) return false;
  if (!in->read8(splitLevel)) return false;
  if (!texts.readBinary_old(in)) return false;
  if (texts.size() == 0) texts = KivStringVector(1);
  return true;
}

// ---- text forms ----

bool DMatrixCluster::writeBody(UOStream* out, WriteFormat format) const {
  if (!root) return true;
  if (format == FormatNative) out->write("; ");
  if (!writeTextTree(out, root, format)) return false;
  if (format == FormatNewick) out->write(";");
  return out->good();
}

bool DMatrixCluster::writeTextTree(UOStream* out, ClusterTree* node, WriteFormat format) const {
  if (!node) return true;
  // h: half the distance of the parent; for the top node its own distance.
  struct Frame {
    ClusterTree* t;
    int state;
    double h;
  };
  std::vector<Frame> stack{{node, 0, node->distance}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    ClusterTree* t = f.t;
    if (t->isLeaf()) {
      if (format == FormatNative) {
        const ClusterRecord& r = rec(t);
        for (int p = r.order; p < r.order + r.size; p++) {
          int e = p >= 0 && p < entryOrder.sizeB() ? entryOrder.BtoA[p] : -1;
          out->printf("#%d", e);
        }
      } else {
        clusterforms::writeNewickLabel(out, label(t));
        out->printf(":%.5f", f.h);
      }
      stack.pop_back();
      continue;
    }
    double half = t->distance / 2;
    if (f.state == 0) {
      out->write("(");
      f.state = 1;
      stack.push_back({t->leftC(), 0, half});
    } else if (f.state == 1) {
      out->write(", ");
      f.state = 2;
      stack.push_back({t->rightC(), 0, half});
    } else {
      if (format == FormatNative)
        out->printf("):%4.2f ", t->distance);
      else
        out->printf("):%.5f", f.h - half);
      stack.pop_back();
    }
  }
  return out->good();
}
