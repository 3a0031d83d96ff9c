// File kinds: the table of titles, extensions and leading bytes, and the
// recognisers by buffer, open file (looking into ZIP archives for KMZ and
// 3DXML models), path and extension.
#include "base/io/kivfileformat.h"

#include <cstdio>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/io/kivzipfindex.h"
#include "base/values/kivstring.h"

namespace {

struct KindEntry {
  const char* title;      // null: no entry
  const char* extension;  // null: no entry
  const char* leading;    // hexadecimal pairs separated by one blank; null: none
};

// Indexed by kind number.
const KindEntry kKinds[FileFormatCount] = {
    {"unknown format", "", nullptr},
    {"VEK binary", "vkb", "03 C1 1B EA"},
    {nullptr, nullptr, "03 C1 1B EB"},
    {"Orvanta ZDB", "zdb", "19 A9 B7 68"},
    {"VEK object binary", "ob", "00 01 30 4B"},
    {"Orvanta KIV binary", "vbi", "A0 7F C0 03"},
    {"Orvanta database (Sqlite)", "dxvt", nullptr},  // plain text, see below
    {"PNG image", "png", "89 50 4E 47 0D 0A 1A 0A"},
    {"MNG animation", "mng", "8A 4D 4E 47 0D 0A 1A 0A"},
    {"JPEG NG animation/image", "jng", "8B 4A 4E 47 0D 0A 1A 0A"},
    {"JPEG/JFIF image", "jpeg", "FF D8 FF E0"},
    {"JPEG image with EXIF", "jpeg", "FF D8 FF E1"},
    {"TIFF image", "tiff", "49 49 2A 00"},
    {"TIFF image", "tiff", "4D 4D 00 2A"},
    {"GIF image", "gif", "47 49 46 38"},
    {"SGI RGB image", "rgb", "01 DA"},
    {"Adobe Photoshop", "psd", "38 42 50 53"},
    {"Adobe PostScript", "ps", "25 21"},
    {"Adobe Encapsulated PostScript", "eps", nullptr},
    {"Adobe Encapsulated PostScript", "eps", "C5 D0 D3 C6"},
    {"Adobe PDF", "pdf", "25 50 44 46"},
    {"Windows metafile", "wmf", "D7 CD C6 9A"},
    {"gzip compressed", "gz", "1F 8B 08"},
    {"PKZIP archive", "zip", "50 4B 03 04"},
    {"7-ZIP archive", "7z", "37 7A BC AF 27 1C"},
    {"bzip2 compressed", "bz2", "42 5A"},
    {"RAR archive", "rar", "52 61 72 21 1A 07 00"},
    {"MPEG-1 video", "mpeg", "00 00 01"},
    {"Windows AVI video", "avi", "52 49 46 46"},
    {"QuickTime video", "mov", nullptr},
    {"Windows Advanced Streaming Format audio/video", "asf",
     "30 26 B2 75 8E 66 CF 11 A6 D9 00 AA 00 62 CE 6C"},
    {"Flash video", "flv", "46 4C 56"},
    {"Matroska video", "mkv", "1A 45 DF A3 93 42 82 88 6D 61 74 72 6F 73 6B 61"},
    {"MP3 audio", "mp3", "49 44 33"},
    {"Windows audio", "wav", nullptr},
    {"Google SketchUp document", nullptr,
     "FF FE FF 0E 53 00 6B 00 65 00 74 00 63 00 68 00 55 00 70 00 20 00 4D 00 6F 00 64 00 "
     "65 00 6C 00"},
    {"Google Earth model", "kml", nullptr},
    {"Google Earth model", "kmz", nullptr},
    {nullptr, nullptr, nullptr},
    {"Dassault 3DXML model", "3dxml", nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {"SWISS-PROT sequence", "dat", nullptr},
    {"GenBank sequence", "gbff", nullptr},
    {"Fasta sequence", "fasta", nullptr},
    {"Structure Data Format chemical", "sdf", nullptr},
    {"SMILES chemical", "smi", nullptr},
    {"MMCIF", "cif", nullptr},
    {"comma separated values table", "csv", nullptr},
    {"comma separated values (with header) table", "csv", nullptr},
};

// The leading bytes of every kind, made on first use and kept for the
// life of the process; null for kinds recognised otherwise.
struct LeadingBytes {
  KivString bytes[FileFormatCount];
  LeadingBytes() {
    for (int k = 0; k < FileFormatCount; ++k)
      if (kKinds[k].leading) bytes[k] = KivString::fromHexPairs(kKinds[k].leading, 1);
    bytes[FileFormatSqlite] = KivString("SQLite");
  }
};

const KivString* leadingBytes() {
  static const LeadingBytes table;
  return table.bytes;
}

// The n bytes at p lie in the buffer at offset (a shorter buffer never matches).
bool hasBytesAt(const KivString& buf, int offset, const char* p, int n) {
  return buf.length() - offset >= n && std::memcmp(buf.data() + offset, p, n) == 0;
}

bool hasAtOffset(const KivString& buf, int offset, const char* text) {
  return hasBytesAt(buf, offset, text, static_cast<int>(std::strlen(text)));
}

// The first kind whose leading bytes start the buffer, or the text and
// container kinds that have no leading-byte entry.
KivFileFormat matchLeadingBytes(const KivString& buf) {
  const KivString* lead = leadingBytes();
  for (int k = 0; k < FileFormatCount; ++k)
    if (!lead[k].isEmpty() && hasBytesAt(buf, 0, lead[k].data(), lead[k].length()))
      return static_cast<KivFileFormat>(k);
  if (hasAtOffset(buf, 0, "ID   ")) return FileFormatSwissProt;
  if (hasAtOffset(buf, 0, "LOCUS ")) return FileFormatGenBank;
  if (hasAtOffset(buf, 0, ">")) return FileFormatFasta;
  if (hasAtOffset(buf, 4, "moov") || hasAtOffset(buf, 4, "mdat") || hasAtOffset(buf, 4, "ftyp"))
    return FileFormatQuickTime;
  return FileFormatUnknown;
}

// PostScript needs its header comment; encapsulated when "EPSF-" follows it.
// The pattern "EPSF-" has no special characters, so a plain search finds
// exactly where the regular expression would match.
KivFileFormat postScriptKind(const KivString& buf) {
  int at = buf.index("%!PS-Adobe-");
  if (at < 0) return FileFormatUnknown;
  return buf.index("EPSF-", at) >= 0 ? FileFormatEps : FileFormatPostScript;
}

KivFileFormat riffKind(const KivString& buf) {
  if (hasAtOffset(buf, 8, "AVI LIST")) return FileFormatAvi;
  if (hasAtOffset(buf, 8, "WAVEfmt ")) return FileFormatWav;
  return FileFormatUnknown;
}

// A ZIP archive with "doc.kml" is a KMZ model, one with a 3DXML member a
// 3DXML model. The pattern ".*\.3dxml" searched anywhere in a name matches
// exactly the names that contain ".3dxml".
KivFileFormat archiveKind(FILE* f) {
  std::rewind(f);
  KivZipFindex index;
  if (!index.makeIndex(f, nullptr)) return FileFormatZip;
  if (index.names.find(KivString("doc.kml")) >= 0) return FileFormatKmz;
  for (const KivString& name : index.names)
    if (name.index(".3dxml") >= 0) return FileFormat3dxml;
  return FileFormatZip;
}

bool inTable(KivFileFormat kind) { return kind >= 0 && kind < FileFormatCount; }

}  // namespace

KivFileFormat KivFileKinds::guessTypeByFirstBytes(const KivString& bytes) {
  KivFileFormat kind = matchLeadingBytes(bytes);
  if (kind == FileFormatVekBinaryAlt) return FileFormatVekBinary;
  if (kind == FileFormatPostScript) return postScriptKind(bytes);
  if (kind == FileFormatAvi) return riffKind(bytes);
  return kind;
}

KivFileFormat KivFileKinds::guessType(FILE* f) {
  if (!f) return FileFormatUnknown;
  std::rewind(f);
  char head[100];
  size_t n = std::fread(head, 1, sizeof head, f);
  KivFileFormat kind = guessTypeByFirstBytes(KivString(head, static_cast<int>(n)));
  if (kind == FileFormatZip) {
    kind = archiveKind(f);
    std::fseek(f, static_cast<long>(n), SEEK_SET);  // back behind the leading bytes
  }
  return kind;
}

KivFileFormat KivFileKinds::guessType(const KivString& path) {
  if (path.isEmpty()) return FileFormatUnknown;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return FileFormatUnknown;
  KivFileFormat kind = guessType(f);
  std::fclose(f);
  if (kind == FileFormatUnknown) kind = guessTypeByExt(KivDir::fileExtension(path));
  return kind;
}

KivFileFormat KivFileKinds::guessTypeByExt(const KivString& ext) {
  KivString e = ext.asLower();
  if (e.startsWith(".")) e = e.mid(1);
  if (e == "sdf" || e == "mol" || e == "rdf") return FileFormatSdf;
  if (e == "smi") return FileFormatSmiles;
  if (e == "csv") return FileFormatCsv;
  if (e == "dxvt") return FileFormatSqlite;
  return FileFormatUnknown;
}

KivString KivFileKinds::formatTitle(KivFileFormat kind) {
  return inTable(kind) && kKinds[kind].title ? KivString(kKinds[kind].title) : KivString();
}

KivString KivFileKinds::formatExtension(KivFileFormat kind) {
  return inTable(kind) && kKinds[kind].extension ? KivString(kKinds[kind].extension)
                                                 : KivString();
}

KivFileFormat KivFileKinds::simpleFormat(KivFileFormat kind) {
  switch (kind) {
    case FileFormatJpegExif: return FileFormatJpeg;
    case FileFormatTiffBE: return FileFormatTiffLE;
    case FileFormatEpsBinary: return FileFormatEps;
    default: return kind;
  }
}
