// Fuzz harness of the compressed-input openers. The first byte picks the
// entry, the rest is the file, held in an anonymous memory file: the
// whole-file reader (whose leading-byte recognition picks gzip, zip,
// compress, pack, LZH, bzip2 or plain bytes), the same with a pattern and
// a line range (deflate goes through a private temporary file), the
// descriptor-to-descriptor entry, the offset entry into a fixed block, and
// the length-prefixed zlib form. A shell started once gives the settings;
// the output limit is lowered to keep every input quick.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <bzlib.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/compressed.h"
#include "engine/util/zwrap.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "tests/engine/util/deflatebits.h"
#include "tests/engine/util/lzhencode.h"
#include "tests/engine/util/packencode.h"

// The engine's error lines are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

// ENTRIES is the count, used as the modulus on the first input byte: with five entries a byte of 7
// gives 7 % 5 = 2, FileToFile. The seeds store the enum value itself as that byte, so reordering
// the names changes what an already saved input exercises.
enum Entry { WholeFile, Filtered, FileToFile, AtOffset, LengthPrefixed, ENTRIES };

const long long LIMIT_MB = 1;        // memory output of the whole-file reader
const size_t FILE_TO_FILE_MAX = 4096;  // input cap where no output limit holds

FILE* devNull = nullptr;

// The flag is set before the work, which is harmless because a failure on the way aborts the
// process. The streams and the limit can only be set after createShell and vkit, since both are
// reached through the shell.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  vkbfuzz::privateHome();
  devNull = std::fopen("/dev/null", "w");
  if (!devNull || !createShell() || !vkit()) abort();
  sh->fpou = devNull;
  sh->fper = devNull;
  int type = 0;
  S_VAII* limit = static_cast<S_VAII*>(fnimnaValue("maxFileSizeMb", &type));
  // The type is checked before the value is written through the integer struct. Stopping here
  // matters, because without the setting the whole-file runs would go on without the lowered
  // limit.
  if (!limit || type != WD_INTEGER) abort();
  limit->value = LIMIT_MB;
  // Descriptor 1 itself is replaced, so direct prints to standard output vanish too, not just
  // those through sh->fpou. Descriptor 2 is left alone, which keeps crash reports visible.
  int null = open("/dev/null", O_WRONLY);  // what the decoders print
  dup2(null, 1);
  close(null);
}

// An anonymous file holding the bytes, positioned at its start.
int memoryFile(const uint8_t* data, size_t size) {
  int fd = memfd_create("vkbfuzz", MFD_CLOEXEC);
  if (fd < 0) abort();
  // An empty input skips the write and leaves an empty file. A short write aborts, as the decoders
  // would otherwise run on something other than the given input.
  if (size && write(fd, data, size) != ssize_t(size)) abort();
  // Writing left the offset at the end, where a reader would see end of file at once.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The options count only when filtered. One byte gives both ends of the line range: 1 gives 1 and
// 5, 3 gives 3 and -1, 6 gives 2 and -1. The returned block belongs to the caller and is freed
// here; free accepts null.
void wholeFile(int fd, const uint8_t* options, bool filtered) {
  int64_t length = 0;
  char* block = filtered ? readOrGunzip_frto("fuzz", fd, &length, "A", options[0] % 4,
                                             options[0] % 3 == 0 ? -1 : 5)
                         : readOrGunzip("fuzz", fd, &length, nullptr);
  free(block);
}

void fileToFile(int fd) {
  int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  unzipFileToFile(fd, out, "fuzz");
  close(out);
}

void atOffset(int fd, const uint8_t* options) {
  // The capacity runs from 1 to 1 + 255 * 256 = 65281, so it is never zero. The buffer has exactly
  // that size, which lets a memory checker notice a write one byte past it.
  int64_t capacity = 1 + options[0] * 256;
  std::vector<char> buffer(static_cast<size_t>(capacity));
  unzipFileAt(fd, options[1] % 8, capacity, buffer.data(), "fuzz");
}

// ---- seed writers ----

std::string sample(size_t n, uint32_t x) {
  // The text depends only on n and x, so the seeds are the same in each run. It mixes fresh lines
  // with copies of earlier text, which gives the compressors repeats to refer back to.
  std::string s;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    // The size test keeps the modulus below at 11 or more. A copy starts at least 41 bytes before
    // the end and takes 4 to 33 bytes, so it is never cut short.
    if ((x >> 16) % 3 == 0 && s.size() > 50)
      s.append(s, (x >> 4) % (s.size() - 40), 4 + (x >> 9) % 30);
    else
      s += "ATOM  " + std::to_string((x >> 12) % 1000) + " CA\n";
  }
  s.resize(n);
  return s;
}

