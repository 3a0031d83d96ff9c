// The JPEG header reader: size, sample precision, colour and coding process
// of JPEG data, read from its marker segments up to the first start of scan,
// from an open file or from bytes in memory.
#ifndef VKB_BASE_IO_KIVJPEGPARSER_H
#define VKB_BASE_IO_KIVJPEGPARSER_H

class KivString;
class UIStream;

// The C library's stream type, named through glibc's tag so that this header
// need not include <cstdio> (the same declaration as the C library's).
typedef struct _IO_FILE FILE;

// Reads the file from its present position when file is not null (it is
// neither rewound nor closed), else the bytes. Every output may be null;
// all are cleared first. True when a start of scan or end of image is
// reached; false with the reason in error otherwise. Outputs stored by a
// start-of-frame segment before a failure stay stored. flags is 2 for three
// or more components, else 0 (the colour bit of imageTypeAsString).
bool readHeaderJpeg(FILE* file, const KivString& bytes, int* width, int* height, int* precision,
                    unsigned* flags, KivString* error, KivString* process);

// The marker-level steps of readHeaderJpeg; each answers false with the
// reason in error (when given) and never reads past the end of the input.
// The code of the next marker, past any garbage and 0xFF fill bytes.
bool next_marker(UIStream& stream, int& marker, KivString* error);
// Skips a segment by its 2-byte big-endian length, which counts itself.
bool skip_variable(UIStream& stream, KivString* error);
// Reads and drops a comment (or application-12) segment.
bool process_COM(UIStream& stream, KivString* error);

#endif
