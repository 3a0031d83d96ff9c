// A builder of project container bytes for the tests: records with their
// entries (name, kind, flags), a header with a chosen format version and
// writer text, the directory after the last record; the big-endian pieces
// of record bodies; and the shell's view of a read.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_VKBBUILDER_H
#define VKB_TESTS_ENGINE_PROJECTFILE_VKBBUILDER_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vkbbuilder {

// Big-endian body pieces.
struct Body {
  std::string b;
  Body& be(unsigned long long v, int n) {
    for (int i = n - 1; i >= 0; i--) b += static_cast<char>(v >> (8 * i));
    return *this;
  }
  Body& u1(int v) { return be(static_cast<unsigned char>(v), 1); }
  Body& i2(int v) { return be(static_cast<unsigned short>(v), 2); }
  Body& i4(long long v) { return be(static_cast<uint32_t>(v), 4); }
  Body& i8(long long v) { return be(static_cast<unsigned long long>(v), 8); }
  Body& f8(double v) {
    unsigned long long bits;
    std::memcpy(&bits, &v, 8);
    return be(bits, 8);
  }
  Body& f4(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return be(bits, 4);
  }
  // A text field: the count includes the NUL.
  Body& text(const std::string& s) {
    i4(static_cast<long long>(s.size() + 1));
    b += s;
    b += '\0';
    return *this;
  }
  Body& absent() { return i4(0); }
  Body& raw(const std::string& s) {
    b += s;
    return *this;
  }
};

struct Record {
  std::string name;
  int kind;
  int flags;
  std::string body;
  std::string fullName;  // written after the body when flag 0x10 is set
};

struct Project {
  int version = 16;
  std::string writer = "3.7-3a";
  std::string user = "tester";
  unsigned magic = 0x03C11BEA;
  std::vector<Record> records;

  Project& add(const std::string& name, int kind, const Body& body, int flags = 0) {
    Record r{name.substr(0, 31), kind, flags, body.b, ""};
    if (name.size() > 30) r.flags |= 0x10, r.fullName = name;
    records.push_back(r);
    return *this;
  }

  // The container bytes; entries of the records in order.
  std::string bytes() const {
    std::string out(48, '\0');
    std::vector<int> offsets;
    for (const Record& r : records) {
      offsets.push_back(static_cast<int>(out.size()));
      out += r.body;
      if (r.flags & 0x10) out += Body().text(r.fullName).b;
    }
    int dir = static_cast<int>(out.size());
    for (size_t i = 0; i < records.size(); i++) {
      const Record& r = records[i];
      std::string e(48, '\0');
      std::memcpy(&e[0], r.name.data(), r.name.size() < 31 ? r.name.size() : 31);
      Body t;
      t.i2(r.flags).i4(static_cast<long long>(r.body.size())).i2(r.kind).i4(offsets[i]);
      std::memcpy(&e[31], t.b.data(), t.b.size());
      out += e;
    }
    Body h;
    h.i4(magic).i2(version).i4(dir).i4(static_cast<long long>(records.size()));
    std::memcpy(&out[0], h.b.data(), h.b.size());
    std::memcpy(&out[14], writer.data(), writer.size() < 8 ? writer.size() : 8);
    std::memcpy(&out[23], user.data(), user.size() < 15 ? user.size() : 15);
    return out;
  }
};

// Bodies of the plain kinds.
inline Body intBody(long long v) {
  Body b;
  b.i4(v);
  if (v < -2147483647LL || v > 2147483647LL) b.i8(v);
  return b;
}
inline Body stringBody(unsigned flags, const std::string& text) { return Body().i4(flags).text(text); }
inline Body settingsBody(unsigned word, const std::string& scrambledPassword = "") {
  Body b;
  b.i4(1).text(scrambledPassword).i4(word).text("someone");
  for (int i = 0; i < 4; i++) b.text("");
  return b;
}

// A project with a record of every kind the reader knows.
inline Project fullProject() {
  Project p;
  p.add("userinfo", 48, vkbbuilder::settingsBody(0));
  p.add("n", 7, vkbbuilder::intBody(2147483648LL), 0x20);
  p.add("r", 9, Body().f8(1.5));
  p.add("s", 11, Body().i4(0x2000 | 0x2000000 | 0x8000).text("a[b]").i2(1));
  p.add("boot", 11, vkbbuilder::stringBody(0x1000 | 0x80, "n = 1"));
  p.add("ia", 13, Body().i4(0).i4(2).i4(1).i4(2));
  p.add("ra", 15, Body().i4(0).i4(1).f8(2).u1(1).u1(3), 0x20);
  p.add("sa", 17, Body().i4(0).i4(2).text("x").absent());
  p.add("lo", 19, Body().u1(1));
  p.add("m", 21, Body().i4(0).i4(1).i4(2).i4(2).f4(1).f4(2));
  p.add("sel", 50, Body().i4(0).u1(3).u1(4), 0x20);
  p.add("pa", 41, Body().i4(0).i4(1).i4(11).i4(0));
  Body view;
  view.i4(36);
  for (int k = 0; k < 36; k++) view.f8(k + 1);
  view.u1(0).u1(1).u1(1).u1(0).u1(1);
  for (int k = 0; k < 8; k++) view.absent();
  view.f8(0).i4(0);
  p.add("displayView", 43, view, 0x60);
  p.add("guiparams", 46, Body().i4(3).raw("abc"));
  p.add("labels", 47, Body().i4(1).i4(8).i4(0));
  p.add("misc", 54, Body().text("none"), 0x20);
  p.add("comment", 49, Body().raw(std::string("\x81\x83" "ann\x81\x82" "d\n\x82" "hi", 11)));
  p.add(std::string(40, 'L'), 9, Body().f8(3));
  return p;
}

}  // namespace vkbbuilder

#endif
