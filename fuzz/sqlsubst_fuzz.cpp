// Fuzz harness of the expansion of shell variables in SQL text (query
// dravex): the input (at most 64 KB) is the statement text. It is expanded
// twice, once with values full of quotes, comment marks and names (a
// string "'); drop table t; --", a negative integer, an array of such
// strings) and once with plain values; both must end, both must succeed or
// fail alike, and SQLite must judge both results alike as a complete
// statement or not: an inserted value that leaked out of its literal would
// open or close a literal or a comment in one of them only. ($name puts a
// string in as it is, a table name say: a text with "$" is not judged so.)
// A text without "$" and ":" comes back as it went in.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/values/kivstring.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "sql/dravex/vksql_commands.h"

namespace {

constexpr size_t kMaxText = 64 * 1024;

const char* const kSeeds[] = {
    "select :n, :s, :S, '$s' from $t where a = :n;",
    "select :n as a /* it's */, ':s' as b -- :s\n;",
    "select `a:s`, [b$t], \"c:n\" from t where x in :S and y = :r;",
    "update t set :C where id = :n;",
    "select a::b, 12:30, $ ;",
};

void setValues(bool awkward) {
  if (awkward) {
    vkbfuzz::runLine("n = -5");
    vkbfuzz::runLine("r = -2.5");
    vkbfuzz::runLine("s = \"'); drop table t; --\"");
    vkbfuzz::runLine("t = \"tbl\"");
    vkbfuzz::runLine("S = {\"a'b\", \"*/\", \"--\"}");
  } else {
    vkbfuzz::runLine("n = 5");
    vkbfuzz::runLine("r = 2.5");
    vkbfuzz::runLine("s = \"x\"");
    vkbfuzz::runLine("t = \"tbl\"");
    vkbfuzz::runLine("S = {\"a\", \"b\", \"c\"}");
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kSeeds) out.add("sql" + std::to_string(k++), text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  vkbfuzz::startQuietShell();
  // The text up to its first zero byte: a statement text is a C string.
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  setValues(true);
  const KivString awkward = statementMacroSubstitue(KivString(text.c_str()));
  setValues(false);
  const KivString plain = statementMacroSubstitue(KivString(text.c_str()));
  if (awkward.isNull() != plain.isNull()) abort();
  if (text.find_first_of("$:") == std::string::npos && (plain.isNull() || text != plain.c_str())) abort();
  if (!plain.isNull() && text.find('$') == std::string::npos &&
      (sqlite3_complete(awkward.c_str()) != 0) != (sqlite3_complete(plain.c_str()) != 0))
    abort();
  return 0;
}
