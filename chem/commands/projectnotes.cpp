// Project comment notes: appending a dated note to a user's record, and the
// comment block in its packed binary form (users, their notes, all counted).
#include "chem/commands/projectnotes.h"

#include <cstdint>

#include "base/io/ubinstream.h"
#include "engine/projectfile/comments.h"  // currentDate

void S_BIN_USER_COMM::addNote(const KivString& text) { notes.push_back(S_BIN_NOTE{currentDate(), text}); }

bool VekBinComment::writeBinary(OBinStream* os) const {
  if (isNull) return os->writePackedNull();
  bool ok = os->writePackedLength(static_cast<int>(users.size()));
  for (const S_BIN_USER_COMM& u : users) {
    // A user record without notes has never had its notes made: the null
    // marker stands for them.
    ok = ok && u.user.writeBinary(os) &&
         (u.notes.empty() ? os->writePackedNull() : os->writePackedLength(static_cast<int>(u.notes.size())));
    for (const S_BIN_NOTE& n : u.notes) ok = ok && n.heading.writeBinary(os) && n.text.writeBinary(os);
  }
  return ok;
}

bool VekBinComment::readBinary(IBinStream* is) {
  VekBinComment b;
  int n = 0;
  bool null = false;
  if (!is->readPackedLength(n, &null)) return false;
  if (null) {
    *this = b;
    return true;
  }
  // Every user takes at least two bytes, every note two: counts past the
  // bytes left are damage, found before anything is allocated for them.
  if (n < 0 || static_cast<int64_t>(n) * 2 > is->bytesLeft()) return false;
  b.isNull = false;
  for (int i = 0; i < n; i++) {
    S_BIN_USER_COMM u;
    int m = 0;
    bool noNotes = false;
    if (!u.user.readBinary(is) || !is->readPackedLength(m, &noNotes)) return false;
    if (!noNotes && (m < 0 || static_cast<int64_t>(m) * 2 > is->bytesLeft())) return false;
    for (int k = 0; !noNotes && k < m; k++) {
      S_BIN_NOTE note;
      if (!note.heading.readBinary(is) || !note.text.readBinary(is)) return false;
      u.notes.push_back(note);
    }
    b.users.push_back(u);
  }
  *this = b;
  return true;
}
