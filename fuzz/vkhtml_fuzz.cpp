// Fuzz harness of the PDB header page: the bytes, as the input buffer holds
// a PDB text (NUL-separated lines), made into the page, the header text and
// the header's HTML document. Whatever the bytes, the plain header text is
// the lines before the first ATOM line byte for byte, and every "<" of the
// page and the document opens one of their own tags: no text of the file
// is taken as markup.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/vkhtml.h"
#include "fuzz/fuzzseeds.h"

namespace {

const char kHeader[] =
    "HEADER    HYDROLASE                               15-MAR-05   1ABC\n"
    "COMPND    MOL_ID: 1;\nCOMPND   2 MOLECULE: <B>LYSOZYME</B> & CO;\nCOMPND    UNNUMBERED\n"
    "SOURCE    MOL_ID: 1;\nSOURCE   2 ORGANISM: HUMAN\n"
    "AUTHOR    A.SMITH,\nAUTHOR   2 B.JONES\n"
    "REVDAT   3   24-FEB-09 1ABC    1       VERSN\nREVDAT   2   01-JAN-01 1ABC    1\n"
    "REVDAT   1   31-MAY-94 1ABC    0\n"
    "JRNL        AUTH   R.RAMAGE\n"
    "JRNL        TITL   SYNTHETIC, STRUCTURAL\nJRNL        TITL 2 <SCRIPT>X()</SCRIPT>\n"
    "JRNL        REF    BIOCHEM.J.                    V. 299   151 1994\n"
    "JRNL        REFN                   ISSN 0264-6021\n"
    "JRNL        REF    TO BE PUBLISHED\nJRNL        REFN                                              0353\n"
    "REMARK   1 REFERENCE 1\nREMARK   1  AUTH   S.KUMAR\nREMARK   1  TITL   STRUCTURE\n"
    "REMARK   1  REF    J.MOL.BIOL.                   V. 194   531 1987\n"
    "REMARK   1  REFN                   ISSN 0022-2836\n"
    "REMARK   1  AUTH   B.JONES\nREMARK   1  REFN                                              0353\n"
    "REMARK   2 RESOLUTION. 2.00 ANGSTROMS.\nREMARK   2 RESOLUTION. NOT APPLICABLE.  NMR\n"
    "REMARK   3   PROGRAM     : TNT\nREMARK   4 COMPLIES\nREMARK   5 OBSOLETE\n"
    "REMARK   6 A\nREMARK   7 <I/SIGMA(I)>\n"
    "CRYST1   50.840   42.770   28.950  90.00  90.00  90.00 P 21 21 21    4\n"
    "HET     ZN  A 101       1\nFORMUL   2   ZN    ZN 2+\n"
    "HETATM    1 ZN    ZN A 101       0.000   0.000   0.000  1.00 10.00          ZN\n"
    "ATOM      2  CA  ALA A   1       1.460   0.000   0.000  1.00 10.00           C\n"
    "REMARK   6 AFTER THE ATOMS\n";

// The page's and the document's own tags: every "<" of theirs opens one.
const char* const kTags[] = {"<html>", "</html>", "<head>", "</head>", "<title>", "</title>", "<body>",
                             "</body>", "<table", "</table>", "<tr>", "</tr>", "<td", "</td>", "<em>",
                             "</em>", "<a href = \"", "</a>", "<p>", "</p>", "<tt>", "</tt>", "<br>",
                             "<br />", "<b>", "</b>", "<font color", "</font>"};

void onlyOwnTags(const char* text) {
  for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p + 1, '<')) {
    bool own = false;
    for (const char* tag : kTags) own = own || !std::strncmp(p, tag, std::strlen(tag));
    if (!own) abort();
  }
}

// The lines before the first ATOM line, each ended by "\n".
std::string linesBeforeAtoms(const char* data, size_t size) {
  std::string out;
  size_t at = 0;
  while (at < size) {
    const void* nul = std::memchr(data + at, 0, size - at);
    size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : size;
    std::string line(data + at, end - at), name = line.substr(0, 6);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "ATOM  ") break;
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

std::string lines(const char* text) {
  std::string s = text;
  for (char& c : s)
    if (c == '\n') c = 0;
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("header", lines(kHeader));
  std::string lower = lines(kHeader);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  out.add("lowered", lower);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  long long n = static_cast<long long>(size);
  char* page = html_read_pdb(n, text, 0);
  if (!page) abort();
  onlyOwnTags(page);
  free(page);
  char* doc = html_read_pdb(n, text, PDBHTML_HEADER | PDBHTML_DOCUMENT);
  if (!doc) abort();
  onlyOwnTags(doc);
  free(doc);
  char* plain = html_read_pdb(n, text, PDBHTML_HEADER);
  if (!plain) abort();
  // Lines end at NUL bytes, so the header text holds none: it compares whole.
  if (std::string(plain) != linesBeforeAtoms(text, size)) abort();
  free(plain);
  return 0;
}
