// The loop library file walk: a header whose second byte gives its length
// and whose tenth the length of a record's data, then records of a marker
// byte, a skipped byte and the data, up to a zero marker.
#include "engine/functions/objects/loopfile.h"

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"

int rdLoopFile() {
  brewind();
  const unsigned char* b = reinterpret_cast<const unsigned char*>(sh->gbfibf);
  const long long n = b && sh->gbfiln > 0 ? sh->gbfiln : 0;
  // Header: offset 1 its length, offset 9 the record data length; the
  // fields between are read by the format and not used.
  if (n < 10) return 0;
  const long long headerLength = b[1];
  const long long dataLength = b[9];
  const bool info = settingOn("l_info");
  long long at = headerLength + 2;
  int records = 0;
  while (at < n) {
    const unsigned char marker = b[at++];
    if (!marker) {
      if (info) wrou("[%d]\n", records);
      return 1;
    }
    if (info) wrou("%c", marker);
    if (n - at < 1 + dataLength) return 0;
    at += 1 + dataLength;
    records++;
  }
  return 0;
}
