// The text checks and the plain output piece of the support namespace.
#include <cctype>

#include "engine/shell/messages.h"
#include "sql/vkcommon.h"

namespace Virova_ri {

bool printable(const KivString& s, bool allowEmpty) {
  int n = s.length();
  if (n == 0) return allowEmpty;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
  for (int i = 0; i < n; ++i)
    if (p[i] < 0x20 || p[i] == 0x7F) return false;
  return p[0] != ' ' && p[n - 1] != ' ';
}

bool isToken(const KivString& s) {
  if (!printable(s, false)) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
  for (int i = 0; i < s.length(); ++i) {
    unsigned char c = p[i];
    if (c >= 0x80) return false;
    if (!isalnum(c) && c != '#' && c != '_' && c != '$') return false;
  }
  return true;
}

void wrOut(const KivString& text) {
  if (!text.isNull()) wrou("%s", text.c_str());
}

}  // namespace Virova_ri