std::string rawDeflate(const std::string& in, int level) {
  // The room is enough for the whole result, so a single deflate call with Z_FINISH completes the
  // stream.
  deflatebits::Bytes out(compressBound(uLong(in.size())) + 64);
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib's header and checksum; gzip and
  // zipEntry add their own framing around it.
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = unsigned(in.size());
  z.next_out = out.data();
  z.avail_out = unsigned(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return std::string(out.begin(), out.end());
}

std::string le(uint32_t v, int bytes) {
  // Lowest byte first, as gzip and zip store numbers: le(5, 2) gives the bytes 05 00.
  std::string s;
  for (int i = 0; i < bytes; i++) s += char((v >> (8 * i)) & 0xff);
  return s;
}

uint32_t crcOf(const std::string& s) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(s.data()), unsigned(s.size())));
}

std::string gzip(const std::string& data, int level, int flags = 0) {
  std::string gz("\x1f\x8b\x08", 3);
  gz += char(flags);
  gz += std::string(6, '\0');
  // The optional fields must follow in this order. The lengths 9 and 10 include the closing NUL
  // that ends the name and the comment. The header checksum comes last because it covers every
  // header byte before it. Flags of 0x1e switch on all four.
  if (flags & 0x04) gz += le(5, 2) + "extra";
  if (flags & 0x08) gz += std::string("name.pdb", 9);
  if (flags & 0x10) gz += std::string("a comment", 10);
  if (flags & 0x02) gz += le(crcOf(gz) & 0xffff, 2);
  return gz + rawDeflate(data, level) + le(crcOf(data), 4) + le(uint32_t(data.size()), 4);
}

// A zip local entry, stored (method 0) or deflated (8), sizes in the header
// or in a data descriptor after the data.
std::string zipEntry(const std::string& name, const std::string& data, int method,
                     bool descriptor) {
  std::string body = method == 8 ? rawDeflate(data, 6) : data;
  // Checksum, packed size, plain size, in the order shared by the header and the descriptor. With
  // a descriptor the header has flag 8 and twelve zero bytes instead, so a reader learns the sizes
  // only after the data.
  std::string sizes = le(crcOf(data), 4) + le(uint32_t(body.size()), 4) + le(uint32_t(data.size()), 4);
  std::string z = le(0x04034B50, 4) + le(20, 2) + le(descriptor ? 8 : 0, 2) + le(uint32_t(method), 2) +
                  le(0, 4) + (descriptor ? std::string(12, '\0') : sizes) +
                  le(uint32_t(name.size()), 2) + le(0, 2) + name + body;
  if (descriptor) z += le(0x08074B50, 4) + sizes;
  return z;
}

std::string bzip2(const std::string& data) {
  // bzip2 asks for the input size plus one percent plus 600 bytes; 700 covers the rounding as
  // well.
  std::vector<char> out(data.size() + data.size() / 100 + 700);
  unsigned n = unsigned(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char*>(data.data()), unsigned(data.size()),
                               1, 0, 30) != BZ_OK)
    abort();
  return std::string(out.data(), n);
}

// compress (LZW) output in block mode with codes up to maxbits wide. Codes
// come in groups of eight of one width; a width change pads the group,
// as the decoder expects.
std::string lzw(const std::string& data, int maxbits) {
  std::string out("\x1f\x9d", 2);
  out += char(0x80 | maxbits);
  uint64_t acc = 0;
  int have = 0, width = 9;
  uint64_t groupBits = 0;
  // decoderFree follows the decoder's table, which trails the encoder's by one entry because the
  // first code adds nothing there. Numbering starts at 257, as 256 is the clear code in block
  // mode; this encoder never emits it.
  unsigned decoderFree = 257, maxcode = 511, encoderFree = 257;
  const unsigned maxmax = 1u << maxbits;
  // Packs codes from the lowest bit up; fewer than eight bits stay in acc between calls.
  auto bits = [&](unsigned v, int n) {
    acc |= uint64_t(v) << have;
    have += n;
    while (have >= 8) {
      out += char(acc & 0xff);
      acc >>= 8;
      have -= 8;
    }
  };
  int codes = 0;
  auto emit = [&](unsigned code) {
    // The decoder widens before it reads a code once its table passes maxcode.
    if (decoderFree > maxcode && width < maxbits) {
      // The first widening comes after 256 codes of 9 bits: 2304 bits, or 32 full groups of 72, so
      // the pad is 0 there.
      uint64_t group = uint64_t(width) * 8;
      uint64_t pad = (group - groupBits % group) % group;
      for (; pad > 0; pad--) bits(0, 1);
      groupBits = 0;
      ++width;
      maxcode = width == maxbits ? maxmax : (1u << width) - 1;
    }
    bits(code, width);
    groupBits += unsigned(width);
    if (++codes > 1 && decoderFree < maxmax) ++decoderFree;
  };
  // Maps a known string's code plus one more byte to the longer string's code. For "aaa" the first
  // miss emits 97 and stores (97, 'a') as 257; the rest then matches and goes out as 257.
  std::map<std::pair<unsigned, unsigned char>, unsigned> table;
  int prefix = -1;
  for (unsigned char c : data) {
    if (prefix < 0) {
      prefix = c;
      continue;
    }
    auto found = table.find({unsigned(prefix), c});
    if (found != table.end()) {
      prefix = int(found->second);
      continue;
    }
    emit(unsigned(prefix));
    // A full table is frozen, and later data is coded with the entries it has.
    if (encoderFree < maxmax) table[{unsigned(prefix), c}] = encoderFree++;
    prefix = c;
  }
  // Empty data leaves prefix at -1, and the result is just the three header bytes.
  if (prefix >= 0) emit(unsigned(prefix));
  if (have > 0) out += char(acc & 0xff);
  return out;
}

