// The text reader of numeric vectors.
#include "base/values/numvectortext.h"

#include <istream>
#include <vector>

namespace {

// The next character after blanks, or EOF.
int nextVisible(std::istream& in) {
  in >> std::ws;
  return in.peek();
}

}  // namespace

template <class T>
bool read(std::istream& in, NumVector<T>& v) {
  int close = 0;
  int c = nextVisible(in);
  if (c == '{' || c == '(') {
    close = c == '{' ? '}' : ')';
    in.get();
    c = nextVisible(in);
  }
  int count = -1;
  if (c == '[') {
    in.get();
    if (!(in >> count) || count < 0 || nextVisible(in) != ']') return false;
    in.get();
  }
  std::vector<T> values;
  for (;;) {
    c = nextVisible(in);
    if (c == std::char_traits<char>::eof()) {
      if (close) return false;  // the list was never closed
      break;
    }
    if (close && c == close) {
      in.get();
      if (nextVisible(in) != std::char_traits<char>::eof()) return false;
      break;
    }
    T x{};
    if (!(in >> x)) return false;
    values.push_back(x);
    if (nextVisible(in) == ',') in.get();
  }
  in.clear();  // end of text is where a list ends, not a failure
  int given = static_cast<int>(values.size());
  if (count > given) return false;
  int n = count >= 0 ? count : given;
  NumVector<T> out(n);
  for (int i = 0; i < n; i++) out.r(i) = values[i];
  v = out;
  return true;
}

template bool read<int>(std::istream&, NumVector<int>&);
