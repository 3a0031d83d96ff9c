// zlib wrappers (gzip writer, compress/uncompress, the H4 length-prefixed
// form) and the automatic unzip of .gz/.zip files into private temporary
// files in the shell's temporary directory.
#include "engine/util/zwrap.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/io/kivfileformat.h"
#include "base/io/kivzipfindex.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/compressed.h"

namespace {

// Deflate never expands data by more than this factor in reverse: a zlib
// stream of k bytes cannot hold more than about 1032 * k bytes.
const long long kMaxInflateRatio = 1032;

// A string of exactly n writable bytes (and room for the NUL).
KivString sized(long long n) {
  KivString s("");
  s.qAllocate(static_cast<int>(n), false);
  return s;
}

const char* unzipDirSetting(const char* name) {
  int type = 0;
  S_VAST* v = sh ? static_cast<S_VAST*>(fnimnaValue(name, &type)) : nullptr;
  return (v && type == WD_STRING && v->vu) ? v->vu : "";
}

bool roundTrip(const KivString& input) {
  KivString packed = zlibCompress(input.length(), input.c_str(), 0);
  if (packed.isNull()) return false;
  KivString back = zlibUncompress(packed.length(), packed.c_str(), input.length(), false);
  return !back.isNull() && back.length() == input.length() &&
         std::memcmp(back.c_str(), input.c_str(), input.length()) == 0;
}

}  // namespace

bool UGzipFile::open(const KivString& path, const KivString& mode) {
  close();
  file_ = gzopen(path.c_str(), mode.c_str());
  return file_ != nullptr;
}

bool UGzipFile::writeBytes(int n, const void* bytes) {
  if (!file_) return false;
  if (n == 0) return true;
  if (n < 0) return false;
  return gzwrite(file_, bytes, static_cast<unsigned>(n)) == n;
}

bool UGzipFile::close() {
  if (!file_) return false;
  int rc = gzclose(file_);
  file_ = nullptr;
  return rc == Z_OK;
}

KivString zlibCompress(int length, const char* bytes, int headerRoom) {
  if (length < 0 || headerRoom < 0) return KivString();
  // Room as the format promises, but never below what zlib says it needs.
  long long room = (static_cast<long long>(length) * 1001 + 999) / 1000 + 12;
  long long bound = static_cast<long long>(compressBound(static_cast<uLong>(length)));
  if (bound > room) room = bound;
  if (headerRoom + room >= INT_MAX) return KivString();
  KivString out = sized(headerRoom + room);
  char* p = out.chars();
  std::memset(p, 0, headerRoom);
  uLongf outLength = static_cast<uLongf>(room);
  if (compress(reinterpret_cast<Bytef*>(p + headerRoom), &outLength,
               reinterpret_cast<const Bytef*>(bytes), static_cast<uLong>(length)) != Z_OK)
    return KivString();
  out.setLength(headerRoom + static_cast<int>(outLength));
  out.chars()[out.length()] = 0;
  return out;
}

KivString zlibCompressH4(const KivString& bytes) {
  KivString out = zlibCompress(bytes.length(), bytes.c_str(), 4);
  if (out.isNull()) return out;
  unsigned n = static_cast<unsigned>(bytes.length());
  unsigned char* p = reinterpret_cast<unsigned char*>(out.chars());
  p[0] = static_cast<unsigned char>(n >> 24);
  p[1] = static_cast<unsigned char>(n >> 16);
  p[2] = static_cast<unsigned char>(n >> 8);
  p[3] = static_cast<unsigned char>(n);
  return out;
}

