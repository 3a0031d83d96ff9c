// Sequence records of database flat files: the SWISS-PROT (with its feature
// table as plain sites), GenBank protein and FASTA parsers of Sequence, the
// dispatch by file kind, and the entry index of such a file.
#include <cstdio>

#include "base/eval/kivfindex.h"
#include "base/io/kivdir.h"
#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringrep.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"

namespace sequence_records {

// The expressions are compiled once per process, on first use. Each is
// matched at one position of a record ('^' anchors it there).
const KivRegex& genbankValue() {
  static const KivRegex r(KivString("^(.*?)\\n\\w"), KivRegex::DotMatchesAll);
  return r;
}
const KivRegex& genbankLineEnds() {
  static const KivRegex r(KivString("[ \\t\\r]*\\n\\s*"), KivRegex::DotMatchesAll);
  return r;
}
// Shared by the GenBank ORIGIN and the SWISS-PROT SQ block.
const KivRegex& sequenceBlock() {
  static const KivRegex r(KivString("^.*?\\n(.*?)//"), KivRegex::DotMatchesAll);
  return r;
}
const KivRegex& swissId() {
  static const KivRegex r(KivString("^(\\w+)\\W"), 0);
  return r;
}
const KivRegex& swissLineText() {
  static const KivRegex r(KivString("^(.*?)\\n"), 0);
  return r;
}

// A match of r at position p of text, not looking beyond limit: the first
// group's text and the end of the whole match.
struct Match {
  KivString group;
  int end = 0;
};

bool matchAt(const KivRegex& r, const KivString& text, int p, int limit, Match& m) {
  int start, length, wholeStart, wholeLength, error = 0;
  if (!r.match(text.data() + p, start, length, wholeStart, wholeLength, error, limit - p, 1) ||
      error != 0)
    return false;
  m.group = length > 0 ? KivString(text.data() + p + start, length) : KivString("");
  m.end = p + wholeStart + wholeLength;
  return true;
}

void send(Sequence::RecordMessage message, const KivString& text) {
  if (message) message(text.c_str());
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The start of the line after the one at p; the text's end when none.
int lineAfter(const KivString& text, int p, int* lineLength) {
  int next = text.nextLine(p, lineLength);
  return next < 0 ? text.length() : next;
}

// One or more decimal digits at pos.
bool readDigits(const KivString& text, int& pos) {
  int p = pos;
  while (p < text.length() && text[p] >= '0' && text[p] <= '9') ++p;
  if (p == pos) return false;
  pos = p;
  return true;
}

// ---- GenBank ----

// The LOCUS line from just after the keyword: name, length and unit;
// false when the record fails.
bool locusLine(Sequence& s, const KivString& text, int p, bool& protein) {
  KivString name, unit;
  if (!text.eatWhite(p) || !text.readUntilWhite(p, &name) || !text.eatWhite(p) ||
      !readDigits(text, p) || !text.eatWhite(p) || !text.readUntilWhite(p, &unit))
    return false;
  if (unit.equals(KivString("bp"))) return false;
  // A unit other than "aa" only follows an accepted protein LOCUS line.
  if (unit.equals(KivString("aa")))
    protein = true;
  else if (!protein)
    return false;
  s.texts.resizeSetAt(Sequence::TextName, name);
  return true;
}

// ---- SWISS-PROT ----

// The parse state of one SWISS-PROT record.
struct SwissParse {
  Sequence& seq;
  Sequence::RecordMessage message;
  ASite* current = nullptr;  // the feature a continuation line extends

  KivString entry() const { return seq.text(Sequence::TextName); }
};

// One end of a feature range: "?" marks it uncertain, the open mark ("<"
// or ">") or any text that is not a whole decimal number opens it.
struct FeatureEnd {
  KivString text;  // without a leading "?"
  bool uncertain = false;
  bool open = false;
  int position = 0;  // 0-based
};

FeatureEnd featureEnd(const KivString& raw, char openMark) {
  FeatureEnd e;
  e.text = raw;
  if (e.text.hasAt(0, "?")) {
    e.text = e.text.mid(1);
    e.uncertain = true;
  }
  if (e.text.length() > 0 && e.text[0] == openMark) e.open = true;
  bool ok = false;
  int value = e.text.toInt(&ok, 10);
  if (ok && !e.text.isEmpty())
    e.position = value - 1;
  else
    e.open = true;
  return e;
}

void newFeature(SwissParse& st, const KivString& key, const KivString& fromText,
                const KivString& toText, KivString description) {
  FeatureEnd from = featureEnd(fromText, '<');
  FeatureEnd to = featureEnd(toText, '>');
  if (from.uncertain) description += " [Uncertain-from]";
  if (to.uncertain) description += " [Uncertain-to]";
  URefPointer<ASite> site(new ASite(ASite::Plain));
  site->texts.setAt(ASite::TextKey, key);
  site->texts.setAt(ASite::TextDescription, description);
  if (!site->addSwissSiteRange(from.position, to.position, from.open, to.open)) {
    send(st.message, KivStringRep("wrong FT range [%1,%2] omitted for %3")
                         .arg(from.text, to.text, st.entry()));
    st.current = nullptr;
    return;
  }
  // Appended as it is: the sequence block comes later, so the range is
  // checked against the length only at the end of the record.
  st.seq.sites.append(site);
  st.current = site.get();
}

// An FT line; s is its first column, end its line end.
void featureLine(SwissParse& st, const KivString& text, int s, int end) {
  auto columns = [&](int from, int to) {  // 1-based, inclusive, clipped to the line
    int a = s + from - 1, b = s + to;
    if (a >= end) return KivString("");
    return KivString(text.data() + a, (b < end ? b : end) - a).trimmed();
  };
  KivString key = columns(6, 13);
  KivString description("");
  if (s + 34 < end) {
    description = KivString(text.data() + s + 34, end - s - 34);
    description.trimTrailingSpaces();
  }
  if (!key.isEmpty()) {
    newFeature(st, key, columns(15, 20), columns(22, 27), description);
    return;
  }
  if (!st.current) {
    send(st.message, KivStringRep("unknown FT continuation omitted for %1").arg(st.entry()));
    return;
  }
  KivString joined = st.current->text(ASite::TextDescription);
  joined += " ";
  joined += description;
  st.current->texts.setAt(ASite::TextDescription, joined);
}

// The value of an AC or DE line from column 6; false when the line has no
// line end.
bool lineValue(const KivString& text, int value, int next, Match& m) {
  return matchAt(swissLineText(), text, value, next, m);
}

void accessionLine(Sequence& s, const KivString& value) {
  KivString acc = s.text(Sequence::TextAccessions);
  if (acc.isNull()) acc = KivString("");
  KivString add = value;
  add.removeAllOf(' ');
  acc += add;
  if (!acc.endsWith(";")) acc += ";";
  s.texts.resizeSetAt(Sequence::TextAccessions, acc);
}

void descriptionLine(Sequence& s, const KivString& value) {
  KivString de = s.text(Sequence::TextDescription);
  if (de.isNull()) de = KivString("");
  if (!de.isEmpty()) de += " ";
  de += value;
  s.texts.resizeSetAt(Sequence::TextDescription, de);
}

}  // namespace sequence_records

bool Sequence::fromRecord(KivFileFormat kind, const KivString& record, RecordMessage message) {
  setAlphabet(&AlphabetAmino::a());
  switch (kind) {
    case FileFormatSwissProt: return fromSwissprotRecord(record, message);
    case FileFormatGenBank: return fromNcbiGenbankRecord(record, message);
    case FileFormatFasta: return fromFastaRecord(record, message);
    default: return false;
  }
}

bool Sequence::fromFastaRecord(const KivString& record, RecordMessage) {
  clearSequenceData();
  if (!record.hasAt(0, ">")) return false;
  int p = 1;
  KivString name;
  if (!record.readUntilWhite(p, &name)) return true;
  texts.resizeSetAt(TextName, name);
  int headerLength = 0;
  int next = record.nextLine(0, &headerLength);
  if (next < 0) return false;
  KivString rest = KivString(record.data() + p, headerLength > p ? headerLength - p : 0).trimmed();
  if (!rest.isEmpty()) texts.resizeSetAt(TextDescription, rest);
  // Comment lines begin with ';'.
  while (next < record.length() && record[next] == ';') {
    next = record.nextLine(next, nullptr);
    if (next < 0) return false;
  }
  return fromString(record.mid(next));
}

bool Sequence::fromNcbiGenbankRecord(const KivString& text, RecordMessage) {
  using namespace sequence_records;
  clearSequenceData();
  bool protein = false;
  int len = text.length();
  int p = 0;
  while (p < len) {
    int n = lineAfter(text, p, nullptr);
    text.eatWhite(p);
    if (n - p < 2) {
      p = n;
      continue;
    }
    Match m;
    if (text.hasAt(p, "ACCESSION")) {
      int v = p + 9;
      text.eatWhite(v);
      if (!matchAt(genbankValue(), text, v, len, m)) {
        p = n;
        continue;
      }
      KivString acc = m.group.trimmed();
      if (!acc.isEmpty()) {
        acc = acc.asReplaced(*KivRegex::whitespace(), ";");
        acc += ";";
        texts.resizeSetAt(TextAccessions, acc);
      }
      p = m.end - 1;
    } else if (text.hasAt(p, "DEFINITION")) {
      int v = p + 10;
      text.eatWhite(v);
      if (!matchAt(genbankValue(), text, v, len, m)) {
        p = n;
        continue;
      }
      texts.resizeSetAt(TextDescription, m.group.asReplaced(genbankLineEnds(), " "));
      p = m.end - 1;
    } else if (text.hasAt(p, "LOCUS")) {
      if (!locusLine(*this, text, p + 5, protein)) return false;
      p = n;
    } else if (text.hasAt(p, "ORIGIN")) {
      if (!codes.isNull()) return false;
      if (!matchAt(sequenceBlock(), text, p + 6, len, m)) {
        p = n;
        continue;
      }
      if (!fromString(m.group)) return false;
      p = m.end;
    } else {
      p = n;
    }
  }
  removeIncorrectSites();
  return true;
}

bool Sequence::fromSwissprotRecord(const KivString& text, RecordMessage message) {
  using namespace sequence_records;
  clearSequenceData();
  SwissParse st{*this, message};
  int len = text.length();
  int p = 0;
  while (p < len) {
    int lineLength = 0;
    int next = lineAfter(text, p, &lineLength);
    int end = p + lineLength;
    int s = p;
    while (s < end && isBlank(text[s])) ++s;
    if (end - s <= 4) {
      p = next;
      continue;
    }
    if (!text.hasAt(s + 2, "   ")) {
      send(message, KivStringRep("line does not comply to the standard at positions [3:5]: %1")
                        .arg(KivString(text.data() + s, end - s)));
      p = next;
      continue;
    }
    int value = s + 5;  // column 6
    Match m;
    if (text.hasAt(s, "ID")) {
      if (matchAt(swissId(), text, value, next, m))
        texts.resizeSetAt(TextName, m.group);
    } else if (text.hasAt(s, "AC")) {
      if (lineValue(text, value, next, m)) accessionLine(*this, m.group);
    } else if (text.hasAt(s, "DE")) {
      if (lineValue(text, value, next, m)) descriptionLine(*this, m.group);
    } else if (text.hasAt(s, "FT")) {
      featureLine(st, text, s, end);
    } else if (text.hasAt(s, "SQ")) {
      if (!codes.isNull()) return false;
      if (matchAt(sequenceBlock(), text, value, len, m)) {
        if (!fromString(m.group)) return false;
        next = m.end;
      }
    }
    p = next;
  }
  removeIncorrectSites();
  return true;
}

int Sequence::buildIndex(KivFindex& index, FILE* f, int (*progress)(const char* text, int value),
                         KivFileFormat* kind) {
  KivFileFormat k = KivDir::guessType(f);
  if (k != FileFormatSwissProt && k != FileFormatGenBank && k != FileFormatFasta) {
    if (kind) *kind = FileFormatUnknown;
    return 0;
  }
  if (kind) *kind = k;
  return index.buildIndex(k, f, progress, -1) ? 1 : 0;
}
