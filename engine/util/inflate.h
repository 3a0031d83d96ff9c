// The engine's own deflate decoder (RFC 1951): multi-level Huffman look-up
// tables of packed entries, and the stream decoder from memory straight
// into the caller's block, or over a pluggable byte source and sink
// (memory, or the shared gzip/zip state) in window-sized pieces.
#ifndef VKB_ENGINE_UTIL_INFLATE_H
#define VKB_ENGINE_UTIL_INFLATE_H

#include <cstddef>  // for size_t
#include <cstdint>  // for uint32_t

// Size of the sliding window; a window buffer handed to the decoder holds
// at least this many bytes.
enum { INFLATE_WSIZE = 32768 };

// One entry of a decoding table, packed in 32 bits: the bits it consumes,
// the code's own bits, its kind (literal, end of block, length or distance
// with extra bits, link to a sub-table, invalid code) and its value.
typedef uint32_t huft;

// Builds the table of the canonical code whose n code lengths are b[]:
// values below s are literals (256: end of block), the others take base
// d[value - s] and extra bits e[value - s]. *m is the requested first-level
// width on entry and the width used on return. Result: 0 success (*t null
// when every length is 0), 1 incomplete code (one code of length 1 is
// complete enough: 0), 2 over-subscribed code or bad input, 3 out of memory.
// With result 0 or 1 the table in *t is the caller's (huft_free).
int huft_build(const unsigned* b, unsigned n, unsigned s,
               const unsigned short* d, const unsigned char* e, huft** t,
               int* m);
void huft_free(huft* t);

// Where one deflate stream reads its bytes and sends its output.
struct S_INFLATEIO {
  const unsigned char* next = nullptr;  // next unread compressed byte
  const unsigned char* end = nullptr;   // end of the bytes available now
  // Makes more input available by resetting next and end; 0 at the end of
  // input or after a read error (the stream then fails as truncated).
  int (*refill)(S_INFLATEIO* io) = nullptr;
  // Takes n decoded bytes; 0 stops the decoding with a data error.
  int (*flush)(S_INFLATEIO* io, const unsigned char* bytes, unsigned n) =
      nullptr;
  void* user = nullptr;
  // Output bytes the stream may produce; more fails the stream (result 1)
  // before the excess reaches flush.
  unsigned long long outLimit = ~0ULL;
  unsigned long long outCount = 0;  // bytes handed to flush so far
};

// Decodes one deflate stream through io, in pieces of at most
// INFLATE_WSIZE bytes that are handed to io->flush from window (at least
// INFLATE_WSIZE bytes); the history lives in a buffer of the decoder's own.
// Result 0 when the stream ended with a final block,
// otherwise the code of the first failed block: 1 data error (including
// truncated input and output beyond io->outLimit), 2 reserved block type
// or over-subscribed code, 3 out of memory. On success io->next is the
// first byte after the stream.
int inflateStream(S_INFLATEIO* io, unsigned char* window);

// Decodes the deflate stream in in[0..inLen) straight into out[0..outCap),
// which is the history too; output beyond outCap fails the stream (result
// 1). Returns the results of inflateStream; on success *outLen is the output length and
// *inUsed (when not null) the bytes of the stream.
int inflateBuffer(const unsigned char* in, size_t inLen, unsigned char* out,
                  size_t outCap, size_t* outLen, size_t* inUsed);

// Decodes the deflate data at inbuf[inptr] of the shared gzip/zip state
// through window and flush_window, leaving inptr on the first byte after
// the stream. Results as inflateStream.
int inflateX();

// Test hook: decodes with the portable hot loop even where the processor
// has the shifts the other build uses (false: the choice by processor
// again). The program never calls it.
void inflateUsePortableLoop(bool portable);

#endif