KivString zlibUncompress(int length, const char* bytes, int expected, bool partial) {
  if (length < 0 || expected < 0 || expected >= INT_MAX) return KivString();
  KivString out = sized(expected);
  uLongf outLength = static_cast<uLongf>(expected);
  // A zero-capacity destination must still be a valid pointer for zlib.
  Bytef dummy = 0;
  Bytef* dest = expected ? reinterpret_cast<Bytef*>(out.chars()) : &dummy;
  int rc = uncompress(dest, &outLength, reinterpret_cast<const Bytef*>(bytes),
                      static_cast<uLong>(length));
  if (rc != Z_OK && !(partial && rc == Z_STREAM_END)) return KivString();
  out.setLength(static_cast<int>(outLength));
  out.chars()[out.length()] = 0;
  return out;
}

KivString zlibUncompressH4(int length, const char* bytes) {
  if (length < 4 || !bytes) return KivString();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  unsigned long long n = (static_cast<unsigned long long>(p[0]) << 24) |
                         (static_cast<unsigned long long>(p[1]) << 16) |
                         (static_cast<unsigned long long>(p[2]) << 8) | p[3];
  // The stored length is untrusted: refuse what the stream cannot hold
  // before allocating for it.
  unsigned long long stream = static_cast<unsigned long long>(length - 4);
  if (n > static_cast<unsigned long long>(H4_MAX_BYTES) ||
      n > stream * kMaxInflateRatio + 64)
    return KivString();
  KivString out = zlibUncompress(length - 4, bytes + 4, static_cast<int>(n), false);
  if (out.isNull() || static_cast<unsigned long long>(out.length()) != n) return KivString();
  return out;
}

bool zlibTest() {
  // A fixed generator of our own: the engine's random sequence stays as it is.
  unsigned state = 12345;
  KivString noise(2000, '\0');
  char* p = noise.chars();
  for (int i = 0; i < 2000; ++i) {
    state = state * 1103515245u + 12345u;
    p[i] = static_cast<char>(state >> 16);
  }
  if (!roundTrip(noise)) return false;
  KivString mixed = noise;
  for (int i = 0; i < 2000; ++i) mixed += "Hello";
  return roundTrip(mixed);
}

bool unzipFileToFile(const KivString& source, const KivString& destination) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // The destination is an existing file of ours (made by mkstemp) or a new
  // private one; a symbolic link put in its place is not followed.
  int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                   0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  int ok = unzipFileToFile(in, out, source.c_str());
  ::close(in);
  if (::close(out) != 0) ok = 0;
  return ok == 1;
}

KivString VekAutoUnzip::unzipIfRequired(const KivString& name) {
  deleteTmpFile();
  source = name;
  KivFileFormat found = KivDir::guessType(name);
  if (found != FileFormatGzip && found != FileFormatZip) return name;
  kind = found;
  // Only a name that mkstemp made in the temporary directory is written.
  KivString tmp = KivDir::tempFileName("vekunz", unzipDirSetting("s_tempDir"), false);
  if (tmp.isNull()) {
    kind = 0;
    return name;
  }
  tmpFile = tmp;
  if (!unzipFileToFile(source, tmpFile)) {
    deleteTmpFile();
    return name;
  }
  if (settingOn("l_info"))
    wrou(" Info> file '%s' unzipped to a temporary file '%s'.\n", source.c_str(),
         tmpFile.c_str());
  return tmpFile;
}

KivString VekAutoUnzip::unzippedExtension() const {
  if (!kind) return KivDir::fileExtension(source);
  if (kind == FileFormatZip) {
    KivString first = KivZipFindex::getFirstFileName(source);
    if (!first.isEmpty()) return KivDir::fileExtension(first).asLower();
  }
  KivString rest;
  KivString ext = KivDir::fileExtension(source, &rest).asLower();
  if (ext == "gz" || ext == "zip" || ext == "z") return KivDir::fileExtension(rest).asLower();
  return ext;
}

void VekAutoUnzip::deleteTmpFile() {
  if (!tmpFile.isEmpty()) KivDir::deleteFile(tmpFile.c_str(), nullptr);
  tmpFile = "";
  kind = 0;
}

void WaitCursor() {}
