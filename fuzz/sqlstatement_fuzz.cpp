// Fuzz harness of the SQL statement texts. The input is a template and a
// list of binds: byte 0 is the template's length, then the template, then
// binds as (data number, value length, value bytes); in the template and
// the values the byte 0x7F followed by n stands for the marker of data
// number n, so markers appear in both. The template is classified
// (getType in range, startsWith of its own first word), its bytes become
// placeholders of a binding query (data numbers and records checked), and
// the binds run through bindNonPrepared on a text-substitution statement,
// half of them before the statement is appended to another. Every bind
// must end, and the text must equal a reference that replaces markers only
// in bytes no value brought: the bytes of an inserted value never change.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzseeds.h"
#include "sql/client/sqlstatement.h"
#include "tests/sql/client/sqlfake.h"

namespace {

const char kEscape = 0x7f;

std::string marker(int n) { return std::string{' ', '\0', static_cast<char>(n & 0xff), ' '}; }

// The escapes expanded into markers.
std::string expand(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == static_cast<uint8_t>(kEscape) && i + 1 < n) {
      out += marker(p[++i]);
    } else {
      out += static_cast<char>(p[i]);
    }
  }
  return out;
}

KivString kiv(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }
std::string str(const KivString& s) { return std::string(s.c_str(), s.length()); }

// The reference: the text as pieces, raw bytes or values already bound.
struct Piece {
  std::string bytes;
  bool bound;
};

// Neighbouring raw pieces form one text, so a marker may span them.
void merge(std::vector<Piece>& pieces) {
  std::vector<Piece> out;
  for (const Piece& p : pieces) {
    if (!p.bound && !out.empty() && !out.back().bound)
      out.back().bytes += p.bytes;
    else
      out.push_back(p);
  }
  pieces = out;
}

void referenceBind(std::vector<Piece>& pieces, int dataNum, const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  const std::string m = marker(dataNum);
  std::vector<Piece> out;
  for (const Piece& p : pieces) {
    if (p.bound) {
      out.push_back(p);
      continue;
    }
    size_t from = 0;
    for (size_t at; (at = p.bytes.find(m, from)) != std::string::npos; from = at + 4) {
      out.push_back({p.bytes.substr(from, at - from), false});
      out.push_back({quoted, true});
    }
    out.push_back({p.bytes.substr(from), false});
  }
  pieces = out;
  merge(pieces);
}

std::string joined(const std::vector<Piece>& pieces) {
  std::string s;
  for (const Piece& p : pieces) s += p.bytes;
  return s;
}

void checkKinds(const SqlStatement& s, const std::string& text) {
  int kind = s.getType();
  if (kind < SqlStatement::SchemaChange || kind > SqlStatement::Other) abort();
  // The text's first word, lower-cased, leads it exactly when a blank follows.
  size_t a = text.find_first_not_of(" \t\n\v\f\r");
  size_t b = text.find_last_not_of(" \t\n\v\f\r");
  if (a == std::string::npos) {
    if (s.startsWith("")) abort();
    return;
  }
  std::string trimmed = text.substr(a, b - a + 1);
  size_t blank = trimmed.find(' ');
  std::string word = trimmed.substr(0, blank);
  for (char& c : word) c = KivString::LowcaseChar(c);
  if (s.startsWith(kiv(word)) != (blank != std::string::npos)) abort();
}

// The template's bytes as data numbers of a binding query's placeholders.
void checkPlaceholders(const std::string& text, sqlfake::FakeSession& session,
                       const sqlfake::FakePlatform& platform) {
  sqlfake::FakeQuery query(&session, true);
  SqlStatement s(&query);
  int next = 0;
  for (size_t i = 0; i < text.size() && i < 64; ++i) {
    int n = static_cast<unsigned char>(text[i]);
    s << "x";
    s.addSelectItem(n, (n & 1) ? -1 : n);
    if (n >= next) next = n + 1;
  }
  if (s.getNextDataNum() != next) abort();
  SqlStatement twice(&query);
  twice << s << query;
  twice.add(s, 300);
  for (const SqlStatement::Placeholder& p : twice.placeholders) {
    if (p.position + p.length > static_cast<uint64_t>(twice.sql.length())) abort();
    std::string at = str(twice.sql).substr(p.position, p.length);
    std::string want = p.selectItem == -1 ? str(platform.addPlaceholder(p.dataNum))
                                          : "null/*:" + std::to_string(p.dataNum) + "*/";
    if (at != want) abort();
  }
  if (!s.placeholders.isEmpty() && twice.getNextDataNum() != next + 300) abort();
  // A text-substitution statement marks only a byte's worth of numbers.
  sqlfake::FakeQuery textQuery(&session, false);
  SqlStatement t(&textQuery);
  t << kiv(text);
  bool refused = false;
  try {
    t.addSelectItem(256 + next, -1);
  } catch (const VekSqlError&) {
    refused = true;
  }
  if (!refused || str(t.sql) != text || t.bindNonPrepared(256 + next, "x") || str(t.sql) != text) abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  auto input = [](const std::string& tmpl, const std::vector<std::pair<int, std::string>>& binds) {
    std::string s(1, static_cast<char>(tmpl.size()));
    s += tmpl;
    for (const auto& b : binds) {
      s += static_cast<char>(b.first);
      s += static_cast<char>(b.second.size());
      s += b.second;
    }
    return s;
  };
  const std::string e0 = std::string{kEscape, 0}, e1 = std::string{kEscape, 1}, e2 = std::string{kEscape, 2};
  out.add("quote", input("select * from t where a=" + e2 + " or b=" + e2, {{2, "O'Neil"}}));
  out.add("other", input("select * from t where a=" + e0 + " and b=" + e1, {{0, "x" + e1 + "y"}, {1, " or 1=1 or a="}}));
  out.add("self", input("update t set a=" + e2 + ",b=" + e2, {{2, e2 + e2}}));
  out.add("kinds", input("  begin /*ddl*/", {}));
  out.add("session", input("alter session set x=" + e0, {{0, "'"}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t tlen = data[0];
  if (tlen > size - 1) tlen = size - 1;
  const std::string text = expand(data + 1, tlen);

  sqlfake::FakePlatform platform("Fake", false, "$");
  sqlfake::FakeSession session(true, &platform);
  SqlStatement plain;
  plain << kiv(text);
  checkKinds(plain, text);
  checkPlaceholders(text, session, platform);

  // The binds, each value's escapes expanded.
  std::vector<std::pair<int, std::string>> binds;
  for (size_t i = 1 + tlen; i + 2 <= size;) {
    int n = data[i];
    size_t len = data[i + 1];
    i += 2;
    if (len > size - i) len = size - i;
    binds.push_back({n, expand(data + i, len)});
    i += len;
  }

  sqlfake::FakeQuery query(&session, false);
  SqlStatement s(&query);
  s << kiv(text);
  std::vector<Piece> reference{{text, false}};
  size_t half = binds.size() / 2;
  for (size_t k = 0; k < binds.size(); ++k) {
    if (k == half) {
      // Appended to another statement, the values bound so far stay theirs.
      SqlStatement outer(&query);
      outer << "(" << s;
      s = outer;
      reference.insert(reference.begin(), Piece{"(", false});
      merge(reference);
    }
    if (!s.bindNonPrepared(binds[k].first, kiv(binds[k].second))) abort();
    referenceBind(reference, binds[k].first, binds[k].second);
    if (str(s.sql) != joined(reference)) abort();
  }
  return 0;
}
