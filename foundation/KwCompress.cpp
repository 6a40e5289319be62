#include "foundation/KwCompress.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "foundation/KwProgress.h"
#include "platform/CFile.h"

namespace {

// Reports the position and asks whether to stop; true means stop.
bool ReportAndPoll(KwZStreamContext& c, uint64_t done, uint64_t total) {
  if (!c.progress) return false;
  c.progress->SetPos(static_cast<int64_t>(done), static_cast<int64_t>(total));
  if (c.progress->IsCancelled()) {
    c.cancelled = true;
    return true;
  }
  return false;
}

uint32_t MemoryReader(uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  const uint64_t n = std::min<uint64_t>(count, c.sourceSize - c.taken);
  if (n) std::memcpy(buffer, c.sourceMemory + c.taken, static_cast<size_t>(n));
  c.taken += n;
  if (ReportAndPoll(c, c.taken, c.sourceSize)) return 0;
  return static_cast<uint32_t>(n);
}

void MemoryWriter(const uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  // A capacity of 0 holds nothing: the bytes are only counted, never written.
  const uint64_t fits = c.produced >= c.capacity ? 0 : std::min<uint64_t>(count, c.capacity - c.produced);
  if (fits) std::memcpy(c.targetMemory + c.produced, buffer, static_cast<size_t>(fits));
  c.produced += count;
}

uint32_t FileReader(uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  const uint32_t n = c.sourceFile->Read(buffer, count);
  c.taken += n;
  if (ReportAndPoll(c, c.sourceFile->GetPosition(), c.sourceFile->GetLength())) return 0;
  return n;
}

void FileWriter(const uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  c.targetFile->Write(buffer, count);
  c.produced += count;
}

// Runs a driver and turns its status into the byte-count result. A file exception from
// a writer ends the run as a failure.
template <class Driver>
uint64_t Run(Driver driver, KwZStreamContext& c, int* error) {
  int status;
  try {
    status = driver(c);
  } catch (const CFileException&) {
    status = Z_ERRNO;
  }
  if (error) *error = status;
  return status == Z_OK ? c.produced : 0;
}

KwZStreamContext MemoryContext(const void* in, uint64_t inSize, KwProgress* progress) {
  KwZStreamContext c;
  c.sourceMemory = static_cast<const uint8_t*>(in);
  c.sourceSize = in ? inSize : 0;
  c.progress = progress;
  return c;
}

auto Deflating(KwZReadFn read, KwZWriteFn write) {
  return [=](KwZStreamContext& c) { return KwDeflateStream(read, write, Z_DEFAULT_COMPRESSION, c); };
}
auto Inflating(KwZReadFn read, KwZWriteFn write) {
  return [=](KwZStreamContext& c) { return KwInflateStream(read, write, c); };
}

}  // namespace

namespace {

// The loop both drivers share: `fill` reads input when the stream wants it, `step` runs
// one deflate or inflate call and answers 1 at the end of the stream, 0 to go on, or a
// failing status; full output chunks and the final part go to the write callback.
template <class Fill, class Step>
int Drive(z_stream& z, int (*end)(z_streamp), KwZWriteFn write, KwZStreamContext& context, Fill fill, Step step) {
  uint8_t out[kKwZChunk];
  z.next_out = out;
  z.avail_out = kKwZChunk;
  try {
    for (;;) {
      if (z.avail_in == 0) fill();
      const int state = step();
      if (state == 1) break;
      if (state != 0) {
        end(&z);
        return state;
      }
      if (z.avail_out == 0) {
        write(out, kKwZChunk, context);
        z.next_out = out;
        z.avail_out = kKwZChunk;
      }
    }
    write(out, kKwZChunk - z.avail_out, context);
  } catch (...) {
    end(&z);
    throw;
  }
  return end(&z);
}

}  // namespace

int KwDeflateStream(KwZReadFn read, KwZWriteFn write, int level, KwZStreamContext& context) {
  z_stream z{};
  const int status = deflateInit(&z, level);
  if (status != Z_OK) return status;
  uint8_t in[kKwZChunk];
  int flush = Z_NO_FLUSH;
  auto fill = [&] {
    if (flush != Z_NO_FLUSH) return;
    const uint32_t n = read(in, kKwZChunk, context);
    z.next_in = in;
    z.avail_in = n;
    if (n < kKwZChunk) flush = Z_FINISH;  // a short read ends the source
  };
  auto step = [&] {
    if (context.cancelled) return Z_BUF_ERROR;
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_END) return 1;
    return (result == Z_OK || result == Z_BUF_ERROR) ? 0 : result;
  };
  return Drive(z, deflateEnd, write, context, fill, step);
}

