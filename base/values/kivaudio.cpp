// The audio clip value: loading a clip's bytes from a file and the binary
// form (data, three little-endian format parameters, format string, name, text).
#include "base/values/kivaudio.h"

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"

bool KivAudioFormat::writeBinary(OBinStream* os) const {
  return os->write4(param1) && os->write4(param2) && os->write4(param3) &&
         formatString.writeBinary(os);
}

bool KivAudioFormat::readBinary(IBinStream* is) {
  return is->read4(param1) && is->read4(param2) && is->read4(param3) &&
         formatString.readBinary(is);
}

void KivAudio::loadFromFile(const KivString& path) {
  UFile f;
  data_ = f.open(path, "rb") ? f.readAll() : KivString();
}

bool KivAudio::writeBinary(OBinStream* os) const {
  return data_.writeBinary(os) && format_.writeBinary(os) && name_.writeBinary(os) &&
         text_.writeBinary(os);
}

// KivString::readBinary refuses a stored length beyond the bytes that
// remain before allocating, so a forged count costs nothing.
bool KivAudio::readBinary(IBinStream* is) {
  return data_.readBinary(is) && format_.readBinary(is) && name_.readBinary(is) &&
         text_.readBinary(is);
}
