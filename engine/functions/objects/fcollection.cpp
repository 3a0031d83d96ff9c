// Collection: a collection value made empty, shared from another, parsed
// from JSON, XML or URL query text, taken from the parameters of a CGI
// request or from one table row, or built from name and value pairs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/kivregex.h"
#include "base/io/xmlreader.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"

namespace fcollection {

const char kSyntax[] =
    "Syntax:\n  Hash( ) => <k_empty_collection>\n  Hash( s_name1 value2, s_name2 value2 ... ) => <k> # forms "
    "collection from name=value pairs\n  Hash( <s_text> json|web|xml ) => <k> # parse JSON message, url ( "
    "name=value&..) or xml \n  Hash( <T_1row>      ) => <k> # e.g. T[4], single row as a collection\n  Hash( "
    "web ) => <k_collection> # process CGI input params. POST or GET\n";

// Bytes of standard input read at a time for a POST request.
const size_t kChunk = 8192;

// The map as the word's value: a collection parray of one item.
int collectionResult(S_CMWD* w, const KivVariantMap& map) {
  S_VAPTAY* p = mkbfptay(1, PT_COLLECTION);
  if (!p) return 0;
  p->pt[0] = new KivVariantMap(map);
  w->value = p;
  return 1;
}

// Turns l_info off for a parser's run and back on every way out.
class QuietInfo {
public:
  QuietInfo() {
    int type = 0;
    info_ = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
    if (type != WD_LOGICAL) info_ = nullptr;
    if (info_) {
      saved_ = info_->value;
      info_->value = 0;
    }
  }
  ~QuietInfo() {
    if (info_) info_->value = saved_;
  }
  QuietInfo(const QuietInfo&) = delete;
  QuietInfo& operator=(const QuietInfo&) = delete;

private:
  S_VALO* info_ = nullptr;
  unsigned char saved_ = 0;
};

int fromJson(S_CMWD* w, const char* text) {
  KivVariantMap map;
  KivString error;
  {
    QuietInfo quiet;
    if (!map.fromString(KivString(text ? text : ""), &error)) {
      wrer("Error while parsing JSON message: '%s'", error.c_str());
      return wrer(" %s", kSyntax);
    }
  }
  return collectionResult(w, map);
}

int fromXml(S_CMWD* w, const char* text) {
  KivVariantMap map;
  {
    QuietInfo quiet;
    map = XmlReader::getStructuredXml(KivString(text ? text : ""), true);
  }
  return collectionResult(w, map);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded; "+" stays. A "%" without two hexadecimal digits
// stays itself.
KivString percentDecoded(const KivString& text) {
  const char* s = text.c_str();
  const size_t n = std::strlen(s);
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == '%' && i + 2 < n && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return KivString(out.c_str(), static_cast<int>(out.size()));
}

// The pieces of query text split at separator into map: a key keeps its
// escapes, a value is decoded and its type guessed; a piece without "=" is
// a decoded key of the null value, or skipped with cgi.
bool splitQuery(const KivString& text, const KivString& separator, bool cgi, KivVariantMap* map) {
  KivRegex r(separator);
  if (r.compile(0) != 0) return false;
  GVector<KivString> pieces = text.split(r, KeepEmptyParts);
  for (int i = 0; i < pieces.size(); ++i) {
    const KivString& piece = pieces[i];
    const char* s = piece.c_str();
    const char* eq = std::strchr(s, '=');
    if (!eq) {
      if (!cgi) (*map)[percentDecoded(piece)] = KivVariant();
      continue;
    }
    const KivString key(s, static_cast<int>(eq - s));
    (*map)[key] = KivVariant::fromStringGuessSimpleType(percentDecoded(KivString(eq + 1)), KV_Null);
  }
  return true;
}

int fromQuery(S_CMWD* w, const char* text, const char* separator) {
  KivVariantMap map;
  if (!splitQuery(KivString(text ? text : ""), KivString(separator), false, &map))
    return wrer("[3941] wrong arguments. %s", kSyntax);
  return collectionResult(w, map);
}

// The parameters of the CGI request the program runs for. Page input
// reads neither the environment nor standard input.
int fromRequest(S_CMWD* w) {
  KivVariantMap map;
  const char* method = pageInput() ? nullptr : std::getenv("REQUEST_METHOD");
  if (method) {
    std::string query;
    if (!std::strcmp(method, "GET")) {
      const char* q = std::getenv("QUERY_STRING");
      query = q ? q : "";
    } else if (!std::strcmp(method, "POST")) {
      char chunk[kChunk];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) query.append(chunk, n);
    }
    splitQuery(KivString(query.c_str(), static_cast<int>(query.size())), KivString("[&;]"), true, &map);
  }
  return collectionResult(w, map);
}

// The one row a table value stands for: the rows whose mask word has the
// value's row bit.
int fromRow(S_CMWD* w, const S_VATB* t, long rowBit) {
  const unsigned int bit = 1u << (((rowBit % 32) + 32) % 32);
  int row = -1, n = 0;
  for (int i = 0; t && i < t->nRow; ++i)
    if (!t->ms || (t->ms[i] & bit)) {
      row = i;
      n++;
    }
  if (n != 1) {
    wrer("single table row is expected\n");
    return wrer(" %s", kSyntax);
  }
  return collectionResult(w, VekTable(const_cast<S_VATB*>(t)).rowAsCollection(row));
}

// Name, value, name, value, ...: a final name without a value is dropped.
int fromPairs(S_CMWD* w, const char* first, S_CMWD* rest) {
  KivVariantMap map;
  KivString name(first ? first : "");
  bool pending = true;
  for (S_CMWD* a = rest; a; a = a->next) {
    if (pending) {
      map[name] = wd2variant(a);
      pending = false;
    } else if (a->type == WD_STRCONST) {
      const S_VAST* s = static_cast<const S_VAST*>(a->value);
      name = KivString(s && s->vu ? s->vu : "");
      pending = true;
    } else {
      return wrer(" %s", kSyntax);
    }
  }
  return collectionResult(w, map);
}

const char* firstNonBlank(const char* s) {
  while (s && (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')) ++s;
  return s;
}

}  // namespace fcollection

int f_cOLLECTION(S_CMWD* w) {
  using namespace fcollection;
  S_VAPTAY* p = nullptr;
  const char* s = nullptr;
  const char* separator = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "k()")) return collectionResult(w, KivVariantMap());
  if (gefuar(0, "k(k)", &p)) {
    const KivVariantMap* m = p && p->size == 1 && p->pt ? static_cast<const KivVariantMap*>(p->pt[0]) : nullptr;
    return collectionResult(w, m ? *m : KivVariantMap());
  }
  if (gefuar(0, "k(s)", &s)) {
    const char* t = firstNonBlank(s);
    return t && *t == '<' ? fromXml(w, s) : fromJson(w, s);
  }
  if (gefuar(0, "k(s{json})", &s, &k)) return fromJson(w, s);
  if (gefuar(0, "k(s{xml})", &s, &k)) return fromXml(w, s);
  if (gefuar(0, "k(s{html})", &s, &k) || gefuar(0, "k(s{web})", &s, &k)) return fromQuery(w, s, "[&;]");
  if (gefuar(0, "k(ss{web})", &s, &separator, &k)) return fromQuery(w, s, separator ? separator : "");
  // The table word's row bit is read before the checker takes the words.
  const S_CMWD* a = w->next ? w->next->next : nullptr;
  const long rowBit = a && a->type == WD_TABLECONST ? a->code : 0;
  S_VATB* t = nullptr;
  if (gefuar(0, "k(T)", &t)) return fromRow(w, t, rowBit);
  if (gefuar(0, "k({web})", &k)) return fromRequest(w);
  S_CMWD* rest = nullptr;
  if (gefuar(0, "k(s..)", &s, &rest)) return fromPairs(w, s, rest);
  return wrer("[3941] wrong arguments. %s", kSyntax);
}
