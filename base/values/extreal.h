// Extended reals: a double with an E_DBSPEC qualifier (plain, not determined,
// below or above a bound, minus or plus infinity), with their parsing, text,
// comparison and printf-format rewriting; RRange, a closed interval of reals
// with a text form; and the codes of vector norms by name.
#ifndef VKB_BASE_VALUES_EXTREAL_H
#define VKB_BASE_VALUES_EXTREAL_H

class KivString;

// Qualifier of an extended real. Stored as a byte in variants and as an int
// where stored whole; readers may meet any value, so every int is valid.
enum E_DBSPEC : int {
  DBSPEC_PLAIN = 0,  // the number itself
  DBSPEC_ND = 1,     // not determined; value 0 after parsing
  DBSPEC_BELOW = 2,  // "<" and the bound
  DBSPEC_ABOVE = 3,  // ">" and the bound
  DBSPEC_MINF = 4,   // "-INF"; value -1 after parsing
  DBSPEC_PINF = 5    // "+INF"; value 1 after parsing
};

// Parses an extended real from the first length bytes of text (-1: up to
// the NUL). qualifier and ok may be null. ok is false for an empty text or
// an ND not written as "ND"; with whole, also when bytes are left over.
double atodspec(int length, const char* text, E_DBSPEC* qualifier, bool* ok, bool whole);
// The same on a C string, without the ok flag; null text gives ND.
double atodspec(const char* text, E_DBSPEC* qualifier, bool whole);

// Text of an extended real: ftoa (value, format) for plain, "<" or ">"
// before it for bounds, "ND", "-INF", "+INF"; null for an unknown qualifier.
KivString dspectoa(double value, E_DBSPEC qualifier, const char* format);

// The printf format with every real conversion rewritten for the qualifier:
// "ND", "-INF" or "+INF" in its place (*textOnly = true), or a "<" / ">"
// (html: "&lt;" / "&gt;") before it. textOnly may be null.
KivString dspecProcessFormat(E_DBSPEC qualifier, const char* format, bool* textOnly, bool html);

extern "C" {
// Equal qualifiers and, for plain and bounds, values within 2.22e-15.
bool dspecEqual(E_DBSPEC a, E_DBSPEC b, double va, double vb);
// 1 a greater, 0 equal, -1 a smaller, -2 order not determinable,
// 2 a is ND and b is not (or b is no valid qualifier).
int dspecCmp(E_DBSPEC a, E_DBSPEC b, double va, double vb);
}
// Whether a result of dspecCmp puts its values in an order: -2 and 2 do
// not, and no comparison of order (<, <=, >, >=) holds for them. Sorting
// may still take their sign.
inline bool dspecOrdered(int d) { return d >= -1 && d <= 1; }

// Closed interval [min, max]; valid when max >= min.
struct RRange {
  // The empty range: the largest double as min, the smallest positive
  // normal double as max.
  static const double emptyMin;
  static const double emptyMax;

  double min;
  double max;

  RRange() : min(emptyMin), max(emptyMax) {}
  RRange(double lo, double hi) : min(lo), max(hi) {}

  bool isValid() const { return max >= min; }
  // "min<separator>max" with both numbers whole and min <= max; anything
  // else makes this the empty range. Returns isValid().
  bool fromString(const char* text, char separator);
  // ftoa of min, the separator, ftoa of max; null for an invalid range.
  KivString toString(char separator) const;
  // Outlier-trimmed bounds of the values (trimSmart with 0.1 and 0.1);
  // the empty range for n = 0.
  static RRange rangeWithoutOutliers(int n, const double* values);
};

// Norm code by lower-cased name: "range" 1, "rmsd" 2, "l1"/"cityblock"/
// "manhattan" 3, "l2"/"euclidean" 4, "linf"/"linfinity" 5, other 0.
int normTypeByName(const char* name);

#endif
