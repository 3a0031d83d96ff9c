// Project comment notes: one note (date and text), the notes of one user,
// and the comment block of a project with its packed binary form.
#ifndef VKB_CHEM_COMMANDS_PROJECTNOTES_H
#define VKB_CHEM_COMMANDS_PROJECTNOTES_H

#include <vector>

#include "base/values/kivstring.h"

class OBinStream;
class IBinStream;

struct S_BIN_NOTE {
  KivString heading;  // the date of the note (ctime form, with its line feed)
  KivString text;
};

struct S_BIN_USER_COMM {
  KivString user;
  std::vector<S_BIN_NOTE> notes;  // oldest first
  // Appends a note headed by the current date.
  void addNote(const KivString& text);
  // "Comments from <user>\n", then per note its heading, "\n", text, "\n";
  // made with the listing in engine/projectfile/comments.cpp.
  KivString toString() const;
};

// The comment block of a project; null means no comments.
class VekBinComment {
public:
  bool isNull = true;
  std::vector<S_BIN_USER_COMM> users;  // in the order first added

  bool writeBinary(OBinStream* os) const;
  // False for a damaged block (a count past the bytes, a text that cannot
  // be read); the block is then left null.
  bool readBinary(IBinStream* is);
};

#endif
