// The plot page around the data (being written).
#include "engine/io/plotpage.h"

// Filters text for PostScript output, with null read as empty; psString puts a backslash before
// parentheses and backslashes, so a(b becomes a\(b.
std::string psString(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; p++) {
    if (*p == '(' || *p == ')' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

std::string dscText(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Unsigned, so bytes above 127 stay where char is signed; line breaks are dropped.
    if (c >= 32 && c != 127) out += *p;
  }
  return out;
}

int plothead() { return 1; }
int plotLogo(double, double, double) { return 1; }
int pr_title(const char*, double, double, double) { return 1; }
int plotfoot() { return 1; }
void commentLine(char*, int, int, double, double) {}
