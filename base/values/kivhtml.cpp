// HTML character entities: the entity table and the conversion of UTF-16
// units into ASCII text with "&name;" and "&#xHHHH;" references.
#include "base/values/kivhtml.h"

#include "base/values/kivsort.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

namespace {

// The table keeps its list order because HtmlEntityList hands it out that way; lookups by code go
// through SortedEntities instead.
struct HtmlEntity {
  const char* name;
  // Same width as a UTF-16 unit, so the two compare directly; the largest code in the table is
  // 9830 (diams).
  unsigned short code;
};

// Has to match the number of table rows: extra rows would not compile, while missing ones would be
// filled with a null name and code 0.
constexpr int kEntityCount = 258;

// The HTML 4.01 character entities and six further names, in list order.
const HtmlEntity HtmlEntityTable[kEntityCount] = {
    {"AElig", 198}, {"Aacute", 193}, {"Acirc", 194}, {"Agrave", 192}, {"Alpha", 913},
    {"AMP", 38}, {"Aring", 197}, {"Atilde", 195}, {"Auml", 196}, {"Beta", 914},
    {"Ccedil", 199}, {"Chi", 935}, {"Dagger", 8225}, {"Delta", 916}, {"ETH", 208},
    {"Eacute", 201}, {"Ecirc", 202}, {"Egrave", 200}, {"Epsilon", 917}, {"Eta", 919},
    {"Euml", 203}, {"Gamma", 915}, {"GT", 62}, {"Iacute", 205}, {"Icirc", 206},
    {"Igrave", 204}, {"Iota", 921}, {"Iuml", 207}, {"Kappa", 922}, {"Lambda", 923},
    {"LT", 60}, {"Mu", 924}, {"Ntilde", 209}, {"Nu", 925}, {"OElig", 338},
    {"Oacute", 211}, {"Ocirc", 212}, {"Ograve", 210}, {"Omega", 937}, {"Omicron", 927},
    {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214}, {"Phi", 934}, {"Pi", 928},
    {"Prime", 8243}, {"Psi", 936}, {"QUOT", 34}, {"Rho", 929}, {"Scaron", 352},
    {"Sigma", 931}, {"THORN", 222}, {"Tau", 932}, {"Theta", 920}, {"Uacute", 218},
    {"Ucirc", 219}, {"Ugrave", 217}, {"Upsilon", 933}, {"Uuml", 220}, {"Xi", 926},
    {"Yacute", 221}, {"Yuml", 376}, {"Zeta", 918}, {"aacute", 225}, {"acirc", 226},
    {"acute", 180}, {"aelig", 230}, {"agrave", 224}, {"alefsym", 8501}, {"alpha", 945},
    {"amp", 38}, {"and", 8743}, {"ang", 8736}, {"apos", 39}, {"aring", 229},
    {"asymp", 8776}, {"atilde", 227}, {"auml", 228}, {"bdquo", 8222}, {"beta", 946},
    {"brvbar", 166}, {"bull", 8226}, {"cap", 8745}, {"ccedil", 231}, {"cedil", 184},
    {"cent", 162}, {"chi", 967}, {"circ", 710}, {"clubs", 9827}, {"cong", 8773},
    {"copy", 169}, {"crarr", 8629}, {"cup", 8746}, {"curren", 164}, {"dArr", 8659},
    {"dagger", 8224}, {"darr", 8595}, {"deg", 176}, {"delta", 948}, {"diams", 9830},
    {"divide", 247}, {"eacute", 233}, {"ecirc", 234}, {"egrave", 232}, {"empty", 8709},
    {"emsp", 8195}, {"ensp", 8194}, {"epsilon", 949}, {"equiv", 8801}, {"eta", 951},
    {"eth", 240}, {"euml", 235}, {"euro", 8364}, {"exist", 8707}, {"fnof", 402},
    {"forall", 8704}, {"frac12", 189}, {"frac14", 188}, {"frac34", 190},
    {"frasl", 8260}, {"gamma", 947}, {"ge", 8805}, {"gt", 62}, {"hArr", 8660},
    {"harr", 8596}, {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237}, {"icirc", 238},
    {"iexcl", 161}, {"igrave", 236}, {"image", 8465}, {"infin", 8734}, {"int", 8747},
    {"iota", 953}, {"iquest", 191}, {"isin", 8712}, {"iuml", 239}, {"kappa", 954},
    {"lArr", 8656}, {"lambda", 955}, {"lang", 9001}, {"laquo", 171}, {"larr", 8592},
    {"lceil", 8968}, {"ldquo", 8220}, {"le", 8804}, {"lfloor", 8970}, {"lowast", 8727},
    {"loz", 9674}, {"lrm", 8206}, {"lsaquo", 8249}, {"lsquo", 8216}, {"lt", 60},
    {"macr", 175}, {"mdash", 8212}, {"micro", 181}, {"middot", 183}, {"minus", 8722},
    {"mu", 956}, {"nabla", 8711}, {"nbsp", 160}, {"ndash", 8211}, {"ne", 8800},
    {"ni", 8715}, {"not", 172}, {"notin", 8713}, {"nsub", 8836}, {"ntilde", 241},
    {"nu", 957}, {"oacute", 243}, {"ocirc", 244}, {"oelig", 339}, {"ograve", 242},
    {"oline", 8254}, {"omega", 969}, {"omicron", 959}, {"oplus", 8853}, {"or", 8744},
    {"ordf", 170}, {"ordm", 186}, {"oslash", 248}, {"otilde", 245}, {"otimes", 8855},
    {"ouml", 246}, {"para", 182}, {"part", 8706}, {"percnt", 37}, {"permil", 8240},
    {"perp", 8869}, {"phi", 966}, {"pi", 960}, {"piv", 982}, {"plusmn", 177},
    {"pound", 163}, {"prime", 8242}, {"prod", 8719}, {"prop", 8733}, {"psi", 968},
    {"quot", 34}, {"rArr", 8658}, {"radic", 8730}, {"rang", 9002}, {"raquo", 187},
    {"rarr", 8594}, {"rceil", 8969}, {"rdquo", 8221}, {"real", 8476}, {"reg", 174},
    {"rfloor", 8971}, {"rho", 961}, {"rlm", 8207}, {"rsaquo", 8250}, {"rsquo", 8217},
    {"sbquo", 8218}, {"scaron", 353}, {"sdot", 8901}, {"sect", 167}, {"shy", 173},
    {"sigma", 963}, {"sigmaf", 962}, {"sim", 8764}, {"spades", 9824}, {"sub", 8834},
    {"sube", 8838}, {"sum", 8721}, {"sup1", 185}, {"sup2", 178}, {"sup3", 179},
    {"sup", 8835}, {"supe", 8839}, {"szlig", 223}, {"tau", 964}, {"there4", 8756},
    {"theta", 952}, {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254}, {"tilde", 732},
    {"times", 215}, {"trade", 8482}, {"uArr", 8657}, {"uacute", 250}, {"uarr", 8593},
    {"ucirc", 251}, {"ugrave", 249}, {"uml", 168}, {"upsih", 978}, {"upsilon", 965},
    {"uuml", 252}, {"weierp", 8472}, {"xi", 958}, {"yacute", 253}, {"yen", 165},
    {"yuml", 255}, {"zeta", 950}, {"zwj", 8205}, {"zwnj", 8204},
};

// The code points in ascending order with, per sorted position, the table index.
struct SortedEntities {
  // Parallel to namedEntityOrder: position k holds the code of
  // HtmlEntityTable[namedEntityOrder[k]]. A code with two names, such as 38 for AMP and amp, takes
  // two neighbouring positions.
  NumVector<unsigned short> namedEntities;
  NumVector<int> namedEntityOrder;
};

// Copies the codes out of the constant table and sorts the copy, carrying the row numbers along.
SortedEntities sortEntities() {
  SortedEntities s;
  s.namedEntities = NumVector<unsigned short>(kEntityCount);
  s.namedEntityOrder = NumVector<int>(kEntityCount);
  for (int i = 0; i < kEntityCount; ++i) {
    s.namedEntities.setAt(i, HtmlEntityTable[i].code);
    // Before the sort, position i stands for row i; the sort turns this identity into the
    // permutation back to the table.
    s.namedEntityOrder.setAt(i, i);
  }
  // The order vector goes in with the codes because an index separated from its code would make
  // findEntity return the wrong name.
  kivSort(s.namedEntities, 1, &s.namedEntityOrder);
  return s;
}

// The table index of the entity for code, or -1.
int findEntity(const SortedEntities& s, unsigned short code) {
  // Binary search over the inclusive range lo to hi. For 233 the probes are positions 128, 63, 95,
  // 79, 87 and 83, where eacute is found.
  int lo = 0, hi = s.namedEntities.size() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    unsigned short c = s.namedEntities[mid];
    // Gives the row in HtmlEntityTable, not the sorted position. For a code with two names either
    // row may come back, but such codes (34, 38, 60, 62) are all below 128 and are not looked up
    // by Utf16ToLatin1Html.
    if (c == code) return s.namedEntityOrder[mid];
    if (c < code) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// Writes exactly four uppercase digits with leading zeros, so 233 becomes "&#x00E9;".
void appendHexReference(KivString& out, unsigned short unit) {
  static const char digits[] = "0123456789ABCDEF";
  char ref[] = "&#x0000;";
  // The digits occupy places 3 to 6 of the template, highest first: the shifts are 12, 8, 4 and 0.
  for (int i = 0; i < 4; ++i) ref[3 + i] = digits[(unit >> (12 - 4 * i)) & 15];
  // The length 8 leaves out the terminating zero of the array.
  out.quickAdd(ref, 8);
}

}  // namespace

// The units 65, 233, 1046 give "A&eacute;&#x0416;" with names and "A&#x00E9;&#x0416;" without.
KivString Utf16ToLatin1Html(int count, const unsigned short* units, bool useNames) {
  KivString out;
  // A negative count is turned into 0 here, and the loop below then reads no units.
  out.qAllocate(count > 0 ? count / 2 : 0, false);
  // Stays null when names are not wanted, which sends each unit from 128 up to the hexadecimal
  // form.
  const SortedEntities* sorted = nullptr;
  if (useNames) {
    // Sorted once, on the first call that asks for names, and only read afterwards; the language
    // guards the initialization against concurrent first calls.
    static const SortedEntities entities = sortEntities();
    sorted = &entities;
  }
  for (int i = 0; i < count; ++i) {
    const unsigned short unit = units[i];
    // Handled before the lookup, so table names for ASCII characters, such as amp or percnt, do
    // not appear in this output.
    if (unit < 128) {
      out.append(static_cast<char>(unit));
      continue;
    }
    // -1 covers both cases, names switched off and a unit without a name.
    const int index = sorted ? findEntity(*sorted, unit) : -1;
    if (index < 0) {
      appendHexReference(out, unit);
      continue;
    }
    out.append('&');
    out.append(HtmlEntityTable[index].name);
    out.append(';');
  }
  return out;
}

// Names differing only in case, such as GT and gt, are separate entries, so a code can occur twice
// in codes.
KivStringVector HtmlEntityList(NumVector<unsigned short>* codes) {
  KivStringVector names(kEntityCount);
  // Replaces whatever vector the caller passed, so its earlier size and contents do not matter.
  if (codes) *codes = NumVector<unsigned short>(kEntityCount);
  for (int i = 0; i < kEntityCount; ++i) {
    names.setAt(i, HtmlEntityTable[i].name);
    if (codes) codes->setAt(i, HtmlEntityTable[i].code);
  }
  return names;
}
