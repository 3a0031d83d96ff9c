// Tests of the expression lexer: the token stream of texts (comments,
// numbers, quoted literals with escapes and options, operators and their
// compound form, unreadable characters), the operator table and its texts,
// the single-character table, the markup style and the line-oriented reads.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kiveval.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "tests/base/values/testvalues.h"

namespace kiveval_scan_test {

using testvalues::str;

// One token as text: V<type>:<text>, I:<name>, O<code>[=<assign>], C:<char>.
std::string describe(const Lexem& lx) {
  // The type name in front of a value keeps apart what the text alone would not: "1." and "1e3"
  // read as VReal:1 and VReal:1000, which look like integers once printed.
  switch (lx.kind) {
    case LexemKind::Value:
      return "V" + str(KivVariant::typeName(lx.value.type())) + ":" + str(lx.value.toString());
    case LexemKind::Identifier: return "I:" + str(lx.value.toString());
    case LexemKind::Operator:
      // A negative assignOp means a plain operator. For a compound one the code behind the equals
      // sign is the operator applied: "a+=b" prints O23=0 and "a~=b" prints O23=21.
      return "O" + std::to_string(lx.op) +
             (lx.assignOp >= 0 ? "=" + std::to_string(lx.assignOp) : std::string());
    // For a character token op holds the character itself, not an operator code, so it is cast
    // back for printing.
    case LexemKind::Char: return std::string("C:") + static_cast<char>(lx.op);
    case LexemKind::End: return "E";
  }
  return "?";
}

// Every token up to the first End, blank-separated, End included.
std::string tokens(Scaner& s) {
  std::string out;
  // The bound ends the loop even if the lexer stopped producing End. The result would then be 100
  // tokens without a final E, which fails the comparison instead of hanging the test.
  for (int guard = 0; guard < 100; ++guard) {
    Lexem lx = s.getLexem(true);
    if (!out.empty()) out += " ";
    out += describe(lx);
    if (lx.kind == LexemKind::End) break;
  }
  return out;
}

// Builds its own scanner for callers that need another syntax style; the overload above continues
// from wherever the given scanner stands.
std::string tokens(const char* text, SyntaxStyle style = ExpressionStyle) {
  Scaner s(text, false, style);
  return tokens(s);
}

struct Case {
  const char* text;
  const char* expected;
};

// Expected streams stop at the first E, so for an unreadable token the tokens before it are
// checked as well: "a \f b" must still give I:a.
TEST(KivEvalScan, TokenStreams) {
  const Case cases[] = {
      // comments
      {"a # note", "I:a E"},
      {"#* x #* y *# z *# 1", "VInt:1 E"},
      {"a /* open", "I:a E"},
      {"1 /* a */ 2", "VInt:1 VInt:2 E"},
      {"#* open #* inner *# still open", "E"},
      {"", "E"},
      {" \t\r\n", "E"},
      // numbers
      // integers keep every bit of 64; beyond them they are reals
      {"3000000000", "VInt:3000000000 E"},
      {"4294967297", "VInt:4294967297 E"},
      {"9223372036854775807", "VInt:9223372036854775807 E"},
      {"9223372036854775808", "VReal:9.22337e+18 E"},
      {"99999999999999999999", "VReal:1e+20 E"},
      {"0x1F", "VInt:31 E"},
      {"0xffffffff", "VInt:4294967295 E"},
      {"0x7fffffffffffffff", "VInt:9223372036854775807 E"},
      {"0x10000000000000000", "VReal:1.84467e+19 E"},
      {"5x1F", "VInt:5 E"},
      {"1e3", "VReal:1000 E"},
      {"1.", "VReal:1 E"},
      {"2.5E-1", "VReal:0.25 E"},
      {"12L", "E"},
      {".5", "C:. VInt:5 E"},
      {"007", "VInt:7 E"},
      // quoted literals
      {"'it''s'", "VString:it's E"},
      {"'ab", "VString:ab E"},
      {"'a\nb'", "E"},
      {"`a\nb`", "E"},
      {"`x`", "C:` E"},
      {"\"a\\tb\"", "VString:a\tb E"},
      {"\"\\65\\x41\"", "VString:AA E"},
      {"\"say \\\"hi\\\"\"", "VString:say \"hi\" E"},
      {"\"two\nlines\"", "VString:two\nlines E"},
      {"\"open", "VString:open E"},
      {"\"end\\", "VString:end E"},
      // words
      {"yes no true false Yes", "VLogical:1 VLogical:0 VLogical:1 VLogical:0 I:Yes E"},
      {"x in y shl 2 shr 1", "I:x O26 I:y O8 VInt:2 O9 VInt:1 E"},
      {"_a1 b\\-c", "I:_a1 I:b-c E"},
      // operators
      {"a+=b", "I:a O23=0 I:b E"},
      {"a~=b", "I:a O23=21 I:b E"},
      {"a!=b", "I:a O18 I:b E"},
      {"a ++ b", "I:a O0 I:b E"},
      {"a--b", "I:a C:- I:b E"},
      {"x <-> y", "I:x O28 I:y E"},
      {"x<-1", "I:x O11 O1 VInt:1 E"},
      {"a!inb", "I:a O27 I:b E"},
      {"! !! !~ !~^ !~~ !~$", "O16 O17 O22 O40 O38 O42 E"},
      {"~ ~^ ~~ ~$", "O21 O39 O37 O41 E"},
      {"// /// ** % %% && || -> :: << >> <= >=",
       "O19 O20 O25 O31 O35 O6 O7 O29 O36 O32 O30 O13 O14 E"},
      {"== => ==> =:", "O10 O24 C:= C:= E"},
      {"= : ? $ ( ) [ ] { } , ; @ ^", "O23 C:: C:? C:$ C:( C:) C:[ C:] C:{ C:} C:, C:; C:@ C:^ E"},
      {"**=", "O23=25 E"},
      // unreadable characters end the stream there
      {"a \xC3\xA9 b", "I:a E"},
      {"a \f b", "I:a E"},
      // line continuations
      {"\\\n b", "E"},
      {"\\\nb", "I:b E"},
      {"\\\r\nb", "I:b E"},
  };
  for (const Case& c : cases) {
    Scaner s(c.text, true);
    // This reads the scanner to its end, so the Reset that follows has to bring back a finished
    // scanner, not a fresh one.
    EXPECT_EQ(tokens(s), c.expected) << c.text;
    // The same text again after Reset.
    s.Reset(c.text, false);
    EXPECT_EQ(tokens(s), c.expected) << "after Reset: " << c.text;
  }
}

TEST(KivEvalScan, EndStaysEnd) {
  Scaner s("a", true);
  EXPECT_EQ(s.getLexem(true).kind, LexemKind::Identifier);
  // Callers may ask again after the end: further reads repeat End and do not run past the text.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.getLexem(true).kind, LexemKind::End);
}

// The letters after the closing quote's colon are folded into one byte: ":in" gives 1 for i and 2
// for n, together 3. The colon and the letters are consumed, so the next token is the == operator.
TEST(KivEvalScan, SingleQuotedStringsCarryQualifierAndOptions) {
  Scaner s("'ab':in == x 'c':x \"d\":i", true);
  Lexem a = s.getLexem(true);
  ASSERT_EQ(a.kind, LexemKind::Value);
  EXPECT_EQ(str(a.value.toString()), "ab");
  EXPECT_EQ(a.value.qualifier(), 1);
  EXPECT_EQ(a.value.stringRef().optionByte(), 1 | 2);
  EXPECT_EQ(describe(s.getLexem(true)), "O10");
  EXPECT_EQ(describe(s.getLexem(true)), "I:x");
  // A ':' without option letters is a token of its own.
  Lexem c = s.getLexem(true);
  // The x after 'c': is no option letter, so the byte stays 0 and the colon must be handed back as
  // a token, followed by x as an identifier.
  EXPECT_EQ(c.value.stringRef().optionByte(), 0);
  EXPECT_EQ(describe(s.getLexem(true)), "C::");
  EXPECT_EQ(describe(s.getLexem(true)), "I:x");
  // Double-quoted strings take no options.
  Lexem d = s.getLexem(true);
  EXPECT_EQ(d.value.qualifier(), 0);
  EXPECT_EQ(describe(s.getLexem(true)), "C::");
  // Without parseStrings a literal's text is not kept.
  Scaner t("'q'", true);
  // The token is still recognised as a value here; its string is null rather than empty, which
  // callers can tell apart.
  EXPECT_TRUE(t.getLexem(false).value.stringRef().isNull());
}

TEST(KivEvalScan, EscapedNulAndLongTokensKeepTheirBytes) {
  Scaner s("\"a\\0b\"", true);
  Lexem lx = s.getLexem(true);
  // The three bytes are a, NUL and b. A length taken by searching for a terminator would be 1, so
  // the string has to carry its own count.
  EXPECT_EQ(lx.value.stringRef().length(), 3);
  EXPECT_EQ(s.quotedLength, 5);
  // A token longer than the first buffer grows it.
  std::string text = "'" + std::string(10000, 'x') + "'";
  Scaner t(text.c_str(), true);
  EXPECT_EQ(t.getLexem(true).value.stringRef().length(), 10000);
  // The 10000 characters and their two quotes make 10002, the least the buffer can hold after
  // reading this literal.
  EXPECT_GE(t.bufferCapacity, 10002);
}

// Text after an operator is treated differently by operator: "+x" and "+++" still give 0, while
// "shlx" and "==>" are refused with -1.
TEST(KivEvalScan, OperatorTable) {
  const struct {
    const char* text;
    int op;
  } cases[] = {
      {"+", 0},    {"+x", 0},   {"+++", 0}, {"-", 1},    {"->", 29},  {"--", -1},  {"!", 16},
      {"!!", 17},  {"!=", 18},  {"!~", 22}, {"!~$", 42}, {"!~^", 40}, {"!~~", 38}, {"!in", 27},
      {"%", 31},   {"%%", 35},  {"&", 4},   {"&&", 6},   {"*", 2},    {"**", 25},  {"/", 3},
      {"//", 19},  {"///", 20}, {":", -1},  {"::", 36},  {"<", 11},   {"<=", 13},  {"<<", 32},
      {"<->", 28}, {"=", 23},   {"==", 10}, {"=>", 24},  {"==>", -1}, {"=>:", -1}, {">", 12},
      {">=", 14},  {">>", 30},  {"in", 26}, {"shl", 8},  {"shr", 9},  {"sh", -1},  {"|", 5},
      {"||", 7},   {"~", 21},   {"~$", 41}, {"~^", 39},  {"~~", 37},  {"", -1},    {"shlx", -1},
      {"?", -1},   {"i", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str2op(c.text), c.op) << c.text;
    // Starting from 99, a value that is neither a code nor -1, shows that isOp writes its output
    // also when it returns false.
    int op = 99;
    EXPECT_EQ(isOp(c.text, &op), c.op >= 0) << c.text;
    EXPECT_EQ(op, c.op) << c.text;
  }
  // Every operator text the lexer makes reads back to its code.
  for (int op = 0; op < OpTypeCount; ++op) {
    // These codes are left out of the round trip. A text can lead back to one code only: "-" reads
    // as 1, so a second operator printed as "-" could not return to its own.
    bool madeByLexer =
        op != 15 && op != 33 && op != 34 && op != 43 && op != 44 && op != 45 && op != 46;
    if (!madeByLexer) continue;
    EXPECT_EQ(str2op(opStr[op]), op) << opStr[op];
  }
}

// An operator without a text gives an empty string that is not null, while codes outside the
// table, 47 and -1, give null. Callers can therefore tell a textless operator from a wrong code.
TEST(KivEvalScan, OperatorTexts) {
  EXPECT_EQ(str(KivEval::opAsString(OpOr)), "|");
  EXPECT_EQ(str(KivEval::opAsString(OpOrOr)), "||");
  EXPECT_EQ(str(KivEval::opAsString(OpMinus2)), "-");
  EXPECT_EQ(str(KivEval::opAsString(OpIndex)), "[i]");
  EXPECT_EQ(str(KivEval::opAsString(OpDollar)), "[$]");
  EXPECT_EQ(str(KivEval::opAsString(OpConditional)), "?");
  EXPECT_EQ(str(KivEval::opAsString(OpObject)), "{}");
  EXPECT_TRUE(KivEval::opAsString(OpEmpty).isEmpty());
  EXPECT_FALSE(KivEval::opAsString(OpEmpty).isNull());
  EXPECT_TRUE(KivEval::opAsString(47).isNull());
  EXPECT_TRUE(KivEval::opAsString(-1).isNull());
}

TEST(KivEvalScan, SingleCharacterTable) {
  Scaner s("", true);  // fills the table on first use
  const std::string singles = "+-*/{}()&|:;,=<>![].?~$^%#@`\\\r\n";
  int count = 0;
  for (int c = 0; c < 256; ++c) {
    // Blank, tab, quotes, letters and digits are absent from the list and must stay unmarked, as
    // must the codes from 128 up.
    bool expected = c != 0 && singles.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(Scaner::singleDivsTab[c] != 0, expected) << c;
    count += Scaner::singleDivsTab[c] != 0;
  }
  // The loop compares the table with the list; this fixes the size of the list too, so a character
  // added to both is noticed.
  EXPECT_EQ(count, 31);
  EXPECT_TRUE(Scaner::initsingleDivsTabReady);
}

TEST(KivEvalScan, MarkupStyle) {
  EXPECT_EQ(tokens("<!-- note --> a:b-c.d # x", MarkupStyle), "I:a:b-c.d C:# I:x E");
  EXPECT_EQ(tokens("a <!-- open", MarkupStyle), "I:a E");
  EXPECT_EQ(tokens("/* x */", MarkupStyle), "O3 O2 I:x O2 O3 E");
}

// Offsets in the source: a is at 0, bc at 4 and 5, the opening quote at 7, the line feed inside
// the literal at 9. After bc the position is 6 and its line starts at 2, hence column 4.
TEST(KivEvalScan, LinesColumnsAndMark) {
  Scaner s("a\n  bc\n\"x\ny\" z", true);
  s.getLexem(true);
  EXPECT_EQ(s.line, 0);
  EXPECT_EQ(s.getLexem(true).kind, LexemKind::Identifier);
  EXPECT_EQ(s.mark, 1);  // before the skipped white space
  EXPECT_EQ(s.pos, 6);
  EXPECT_EQ(s.line, 1);
  EXPECT_EQ(s.column, 4);
  EXPECT_EQ(s.lineStart, s.source + 2);
  s.getLexem(true);  // the literal holds a line feed
  EXPECT_EQ(s.line, 3);
  EXPECT_EQ(s.previousLineStart, s.source + 7);
}

TEST(KivEvalScan, LineOrientedReads) {
  Scaner s("key=value;rest\nnext line\\\r\n joined\\x\nlast", true);
  // The read stops on the delimiter without consuming it, so pos is 3, the equals sign. The next
  // read names offset 4 to step over it.
  EXPECT_EQ(str(s.getUntilChar("=;", -1)), "key");
  EXPECT_EQ(s.pos, 3);
  EXPECT_EQ(str(s.getUntilChar(";", 4)), "value");
  // The body starts at the semicolon where the last read stopped and ends before the line feed,
  // which the caller has to skip.
  EXPECT_EQ(str(s.getUnixBody()), ";rest");
  s.pos++;  // over the line feed
  // A backslash before a line end joins the lines, and CR LF becomes a single line feed. A
  // backslash before another character, as in \x, is kept.
  EXPECT_EQ(str(s.getAliasBody()), "next line\n joined\\x");
  // A start beyond the text is limited to its end: the result is empty and pos becomes the length.
  EXPECT_EQ(str(s.getUntilChar("", 1000)), "");
  EXPECT_EQ(s.pos, s.length);
  // Reset returns the length of the new text and rewinds the position and the line count.
  EXPECT_EQ(s.Reset("xy", true), 2);
  EXPECT_EQ(s.pos, 0);
  EXPECT_EQ(s.line, 0);
}

TEST(KivEvalScan, TextHelpers) {
  EXPECT_STREQ(pfnz("00120"), "120");
  EXPECT_STREQ(pfnz("000"), "");
  EXPECT_TRUE(isIdent("a1b"));
  // This check is narrower than the lexer, which does take an underscore in a name such as _a1.
  EXPECT_FALSE(isIdent("a_b"));
  EXPECT_FALSE(isIdent("1a"));
  EXPECT_FALSE(isIdent(""));
  EXPECT_EQ(str(splitRword(KivString("left|right|x"))), "left");
  EXPECT_EQ(str(splitRword(KivString("plain"))), "plain");
  int flags = 0;
  EXPECT_TRUE(parse_regex_flag('i', flags));
  EXPECT_TRUE(parse_regex_flag('q', flags));
  EXPECT_FALSE(parse_regex_flag('x', flags));
  // Accepted letters add their bits to what is already set, i giving 1 and q giving 8; the refused
  // x leaves the flags alone.
  EXPECT_EQ(flags, 1 | 8);
}

}  // namespace kiveval_scan_test
