// Block compressor: MemCompress stores an array of fixed-size records as its
// table of distinct records plus a canonical minimum-redundancy code of the
// record sequence, or plainly when that is not smaller, and reads such blocks
// back from untrusted bytes without ever reading past their end.
#ifndef VKB_BASE_IO_MEMCOMPRESS_H
#define VKB_BASE_IO_MEMCOMPRESS_H

class KivString;
class OBinStream;
class IBinStream;

// One distinct record, in order of first occurrence.
struct UniqRecord {
  int count = 0;                        // occurrences
  const unsigned char* data = nullptr;  // first occurrence in the source
  unsigned int code = 0;                // canonical code, right-aligned
  int codeLength = 0;                   // bits
};

// One distinct record as the code-length computation sees it.
struct HuffNode {
  int index = 0;  // into the UniqRecord table
  int count = 0;  // occurrences
};
inline bool operator<(const HuffNode& a, const HuffNode& b) { return a.count < b.count; }

class MemCompress {
public:
  enum Option { ComputeEntropy = 1 };  // bits of the option flags
  static constexpr int MaxCodeLength = 24;

  explicit MemCompress(int options = 0);
  ~MemCompress();
  MemCompress(const MemCompress&) = delete;
  MemCompress& operator=(const MemCompress&) = delete;

  // The stored block of count records of n bytes, `stride` apart (0: n).
  // Empty for count 0; null for bad arguments or a code above 24 bits.
  static KivString compress(int count, const void* data, unsigned long n, unsigned long stride,
                            unsigned long width);
  // Restore count records into dst; false when the block is rejected.
  static bool decompress(const KivString& block, int count, void* dst, unsigned long n,
                         unsigned long stride, unsigned long width);
  static bool decompress(const unsigned char* block, int count, void* dst, unsigned long n,
                         unsigned long stride, unsigned long width, unsigned long blockLength,
                         void* unused);

  bool setData(int count, const void* data, unsigned long n, unsigned long stride,
               unsigned long width);
  int uncompressedSize() const;
  int compressedSize() const { return compressedSize_; }
  bool writeCompressed(unsigned char* out);
  bool writeUncompressed(unsigned char* out) const;
  KivString statistics() const;
  void clear();

  static void calcCodeLengths(int n, int* weights);
  static bool writeBinaryLengthStat(OBinStream* os, int L, int number);
  static bool readBinaryLengthStat(IBinStream* is, int L, int& number);
  static int sizeBinaryLengthHeaderUniqs24(int Lmax);

private:
  struct Analysis;

  void buildDictionary();
  void sortDistinctRecords();
  bool computeCodeLengths();
  void writeCodeHeader(OBinStream* os);
  unsigned char* writeBitStream(unsigned char* out) const;

  Analysis* a_ = nullptr;
  int options_;
  int headerSize_ = 0;      // header plus distinct records
  int compressedSize_ = 0;  // the whole compressed form
  int maxCodeLength_ = 0;
};

#endif
