// KivError: the base library's error value, thrown by value by the string
// and file operations that report by exception (and by the SQL layer, whose
// error classes derive from it): a 16-bit code, a message and a detail text.
#ifndef VKB_BASE_IO_KIVERROR_H
#define VKB_BASE_IO_KIVERROR_H

#include "base/values/kivstring.h"  // the two texts are held by value

class KivError {
public:
  KivError(unsigned short code, const KivString& message, const KivString& details)
      : code_(code), message_(message), details_(details) {}

  unsigned short code() const { return code_; }
  const KivString& message() const { return message_; }
  const KivString& details() const { return details_; }

private:
  unsigned short code_;
  KivString message_;
  KivString details_;
};

#endif
