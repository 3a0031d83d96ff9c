// RD file records: the structure block of a "$MFMT" or "$RFMT" record read
// by the Molfile or RXN reader, then the data fields: a "$DTYPE" name line,
// a "$DATUM" value line, an optional "$REREG" line and continuation lines
// joined where a line ends in "+". Indexed names of repeated fields ("(1)",
// "(2)") collapse onto one field whose values are joined by line ends.
#include "chem/model/rdfile.h"

#include "base/io/kivregex.h"
#include "chem/model/chemical.h"

namespace rdfile_cpp {

// The columns of the "$DTYPE " and "$DATUM " keywords before a name or value.
constexpr int kKeywordWidth = 7;

// A decimal index in parentheses; compiled on first use, kept for the
// life of the process.
const KivRegex& name_cleanup() {
  static const KivRegex re(KivString("\\([\\d]+\\)"), 0);
  return re;
}

KivString withoutCR(const KivString& s) {
  return s.endsWith("\r") ? s.mid(0, s.length() - 1) : s;
}

void dropPlus(KivString& s) {
  if (s.endsWith("+")) s.remove(s.length() - 1, 1);
}

bool isDtype(const KivString& line) { return line.startsWith("$DTYPE", ExactBytes); }

bool readStructure(const GVector<KivString>& lines, int end, KivVariant& structure) {
  KivString block("");
  for (int i = 1; i < end; ++i) {
    block += lines[i];
    block.append('\n');
  }
  const KivString& first = lines[0];
  if (first.startsWith("$MFMT", ExactBytes)) {
    Chemical c;
    if (!c.fromMol(block, nullptr)) return false;
    structure = KivVariant(c);
    return true;
  }
  if (first.startsWith("$RFMT", ExactBytes)) {
    Reaction r;
    if (!r.fromRXN(block)) return false;
    structure = KivVariant(r);
    return true;
  }
  return false;
}

void addField(GVector<KivPair<KivString, KivVariant>>& fields, const KivString& name,
              const KivString& value) {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].first == name) {
      KivString joined = fields[i].second.toString();
      joined.append('\n');
      joined += value;
      fields.r(i).second = KivVariant(joined);
      return;
    }
  fields.append(KivPair<KivString, KivVariant>(name, KivVariant::createFromString(value)));
}

}  // namespace rdfile_cpp

bool RDFile::readRecord(const KivString& text, KivVariant& structure,
                        GVector<KivPair<KivString, KivVariant>>& fields) {
  using namespace rdfile_cpp;
  structure = KivVariant();
  fields.clear();
  GVector<KivString> lines = text.split('\n');
  // The line end of the last line starts no line of its own.
  if (lines.size() > 1 && lines[lines.size() - 1].isEmpty()) lines.removeLast();
  int n = lines.size();
  if (n == 0) return false;
  int c = 1;
  while (c < n && !isDtype(lines[c])) ++c;
  if (!readStructure(lines, c, structure)) {
    structure = KivVariant();
    return false;
  }
  while (c + 1 < n) {
    KivString name = withoutCR(lines[c].mid(kKeywordWidth));
    KivString value = withoutCR(lines[c + 1].mid(kKeywordWidth));
    name.replace(name_cleanup(), "");
    int k = c + 2;
    if (k < n && lines[k].startsWith("$REREG", ExactBytes)) ++k;
    for (; k < n && !isDtype(lines[k]); ++k) {
      dropPlus(value);
      value += lines[k];
    }
    dropPlus(value);
    c = k;
    addField(fields, name, value);
  }
  return true;
}
