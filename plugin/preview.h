// What the viewer learns from a project's bytes before a reader runs: the
// kind of content, and the preview picture that a binary project file may
// carry right after its 48-byte header (found in the bytes received so far
// and turned into the image shown behind the loading frame).
#ifndef VKB_PLUGIN_PREVIEW_H
#define VKB_PLUGIN_PREVIEW_H

class KivString;
class KivImage;

// Answers of findProjectPreview.
enum {
  PreviewNone = 0,       // the data carries no preview
  PreviewFound = 1,      // the encoded image is in imageOut
  PreviewUndecided = 2   // too few bytes yet: ask again with more data
};

// Looks at the project bytes received so far. Data of 55 bytes or less and
// data that ends inside the preview's length or bytes are undecided; gzip
// data, a missing mark and a malformed length have no preview. The stored
// length never sizes anything beyond the bytes present.
int findProjectPreview(const KivString& data, KivString* imageOut);

// Builds the background image from encoded PNG or JPEG bytes: type and size
// from the bytes, flag byte 0 set to 8. False (image left empty) when the
// bytes are no readable PNG or JPEG.
bool makePreviewImage(const KivString& bytes, KivImage* image);

// Kinds of project content; the reader is chosen by it.
enum ProjectContent {
  ContentBinaryProject = 0,  // anything else
  ContentPdbText = 1,        // holds "\nATOM" or "\nHETATM", or starts with
                             // either record (wins over the molfile mark)
  ContentMolfileText = 2     // holds "\nM  END"
};

// The kind of the n bytes, searched whole (NUL bytes included).
ProjectContent projectContentKind(const char* bytes, long long n);

#endif
