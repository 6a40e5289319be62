// JPEG XR (HD Photo) through jxrlib. The library trusts its input, so a stream reaches it
// only after our own look at the container: the TIFF-like header, the directory inside the
// bytes, a picture size within the decoder limit and the coded data inside the bytes. Both
// directions run over a stream of our own in memory, so nothing touches a file.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwWIC.h"
#include "platform/KwLastError.h"

// jxrlib's headers declare Windows-like names of their own (and min and max as macros); they
// come last and are kept to this file.
#include <JXRGlue.h>
#undef min
#undef max

namespace kwimage {
namespace {

// The stream the library reads from or writes to: a view of the caller's bytes, or a
// growing block.
struct MemoryState {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<uint8_t>* out = nullptr;
  size_t pos = 0;
};

MemoryState& StateOf(WMPStream* s) { return *static_cast<MemoryState*>(s->state.pvObj); }
size_t SizeOf(const MemoryState& m) { return m.out ? m.out->size() : m.size; }

ERR StreamClose(WMPStream** s) {
  // The stream object belongs to the caller; the library only lets go of it.
  *s = nullptr;
  return WMP_errSuccess;
}
Bool StreamEos(WMPStream* s) { return StateOf(s).pos >= SizeOf(StateOf(s)); }
// The decoder reads ahead in whole packets: a read past the end gives what is there (as the
// library's own memory stream does) and leaves the rest of the buffer alone.
ERR StreamRead(WMPStream* s, void* buffer, size_t count) {
  MemoryState& m = StateOf(s);
  const size_t size = SizeOf(m);
  if (m.pos > size) return WMP_errBufferOverflow;
  const size_t n = std::min(count, size - m.pos);
  std::memcpy(buffer, (m.out ? m.out->data() : m.data) + m.pos, n);
  std::memset(static_cast<uint8_t*>(buffer) + n, 0, count - n);
  m.pos += n;
  return WMP_errSuccess;
}
ERR StreamWrite(WMPStream* s, const void* buffer, size_t count) {
  MemoryState& m = StateOf(s);
  if (!m.out) return WMP_errFileIO;
  try {
    if (m.out->size() < m.pos + count) m.out->resize(m.pos + count);
  } catch (const std::bad_alloc&) {
    return WMP_errOutOfMemory;
  }
  std::memcpy(m.out->data() + m.pos, buffer, count);
  m.pos += count;
  return WMP_errSuccess;
}
ERR StreamSetPos(WMPStream* s, size_t pos) {
  MemoryState& m = StateOf(s);
  if (!m.out && pos > m.size) return WMP_errBufferOverflow;
  m.pos = pos;
  return WMP_errSuccess;
}
ERR StreamGetPos(WMPStream* s, size_t* pos) {
  *pos = StateOf(s).pos;
  return WMP_errSuccess;
}

WMPStream MakeStream(MemoryState& state) {
  WMPStream s{};
  s.state.pvObj = &state;
  // Not the library's own memory stream: it would read that one's buffer fields directly.
  s.fMem = FALSE;
  s.Close = StreamClose;
  s.EOS = StreamEos;
  s.Read = StreamRead;
  s.Write = StreamWrite;
  s.SetPos = StreamSetPos;
  s.GetPos = StreamGetPos;
  return s;
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Directory entries the decoder needs; the others (descriptive and other metadata) are taken
// out of the directory before the library sees it, as its readers of them stop the program
// on values of an unexpected type.
bool DecoderTag(uint16_t tag) { return (tag >= 0xBC01 && tag <= 0xBC04) || (tag >= 0xBC80 && tag <= 0xBC83) || (tag >= 0xBCC0 && tag <= 0xBCC5); }

// The container: "II", 0xBC, version 1, the first directory's offset; directory entries of
// 12 bytes (tag, type, count, value). kWicOk, or a status with the reason set for anything
// the library should not be shown. The directory keeps only the entries the decoder needs.
int CheckContainer(std::vector<uint8_t>& b, int64_t& width, int64_t& height) {
  if (b.size() < 8 || b[0] != 'I' || b[1] != 'I' || b[2] != 0xBC || b[3] > 1)
    return Fail(kWicErrInit, "not a JPEG XR image");
  const uint32_t ifd = Le32(&b[4]);
  if (ifd < 8 || ifd > b.size() || b.size() - ifd < 2) return Fail(kWicErrInit, "the JPEG XR directory lies outside the data");
  const uint32_t count = Le16(&b[ifd]);
  if (count == 0 || (b.size() - ifd - 2) / 12 < count) return Fail(kWicErrInit, "the JPEG XR directory is cut short");
  uint64_t imageOffset = 0, imageBytes = 0;
  width = height = 0;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* e = &b[ifd + 2 + 12 * size_t(i)];
    const uint16_t tag = Le16(e), type = Le16(e + 2);
    const uint32_t n = Le32(e + 4);
    const uint32_t value = type == 3 && n == 1 ? Le16(e + 8) : Le32(e + 8);
    switch (tag) {
      case 0xBC80: width = value; break;
      case 0xBC81: height = value; break;
      case 0xBCC0: imageOffset = value; break;
      case 0xBCC1: imageBytes = value; break;
      // The library takes the whole value field as one of the eight orientations.
      case 0xBC02:
        if (n != 1 || Le32(e + 8) > 7) return Fail(kWicErrInit, "the JPEG XR orientation is not one of the eight");
        break;
      default: break;
    }
    if (!DecoderTag(tag)) continue;
    if (kept != i) std::memmove(&b[ifd + 2 + 12 * size_t(kept)], e, 12);
    ++kept;
  }
  b[ifd] = uint8_t(kept);
  b[ifd + 1] = uint8_t(kept >> 8);
  if (width <= 0 || height <= 0) return Fail(kWicErrSize, "the JPEG XR picture has no size");
  if (uint64_t(width) * uint64_t(height) > KwImagePixelLimit())
    return Fail(kWicErrNoMemory, "the JPEG XR picture is larger than the decoder limit");
  if (imageOffset < 8 || imageBytes == 0 || imageOffset > b.size() || imageBytes > b.size() - imageOffset)
    return Fail(kWicErrInit, "the JPEG XR coded data lies outside the data");
  return kWicOk;
}

// The quantiser of a quality 0..1 (1 lossless), interpolated in tenths as the reference
// encoder's 4:4:4 table does.
uint8_t QuantiserOf(float quality) {
  static constexpr uint8_t kTable[11] = {66, 59, 52, 48, 43, 37, 26, 16, 10, 5, 2};
  if (!(quality < 1.0f)) return 1;
  const float at = std::clamp(quality, 0.0f, 1.0f) * 10;
  const int i = std::min(int(at), 9);
  const float f = at - float(i);
  return uint8_t(std::lround(kTable[i] + (kTable[i + 1] - kTable[i]) * f));
}

}  // namespace

// The decoder opens a session per plane when it starts on the rows and closes it only after
// the last row; a stream that breaks off in between (or a turned picture it refuses after
// opening) leaves the session open, and releasing the decoder does not close it. A plane
// whose row count is still 0 did not finish, so its session is closed here.
void ReleaseDecodeSessions(PKImageDecode& decoder) {
  if (decoder.WMP.DecoderCurrMBRow == 0 && decoder.WMP.ctxSC) ImageStrDecTerm(decoder.WMP.ctxSC);
  if (decoder.WMP.DecoderCurrAlphaMBRow == 0 && decoder.WMP.ctxSC_Alpha) ImageStrDecTerm(decoder.WMP.ctxSC_Alpha);
  decoder.WMP.ctxSC = nullptr;
  decoder.WMP.ctxSC_Alpha = nullptr;
}

namespace {

// What the decoding process hands back ahead of the rows.
struct DecodeResult {
  int status;
  float dpiX, dpiY;
};

// The library's part of a decode: the checked bytes into top-down 24-bit rows of `stride`.
DecodeResult RunDecoder(std::vector<uint8_t>& bytes, int64_t width, int64_t height, uint8_t* rows, uint32_t stride) {
  MemoryState state{bytes.data(), bytes.size(), nullptr, 0};
  WMPStream stream = MakeStream(state);
  PKImageDecode* decoder = nullptr;
  PKFormatConverter* converter = nullptr;
  DecodeResult result{kWicErrInit, 0, 0};
  if (!Failed(PKImageDecode_Create_WMP(&decoder)) && !Failed(decoder->Initialize(decoder, &stream))) {
    I32 w = 0, h = 0;
    decoder->GetSize(decoder, &w, &h);
    result.status = kWicErrSize;
    if (w == width && h == height && !Failed(PKCodecFactory_CreateFormatConverter(&converter)) &&
        !Failed(converter->Initialize(converter, decoder, nullptr, GUID_PKPixelFormat24bppBGR))) {
      result.status = kWicErrCopy;
      const PKRect rect{0, 0, I32(width), I32(height)};
      if (!Failed(converter->Copy(converter, &rect, rows, stride))) {
        Float rx = 0, ry = 0;
        if (!Failed(decoder->GetResolution(decoder, &rx, &ry)) && rx > 0 && ry > 0) result.dpiX = rx, result.dpiY = ry;
        result.status = kWicOk;
      }
    }
  }
  if (converter) converter->Release(&converter);
  if (decoder) {
    ReleaseDecodeSessions(*decoder);
    decoder->Release(&decoder);
  }
  return result;
}

}  // namespace

// jxrlib's entropy decoder reads outside its tables on some damaged streams, which no look
// at the container can rule out. It therefore runs in a child process that writes the rows
// into memory shared with us: a stream that brings the decoder down is an error here, not
// the end of the program.
int DecodeWmp(KwImageStream& in, KwImageFrame& out) {
  std::vector<uint8_t> bytes;
  if (!in.ReadRest(bytes, 0xFFFFFFFFu)) return Fail(kWicErrInit, "the JPEG XR data cannot be read");
  int64_t width = 0, height = 0;
  if (const int checked = CheckContainer(bytes, width, height); checked != kWicOk) return checked;
  if (!AllocFrame(out, width, height, 24)) return kWicErrNoMemory;
  const uint32_t stride = DibRowBytes(uint32_t(width) * 24);
  const size_t shared = sizeof(DecodeResult) + size_t(stride) * size_t(height);
  void* block = mmap(nullptr, shared, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    out.dib.clear();
    return Fail(kWicErrNoMemory, "no memory for the JPEG XR rows");
  }
  auto* result = static_cast<DecodeResult*>(block);
  uint8_t* rows = static_cast<uint8_t*>(block) + sizeof(DecodeResult);
  *result = DecodeResult{kWicErrCopy, 0, 0};
  const pid_t child = fork();
  if (child == 0) {
    // A fault ends the child quietly: the program's own handlers (crash reports) are not run.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, SIG_DFL);
    *result = RunDecoder(bytes, width, height, rows, stride);
    _exit(0);
  }
  int how = 0;
  bool done = false;
  if (child > 0) {
    while (waitpid(child, &how, 0) < 0 && errno == EINTR) {
    }
    done = WIFEXITED(how) && WEXITSTATUS(how) == 0;
  }
  int status = child < 0 ? kWicErrNoMemory : done ? result->status : kWicErrCopy;
  if (status == kWicOk) {
    // The converter writes top-down rows; the DIB keeps them bottom-up.
    for (int64_t y = 0; y < height; ++y) std::memcpy(TopRow(out, int(y)), rows + size_t(stride) * size_t(y), stride);
    if (result->dpiX > 0 && result->dpiY > 0) out.dpiX = result->dpiX, out.dpiY = result->dpiY;
  }
  munmap(block, shared);
  if (status != kWicOk) {
    out.dib.clear();
    Fail(status, child < 0 ? "the JPEG XR decoder could not be started" : "the JPEG XR image is broken or of an unsupported kind");
  }
  return status;
}

int EncodeWmp(const EncodeInput& in, KwImageStream& out) {
  const int bits = in.header.biBitCount;
  if (bits != 24 && bits != 32) return Fail(kWicErrFormatRefused, "JPEG XR pictures are written from 24- or 32-bit pixels");
  const int width = in.header.biWidth, height = in.header.biHeight;
  // Top-down rows of three bytes, as the encoder takes them.
  const U32 stride = DibRowBytes(uint32_t(width) * 24);
  std::vector<uint8_t> rows;
  try {
    rows.resize(size_t(stride) * size_t(height));
  } catch (const std::bad_alloc&) {
    return Fail(kWicErrNoMemory, "no memory for the JPEG XR rows");
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = in.TopRow(y);
    uint8_t* d = rows.data() + size_t(stride) * size_t(y);
    if (bits == 24) {
      std::memcpy(d, s, size_t(width) * 3);
    } else {
      for (int x = 0; x < width; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
    }
  }
  std::vector<uint8_t> coded;
  MemoryState state{nullptr, 0, &coded, 0};
  WMPStream stream = MakeStream(state);
  CWMIStrCodecParam params{};
  params.cfColorFormat = YUV_444;
  params.bdBitDepth = BD_LONG;
  params.bfBitstreamFormat = FREQUENCY;
  params.bProgressiveMode = TRUE;
  params.olOverlap = in.quality < 0.5f ? OL_TWO : OL_ONE;
  params.sbSubband = SB_ALL;
  params.uiDefaultQPIndex = QuantiserOf(in.quality);
  params.uiDefaultQPIndexU = params.uiDefaultQPIndexV = params.uiDefaultQPIndex;
  params.uiDefaultQPIndexAlpha = 1;
  PKImageEncode* encoder = nullptr;
  int status = kWicErrInit;
  if (!Failed(PKImageEncode_Create_WMP(&encoder)) &&
      !Failed(encoder->Initialize(encoder, &stream, &params, sizeof params))) {
    status = kWicErrFrame;
    encoder->SetPixelFormat(encoder, GUID_PKPixelFormat24bppBGR);
    encoder->SetSize(encoder, width, height);
    const double dx = in.DpiX(), dy = in.DpiY();
    encoder->SetResolution(encoder, Float(dx > 0 ? dx : 96), Float(dy > 0 ? dy : 96));
    if (!Failed(encoder->WritePixels(encoder, U32(height), rows.data(), stride))) status = kWicOk;
  }
  if (encoder) encoder->Release(&encoder);
  if (status != kWicOk || coded.empty()) return Fail(status != kWicOk ? status : kWicErrSize, "the JPEG XR encoder failed");
  if (!out.Write(coded.data(), coded.size())) return Fail(kWicErrSize, "the JPEG XR data could not be written");
  return kWicOk;
}

}  // namespace kwimage
