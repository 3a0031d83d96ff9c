// KivAudio: a sound clip kept whole in memory (the file's bytes, a format
// description, a name and a comment) with its binary form; KivAudioFormat,
// the format description.
#ifndef VKB_BASE_VALUES_KIVAUDIO_H
#define VKB_BASE_VALUES_KIVAUDIO_H

#include "base/values/kivstring.h"  // the clip's fields are held by value

class OBinStream;
class IBinStream;

class KivAudioFormat {
public:
  KivAudioFormat() : param1(-1), param2(-1), param3(1) {}

  bool writeBinary(OBinStream* os) const;
  // Stops at the first field that fails; fields read before it keep their values.
  bool readBinary(IBinStream* is);

  int param1;
  int param2;
  int param3;
  KivString formatString;
};

class KivAudio {
public:
  KivAudio() {}

  const KivString& data() const { return data_; }
  const KivAudioFormat& format() const { return format_; }
  const KivString& name() const { return name_; }
  const KivString& text() const { return text_; }

  void setData(const KivString& bytes) { data_ = bytes; }
  void setFormat(const KivAudioFormat& format) { format_ = format; }
  void setName(const KivString& name) { name_ = name; }
  void setText(const KivString& text) { text_ = text; }

  // The whole file as data; a file that does not open leaves data null.
  void loadFromFile(const KivString& path);

  bool writeBinary(OBinStream* os) const;
  // Stops at the first field that fails; fields read before it keep their values.
  bool readBinary(IBinStream* is);

private:
  KivString data_;
  KivAudioFormat format_;
  KivString name_;
  KivString text_;
};

#endif