// Mirrors the input layout of the fuzz entry: one entry byte, two option bytes, then the file.
// Options must be two bytes long, or the file would start at the wrong place.
std::string withEntry(Entry e, const std::string& file, std::string options = std::string(2, '\0')) {
  return std::string(1, char(e)) + options + file;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const std::string text = sample(5000, 1), big = sample(70000, 2);
  out.add("gzip", withEntry(WholeFile, gzip(text, 6)));
  out.add("gzip-stored", withEntry(WholeFile, gzip(text, 0)));
  out.add("gzip-big", withEntry(WholeFile, gzip(big, 9)));
  out.add("gzip-flags", withEntry(WholeFile, gzip(text, 1, 0x1e)));
  out.add("gzip-members", withEntry(WholeFile, gzip(text, 6) + gzip("second\n", 6)));
  out.add("gzip-filtered", withEntry(Filtered, gzip(text, 6)));
  // File-to-file seeds use shortened text to stay below FILE_TO_FILE_MAX; a larger one would be
  // skipped.
  out.add("gzip-to-file", withEntry(FileToFile, gzip(text.substr(0, 900), 6)));
  out.add("gzip-window-full",
          withEntry(WholeFile,
                    deflatebits::gzipMember(
                        deflatebits::windowFullStream(deflatebits::FullInsideBlock),
                        deflatebits::windowFullOutput())));
  out.add("gzip-invalid-code",
          withEntry(WholeFile, deflatebits::gzipMember(deflatebits::invalidCodeStream(286, 0),
                                                       deflatebits::Bytes(3, 'a'))));
  out.add("zip-stored", withEntry(WholeFile, zipEntry("a.pdb", text, 0, false)));
  out.add("zip-deflated", withEntry(WholeFile, zipEntry("a.pdb", text, 8, false)));
  out.add("zip-descriptor", withEntry(WholeFile, zipEntry("a.pdb", text, 8, true)));
  out.add("zip-two", withEntry(WholeFile, zipEntry("a", "one\n", 0, false) + zipEntry("b", "two\n", 8, false)));
  // Option 0x20 gives a block of 1 + 32 * 256 = 8193 bytes, room for the 5000 of the text. The
  // explicit length keeps the NUL.
  out.add("zip-at-offset", withEntry(AtOffset, zipEntry("a.pdb", text, 8, false),
                                     std::string("\x20\0", 2)));
  out.add("bzip2", withEntry(WholeFile, bzip2(text)));
  out.add("bzip2-two", withEntry(WholeFile, bzip2(text) + bzip2("second\n")));
  out.add("lzw-16", withEntry(WholeFile, lzw(big, 16)));
  out.add("lzw-9", withEntry(WholeFile, lzw(text, 9)));
  out.add("lzw-to-file", withEntry(FileToFile, lzw(text.substr(0, 2000), 12)));
  out.add("pack", withEntry(WholeFile, packencode::packEncode(
                                           text, packencode::balanced(text), uint32_t(text.size()))));
  out.add("lzh", withEntry(WholeFile, lzhencode::lzhEncode(big, 3000)));
  out.add("lzh-single", withEntry(WholeFile, lzhencode::lzhEncode(std::string(3000, 'q'), 1)));
  out.add("plain", withEntry(WholeFile, text));
  out.add("plain-filtered", withEntry(Filtered, text, std::string("\x01\x02", 2)));
  KivString h4 = zlibCompressH4(KivString(text.c_str()));
  out.add("h4", withEntry(LengthPrefixed, std::string(h4.data(), size_t(h4.length()))));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three bytes are the entry and its options, so an input of exactly three tests an empty file.
  if (size < 3) return 0;
  setUp();
  const Entry entry = Entry(data[0] % ENTRIES);
  const uint8_t* options = data + 1;
  data += 3;
  size -= 3;
  // This form is decoded straight from memory and needs no descriptor, so it leaves before one is
  // made. The size cap below likewise returns before memoryFile, so nothing is left open.
  if (entry == LengthPrefixed) {
    zlibUncompressH4(int(size), reinterpret_cast<const char*>(data));
    return 0;
  }
  if (entry == FileToFile && size > FILE_TO_FILE_MAX) return 0;
  int fd = memoryFile(data, size);
  switch (entry) {
    case WholeFile: wholeFile(fd, options, false); break;
    case Filtered: wholeFile(fd, options, true); break;
    case FileToFile: fileToFile(fd); break;
    case AtOffset: atOffset(fd, options); break;
    default: break;
  }
  close(fd);
  return 0;
}