int KwInflateStream(KwZReadFn read, KwZWriteFn write, KwZStreamContext& context) {
  z_stream z{};
  const int status = inflateInit(&z);
  if (status != Z_OK) return status;
  uint8_t in[kKwZChunk];
  bool sourceDone = false;
  auto fill = [&] {
    if (sourceDone) return;
    const uint32_t n = read(in, kKwZChunk, context);
    z.next_in = in;
    z.avail_in = n;
    sourceDone = n == 0;
  };
  auto step = [&] {
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) return 1;
    // Z_BUF_ERROR only means "no progress": more input or more room fixes it, unless
    // the source is dry (a truncated stream or a cancel).
    if (result == Z_BUF_ERROR) return (sourceDone && z.avail_out != 0) ? Z_BUF_ERROR : 0;
    return result;
  };
  return Drive(z, inflateEnd, write, context, fill, step);
}

uint64_t KwDeflateMem(const void* in, uint64_t inSize, void* out, uint64_t capacity, KwProgress* progress,
                      int* error) {
  KwZStreamContext c = MemoryContext(in, inSize, progress);
  c.targetMemory = static_cast<uint8_t*>(out);
  c.capacity = capacity;
  return Run(Deflating(MemoryReader, MemoryWriter), c, error);
}

uint64_t KwInflateMem(const void* in, uint64_t inSize, void* out, uint64_t capacity, KwProgress* progress,
                      int* error) {
  KwZStreamContext c = MemoryContext(in, inSize, progress);
  c.targetMemory = static_cast<uint8_t*>(out);
  c.capacity = capacity;
  return Run(Inflating(MemoryReader, MemoryWriter), c, error);
}

uint64_t KwDeflateFile(CFile* target, CFile* source, KwProgress* progress, int* error) {
  if (!target || !source || source->GetLength() == 0) return 0;
  KwZStreamContext c;
  c.sourceFile = source;
  c.targetFile = target;
  c.progress = progress;
  return Run(Deflating(FileReader, FileWriter), c, error);
}

uint64_t KwInflateFile(CFile* target, CFile* source, KwProgress* progress, int* error) {
  if (!target || !source || source->GetLength() == 0) return 0;
  KwZStreamContext c;
  c.sourceFile = source;
  c.targetFile = target;
  c.progress = progress;
  return Run(Inflating(FileReader, FileWriter), c, error);
}

uint64_t KwDeflateMemToFile(const void* in, uint64_t inSize, CFile* target, KwProgress* progress, int* error) {
  if (!target) return 0;
  KwZStreamContext c = MemoryContext(in, inSize, progress);
  c.targetFile = target;
  return Run(Deflating(MemoryReader, FileWriter), c, error);
}

uint64_t KwInflateFileToMem(CFile* source, void* out, uint64_t capacity, KwProgress* progress, int* error) {
  if (!source) return 0;
  KwZStreamContext c;
  c.sourceFile = source;
  c.targetMemory = static_cast<uint8_t*>(out);
  c.capacity = capacity;
  c.progress = progress;
  return Run(Inflating(FileReader, MemoryWriter), c, error);
}

uint64_t KwCompressBound(uint64_t inSize) { return compressBound(static_cast<uLong>(inSize)); }

uint64_t KwCompress(void* out, const void* in, uint64_t inSize, KwProgress* progress) {
  const uint64_t capacity = KwCompressBound(inSize);
  const uint64_t produced = KwDeflateMem(in, inSize, out, capacity, progress);
  return produced > capacity ? 0 : produced;
}

uint64_t KwUncompress(void* out, const void* in, uint64_t inSize, uint64_t capacity, KwProgress* progress) {
  return KwInflateMem(in, inSize, out, capacity, progress);
}

uint64_t KwCompressFile(CFile* target, CFile* source, KwProgress* progress) {
  return KwDeflateFile(target, source, progress);
}

uint64_t KwUncompressFile(CFile* target, CFile* source, KwProgress* progress) {
  return KwInflateFile(target, source, progress);
}

uint64_t KwUncompressFileToMem(CFile* source, void* out, uint64_t capacity, KwProgress* progress, int* error) {
  return KwInflateFileToMem(source, out, capacity, progress, error);
}
