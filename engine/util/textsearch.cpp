// Substring and regular-expression search for the Index function, vector
// norms by name, and the query stand-in vartan.
#include "engine/util/textsearch.h"

#include <cmath>
#include <cstring>

#include "base/io/kivregex.h"
#include "base/values/extreal.h"   // for normTypeByName
#include "base/values/kivstring.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

// Finds a pattern in a text by exact bytes, ignoring case or by regular expression, and reduces a
// number array to one norm. substrIndexArray runs substrIndex from the start of each element's
// text and stops at a negative result, so -1 has to stay distinct from 0, which means no match. An
// empty text gives 0 before start is checked, and length is passed on in regexp mode alone.
int substrIndex(const char* text, const char* pattern, int mode, int* length, int start) {
  if (!text || !*text) return 0;
  KivString t(text, static_cast<int>(strlen(text)));
  if (start < 0 || start >= t.length()) return -1;
  const char* p = pattern ? pattern : "";
  int at;
  if (mode == cm_exact) {
    at = t.index(p, start, ExactBytes);
  } else if (mode == cm_simple) {
    at = t.index(p, start, CaseInsensitive);
  } else if (mode == cm_regexp) {
    KivRegex re{KivString(p)};
    int error = re.compile(0);
    if (error) {
      wrer("error in regular expression: '%s'", RegMessages[error]);
      return -1;
    }
    at = t.index(re, length, start);
  } else {
    return -1;
  }
  return at + 1;
}

int substrIndexArray(const char* text, const char* pattern, const S_VASTAY* texts,
                     const S_VASTAY* patterns, int mode, S_VAIIAY* result, S_VAIIAY* lengths) {
  if (texts && patterns && texts->size != patterns->size)
    return wrer("input and search pattern array size mismatch: %d vs %d", texts->size, patterns->size);
  // The size of result sets the number of searches; elements past the end of texts or patterns
  // fall back to the single text or pattern. A null result means no search and a return of 1.
  for (int i = 0; result && i < result->size; i++) {
    const char* t = texts && i < texts->size ? texts->pt[i] : text;
    const char* p = patterns && i < patterns->size ? patterns->pt[i] : pattern;
    int len = 0;
    result->pt[i] = substrIndex(t, p, mode, &len, 0);
    if (lengths && i < lengths->size) lengths->pt[i] = len;
    // The failing element already holds -1 here; later elements keep their old values.
    if (result->pt[i] < 0) return 0;
  }
  return 1;
}

double vecNorm(int n, const double* x, const char* type) {
  int kind = normTypeByName(type ? type : "");
  if (!kind) {
    wrer("wrong norm type");
    return 0;
  }
  // Must come before x[0] is read below.
  if (n <= 0) return 0;
  double sum = 0, squares = 0, low = x[0], high = x[0], largest = 0;
  for (int i = 0; i < n; i++) {
    sum += std::fabs(x[i]);
    squares += x[i] * x[i];
    if (x[i] < low) low = x[i];
    if (x[i] > high) high = x[i];
    if (std::fabs(x[i]) > largest) largest = std::fabs(x[i]);
  }
  switch (kind) {
    case 1: return high - low;
    case 2: {
      if (n <= 1) return 0;
      double mean = 0;
      for (int i = 0; i < n; i++) mean += x[i];
      mean /= n;
      // Sample variance from the sum of squares: 1, 2, 3, 4 gives (30 - 4 * 6.25) / 3 = 1.667.
      // Rounding can push it just below zero for nearly equal values, hence the clamp before sqrt.
      double r = (squares - n * mean * mean) / (n - 1);
      return r < 0 ? 0 : std::sqrt(r);
    }
    case 3: return sum;
    case 4: return std::sqrt(squares);
    default: return largest;
  }
}

int vartan() { return wrer("[570] not a valid query"); }
