#pragma once
// zlib streams between memory blocks and files, in 4 KiB chunks, with progress and
// cancel through a KwProgress. The data is a plain zlib stream (RFC 1950) at the default
// level with nothing of the program's own around it; a caller that needs the plain size
// later stores it itself.
#include <cstddef>
#include <cstdint>

class CFile;
class KwProgress;

// What one call hands to its read and write callbacks.
struct KwZStreamContext {
  const uint8_t* sourceMemory = nullptr;
  uint8_t* targetMemory = nullptr;
  CFile* sourceFile = nullptr;
  CFile* targetFile = nullptr;
  uint64_t sourceSize = 0;
  uint64_t taken = 0;
  uint64_t produced = 0;
  uint64_t capacity = 0;  // 0 = unlimited
  KwProgress* progress = nullptr;
  bool cancelled = false;  // set by a reader when the progress object asked to stop
};

// Delivers up to `count` bytes; 0 at the end of the source or on cancel.
using KwZReadFn = uint32_t (*)(uint8_t* buffer, uint32_t count, KwZStreamContext& context);
// Takes all `count` bytes.
using KwZWriteFn = void (*)(const uint8_t* buffer, uint32_t count, KwZStreamContext& context);

inline constexpr uint32_t kKwZChunk = 4096;

// The drivers: 0 (Z_OK) on success, else the first failing zlib status. A cancel gives
// Z_BUF_ERROR (-5) in both directions, so a stopped run is never taken for a whole one.
int KwDeflateStream(KwZReadFn read, KwZWriteFn write, int level, KwZStreamContext& context);
int KwInflateStream(KwZReadFn read, KwZWriteFn write, KwZStreamContext& context);

// The rest return the bytes produced (0 when the status is not 0) and put the status in
// `error` when it is given. A memory target never overflows: bytes beyond `capacity`
// are dropped but counted, so a result above the capacity means the output did not fit.
uint64_t KwDeflateMem(const void* in, uint64_t inSize, void* out, uint64_t capacity, KwProgress* progress,
                      int* error = nullptr);
uint64_t KwInflateMem(const void* in, uint64_t inSize, void* out, uint64_t capacity, KwProgress* progress,
                      int* error = nullptr);
// 0 at once (error untouched) when the source file is empty. Target first.
uint64_t KwDeflateFile(CFile* target, CFile* source, KwProgress* progress, int* error = nullptr);
uint64_t KwInflateFile(CFile* target, CFile* source, KwProgress* progress, int* error = nullptr);
uint64_t KwDeflateMemToFile(const void* in, uint64_t inSize, CFile* target, KwProgress* progress,
                            int* error = nullptr);
uint64_t KwInflateFileToMem(CFile* source, void* out, uint64_t capacity, KwProgress* progress, int* error = nullptr);

// The room KwCompress needs for `inSize` plain bytes (zlib's compressBound).
uint64_t KwCompressBound(uint64_t inSize);
// Deflates into `out`, which must hold KwCompressBound(inSize) bytes; the size of the
// stream, or 0 when it failed or did not fit.
uint64_t KwCompress(void* out, const void* in, uint64_t inSize, KwProgress* progress);
uint64_t KwUncompress(void* out, const void* in, uint64_t inSize, uint64_t capacity, KwProgress* progress);
uint64_t KwCompressFile(CFile* target, CFile* source, KwProgress* progress);
uint64_t KwUncompressFile(CFile* target, CFile* source, KwProgress* progress);
uint64_t KwUncompressFileToMem(CFile* source, void* out, uint64_t capacity, KwProgress* progress,
                               int* error = nullptr);
