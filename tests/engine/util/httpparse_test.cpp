// Tests of the HTTP response readers on bytes: headers complete, missing
// or bad; the chunked decoder fed whole and byte by byte; the proxy
// setting; Base64 of credentials.
#include "engine/util/httpparse.h"

#include <gtest/gtest.h>

#include <string>

namespace httpparse_test {

// Header names and the chunked coding are matched without regard to case, and chunked is found
// behind gzip in a list. The return value is the length of the head including its blank line, so
// here it is the text size less the 4 bytes of "body".
TEST(HttpHead, ParsesStatusLengthChunksAndCookies) {
  std::string text =
      "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 12\r\nTransfer-Encoding: gzip, Chunked\r\n"
      "Set-Cookie: a=1; Path=/\r\nset-cookie: b=2\r\nLocation: /x\r\n\r\nbody";
  S_HTTPHEAD h;
  EXPECT_EQ(httpParseHead(text.data(), static_cast<long long>(text.size()), &h),
            static_cast<long long>(text.size()) - 4);
  EXPECT_EQ(h.status, 200);
  EXPECT_EQ(h.contentLength, 12);
  EXPECT_EQ(h.chunked, 1);
  EXPECT_EQ(h.location, "/x");
  ASSERT_EQ(h.cookies.size(), 2u);
  EXPECT_EQ(h.cookies[1], "b=2");
  // parse_http_response points at the body and appends the cookies.
  int status;
  long long length;
  std::vector<std::string> cookies{"earlier"};
  // The list already holds one entry, so the count of 3 shows that the two cookies of the response
  // are added and the earlier one is kept.
  EXPECT_EQ(parse_http_response(text.data(), static_cast<long long>(text.size()), &status, &length,
                                &cookies),
            text.data() + text.size() - 4);
  EXPECT_EQ(cookies.size(), 3u);
}

// The result has three meanings: 0 asks for more bytes, -1 refuses the head, and a positive number
// is its length. "HTTP/1.0 200" is 12 bytes and the two line ends add 4, giving 16, so a missing
// reason phrase is allowed. The last case has no blank line either, yet gives -1 instead of 0,
// because a head past HTTP_HEADER_LIMIT must not keep the caller waiting for more.
TEST(HttpHead, IncompleteAndBadHeaders) {
  struct Case {
    std::string text;
    long long result;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nA: b\r\n", 0},
      {"HTT", 0},
      {"HTTP/1.0 200 OK\n\n", 0},  // LF only: never complete
      {"garbage\r\n\r\n", -1},
      {"HTTP/1.0 2x0 OK\r\n\r\n", -1},
      {"HTTP/1.0 2000 OK\r\n\r\n", -1},
      {"HTTP/1.0 099 Low\r\n\r\n", -1},
      {"HTTP/1.0 200 OK\r\nContent-Length: 1x\r\n\r\n", -1},
      {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", -1},
      {"HTTP/1.0 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", -1},
      {"HTTP/1.0 200\r\n\r\n", 16},
      {"HTTP/1.0 200 OK\r\nX: " + std::string(HTTP_HEADER_LIMIT, 'a'), -1},
  };
  for (const Case& c : cases) {
    S_HTTPHEAD h;
    EXPECT_EQ(httpParseHead(c.text.data(), static_cast<long long>(c.text.size()), &h), c.result)
        << c.text.substr(0, 60);
  }
}

// Decodes the text whole or byte by byte; "<bad>" for a refusal and
// "<open>" when the last chunk never came.
std::string dechunk(const std::string& in, bool bytewise) {
  // The decoder's state lives in this object across calls, so a size line or a chunk may be cut
  // anywhere between two pieces.
  S_HTTPCHUNK c;
  std::string out;
  // Decoded data is never longer than its input, and the extra byte keeps the buffer from being
  // empty.
  std::string buf(in.size() + 1, '\0');
  size_t step = bytewise ? 1 : in.size();
  for (size_t at = 0; at < in.size(); at += step) {
    long long n = httpDechunk(&c, in.data() + at, static_cast<long long>(std::min(step, in.size() - at)), &buf[0]);
    // Bytes decoded before the fault are dropped, so "5\r\nhelloXX" gives "<bad>" and not "hello".
    if (n < 0) return "<bad>";
    out.append(buf.data(), static_cast<size_t>(n));
  }
  return c.done ? out : out + "<open>";
}

// Sizes are hexadecimal, so "A" announces ten bytes, and text after a semicolon is skipped.
// Trailer lines and bytes behind the end add nothing to the output. Among the refusals are a size
// too large for a signed 64-bit count, a CR without its LF, and a size line with 5000 bytes of
// extension.
TEST(HttpChunks, DecodeAndRefuseBadSizes) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n", "hello world"},
      {"A\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\nignored", "0123456789"},
      {"5\r\nhello\r\n", "hello<open>"},
      {"5\r\nhel", "hel<open>"},
      {"\r\n", "<bad>"},
      {"zz\r\nhello\r\n0\r\n\r\n", "<bad>"},
      {"5\r\nhelloXX", "<bad>"},
      {"fffffffffffffffff\r\n", "<bad>"},
      {"5\rX", "<bad>"},
      {"1;" + std::string(5000, 'e') + "\r\n", "<bad>"},
  };
  for (const Case& c : cases) {
    // Both ways of feeding must agree; the bytewise run also parts each CR from its LF.
    EXPECT_EQ(dechunk(c.in, false), c.out) << c.in.substr(0, 40);
    EXPECT_EQ(dechunk(c.in, true), c.out) << c.in.substr(0, 40);
  }
}

TEST(HttpProxy, SplitsUserPasswordHostAndPort) {
  struct Case {
    const char* text;
    int result;
    const char* user;
    const char* password;
    const char* host;
    int port;
  } cases[] = {
      {"u:p@proxy", 1, "u", "p", "proxy", 8080},
      {"proxy:3128", 1, "", "", "proxy", 3128},
      {"u@proxy:1", 1, "u", "", "proxy", 1},
      {"proxy:70000", 0, "", "", "proxy", 8080},
  };
  for (const Case& c : cases) {
    std::string user, password, host;
    // Starting from 0 shows that the 8080 expected below is written by parseProxy itself. It
    // stands when no port is given, and also for 70000, which is above 65535 and makes the result
    // 0 although the host is still filled in.
    int port = 0;
    EXPECT_EQ(parseProxy(c.text, &user, &password, &host, &port), c.result) << c.text;
    EXPECT_EQ(user, c.user) << c.text;
    EXPECT_EQ(password, c.password) << c.text;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(HttpBase64, CredentialsOnOneLine) {
  EXPECT_EQ(base64Text("u:p"), "dTpw");
  // 19 bytes are six groups of three and one byte over, hence the two padding signs.
  EXPECT_EQ(base64Text("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  // 300 bytes become 400 characters, well past the 76 at which MIME encoders break lines; a break
  // here would split the header that carries the credentials.
  EXPECT_EQ(base64Text(std::string(300, 'a')).find('\n'), std::string::npos);
}

}  // namespace httpparse_test
