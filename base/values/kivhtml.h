// HTML character entities: UTF-16 text as pure-ASCII HTML with named or
// hexadecimal character references, and the table of entity names.
#ifndef VKB_BASE_VALUES_KIVHTML_H
#define VKB_BASE_VALUES_KIVHTML_H

class KivString;
class KivStringVector;
template <class T> class NumVector;

// Each 16-bit unit on its own: below 128 as that byte, else "&name;" (with
// useNames, when the unit has a name) or "&#xHHHH;".
KivString Utf16ToLatin1Html(int count, const unsigned short* units, bool useNames);

// The 258 entity names in table order; codes, when given, receives their
// code points at the same positions.
KivStringVector HtmlEntityList(NumVector<unsigned short>* codes);

#endif
