// KivStringRep: fills the numbered placeholders %1 to %9 of a message
// template, one arg call per placeholder in order. A literal percent sign
// is held as %0 until the finished text is taken, so no value text can
// ever act as a placeholder.
#ifndef VKB_BASE_VALUES_KIVSTRINGREP_H
#define VKB_BASE_VALUES_KIVSTRINGREP_H

#include "kivstring.h"

class KivStringRep {
public:
  KivStringRep(const KivString& tmpl);

  // Each arg fills the current placeholder (every occurrence) and advances it.
  KivStringRep& arg(const KivString& v);
  KivStringRep& arg(const KivString& a, const KivString& b);
  KivStringRep& arg(const KivString& a, const KivString& b, const KivString& c);
  KivStringRep& arg(const KivString& a, const KivString& b, const KivString& c,
                    const KivString& d);
  KivStringRep& arg(int v, int width = 0);  // width != 0: "%<width>d", negative aligns left
  KivStringRep& arg(short v);
  KivStringRep& arg(unsigned char v);
  KivStringRep& arg(unsigned short v);
  KivStringRep& arg(unsigned int v);
  KivStringRep& arg(long v);
  KivStringRep& arg(unsigned long v);
  KivStringRep& arg(char c);
  KivStringRep& arg(double v, const char* format = nullptr);  // ftoa (v, format)
  KivStringRep& arg(double v, const KivString& format);
  KivStringRep& arg(float v);

  KivStringRep& plur(int n, const KivString& word, const KivString& pluralSuffix,
                     const KivString& separator);
  KivStringRep& byteSize(long n);  // such as "1 MB 440 KB"; negative n consumes nothing

  KivString s() const;       // the finished text (restores the escaped percent signs)
  const char* cs() const;    // s () as a C text, valid while the formatter lives
  operator KivString() const { return s(); }

private:
  mutable KivString message;  // template being filled; a literal % is held as %0
  KivString marker;           // placeholder filled by the next arg: "%1" ... "%9", then "%:"
};

#endif
