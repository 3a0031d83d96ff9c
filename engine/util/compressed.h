// Compressed input: the whole-file reader that recognises gzip, zip,
// compress, pack, LZH and bzip2 input by its leading bytes, the descriptor
// and offset entries, and the process-wide state the decoders share.
#ifndef VKB_ENGINE_UTIL_COMPRESSED_H
#define VKB_ENGINE_UTIL_COMPRESSED_H

#include <cstdint>

typedef unsigned char uch;
typedef unsigned short ush;
typedef unsigned long ulg;

enum {
  INBUFSIZ = 0x8000,   // input block
  INBUF_EXTRA = 64,    // spare bytes after the input block
  OUTBUFSIZ = 16384,   // output buffer of LZW
  OUTBUF_EXTRA = 2048, // spare bytes after it
  WSIZE = 0x8000,      // the deflate window; `window` holds twice as much
  DIST_BUFSIZE = 0x10000,
  PREV_SIZE = 0x10000  // entries of `prev` (16 bits each)
};

// The largest file in megabytes (10^6 bytes) that the readers load whole:
// the shell's maxFileSizeMb.
long long fileSizeLimitMb();

// Method codes of get_method.
enum {
  STORED = 0, COMPRESSED = 1, PACKED = 2, LZHED = 3, DEFLATED = 8,
  BZIP2ED = 1001
};

// ---- shared decompression state (one decoding at a time) ----
extern uch inbuf[INBUFSIZ + INBUF_EXTRA];
extern unsigned insize;          // valid bytes in inbuf
extern unsigned inptr;           // next byte of inbuf to read
extern int64_t bytes_in;         // input bytes read so far
extern uch window[2 * WSIZE];
extern uch outbuf[OUTBUFSIZ + OUTBUF_EXTRA];
extern uch d_buf[DIST_BUFSIZE];
extern ush prev[PREV_SIZE];
extern unsigned outcnt;          // bytes waiting in window or outbuf
extern int64_t bytes_out;        // output bytes produced so far
extern int ifd;                  // input descriptor
extern int ofd;                  // output descriptor; -1: memory block
extern char** ofd_buffer;        // memory output: the caller's block pointer
extern int64_t* len_buffer;      // memory output: its capacity
extern const char* ifname;       // input name for messages
extern int64_t ifile_size;
extern int method;
extern int (*work)(int in, int out);
// 0 at the start of a run, 1 after a reported error; decoders stop on 1.
extern int exit_code;
extern int pkzip, ext_header, decrypt;
extern int64_t header_bytes;
extern int part_nb, last_member;
extern int verbose;

// Reads up to INBUFSIZ bytes into inbuf and returns the first, or -1 when
// nothing could be read (reported first unless eof_ok).
int fill_inbuf(int eof_ok);
// The next input byte, or -1 at the end of input (reported as an error).
inline int get_byte() { return inptr < insize ? inbuf[inptr++] : fill_inbuf(0); }
// The next input byte, or -1 at the end of input without a message.
inline int try_byte() { return inptr < insize ? inbuf[inptr++] : fill_inbuf(1); }

// Send the outcnt bytes waiting in window (with CRC) or outbuf (without)
// to the output. 0 on success; 1 after a reported failure (exit_code 1),
// also when the memory output would pass its limit.
int flush_window();
int flush_outbuf();
// Writes all n bytes to fd; a failed write is reported. 0, or 1 on failure.
int write_buf(int fd, const void* bytes, unsigned n);
// CRC-32 of gzip and zip; null bytes reset the running value and give
// 0xffffffff; otherwise the CRC over everything since the reset.
ulg updcrc(const uch* bytes, unsigned n);

// "[1788] name: text"; exit_code = 1.
void error(const char* text);
void read_error();
void write_error();
void initialize_gzip_variables();
void clear_bufs();
void prepare_gzip();
void abort_gzip();
// Prints a/b as a signed percentage with one decimal and a line end.
void display_ratio(int64_t a, int64_t b, void* stream);

// ---- entries ----
// Recognises the format at the descriptor's position; the method code
// (-1: not recognised, or refused with a message and exit_code 1).
int get_method(int in);
// The decoder of gzip members and zip entries; 0 on success.
int unzip(int in, int out);

// The whole contents of the open file, decompressed when the leading bytes
// show a format; a heap block (one spare byte) owned by the caller, its
// length in *outLength; null after a reported failure.
char* readOrGunzip_frto(const char* name, int fd, int64_t* outLength,
                        const char* pattern, int firstLine, int lastLine);
char* readOrGunzip(const char* name, int fd, int64_t* outLength,
                   const char* pattern);
// Decompresses in to out, at most maxFileSizeMb of output; 1 on success,
// 0 on failure.
int unzipFileToFile(int in, int out, const char* name);
// Decompresses the entry whose local header is at offset into buffer of
// capacity bytes; 1 on success, 0 on failure (also when it does not fit).
int unzipFileAt(int fd, int64_t offset, int64_t capacity, char* buffer,
                const char* name);

// The key of enciphered plain files; the table loader sets it while it
// loads a table, null otherwise (such files then load as nothing).
extern const char* mcrypt_password;

#endif
