#include "graphics/image/KwWIC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwFile.h"
#include "foundation/KwUrlFile.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwString.h"

namespace {

struct FormatRow {
  const char16_t* extension;
  KwImageCodec decoder;
  KwImageCodec encoder;
};
// Also the order in which bytes of unknown type are tried.
constexpr FormatRow kFormats[] = {
    {u".png", KwImageCodec::Png, KwImageCodec::Png},    {u".jpg", KwImageCodec::Jpeg, KwImageCodec::Jpeg},
    {u".tif", KwImageCodec::Tiff, KwImageCodec::Tiff},  {u".gif", KwImageCodec::Gif, KwImageCodec::Gif},
    {u".hdp", KwImageCodec::Wmp, KwImageCodec::Wmp},    {u".heic", KwImageCodec::Heif, KwImageCodec::Heif},
    {u".ico", KwImageCodec::Ico, KwImageCodec::None},   {u".bmp", KwImageCodec::Bmp, KwImageCodec::Bmp},
    {u".webp", KwImageCodec::Webp, KwImageCodec::Webp},
};

const FormatRow* FindFormat(KwStringView extension) {
  for (const FormatRow& row : kFormats) {
    const KwStringView e(row.extension);
    if (KwAsciiEqualNoCase(e, extension)) return &row;
  }
  return nullptr;
}

// The extension of the path's last component, with its dot; empty when it has none.
KwStringView ExtensionOf(const KwString& path) {
  const size_t slash = path.find_last_of(u"/\\");
  const size_t dot = path.rfind(u'.');
  if (dot == KwString::npos || (slash != KwString::npos && dot < slash)) return {};
  return KwStringView(path).substr(dot);
}

void SetStatus(int32_t* status, int32_t value) {
  if (status) *status = value;
}

int DecodeWith(KwImageCodec codec, KwImageStream& in, KwImageFrame& frame) {
  switch (codec) {
    case KwImageCodec::Png:
      return kwimage::DecodePng(in, frame);
    case KwImageCodec::Jpeg:
      return kwimage::DecodeJpeg(in, frame);
    case KwImageCodec::Tiff:
      return kwimage::DecodeTiff(in, frame);
    case KwImageCodec::Gif:
      return kwimage::DecodeGif(in, frame);
    case KwImageCodec::Bmp:
      return kwimage::DecodeBmp(in, frame);
    case KwImageCodec::Ico:
      return kwimage::DecodeIco(in, frame);
    case KwImageCodec::Webp:
      return kwimage::DecodeWebp(in, frame);
    case KwImageCodec::Wmp:
      return kwimage::DecodeWmp(in, frame);
    case KwImageCodec::Heif:
      return kwimage::DecodeHeif(in, frame);
    default:
      KwSetLastError(kKwErrNotAvailable, "no decoder for this image format is available");
      return kWicErrCreate;
  }
}

int EncodeWith(KwImageCodec codec, const kwimage::EncodeInput& in, KwImageStream& out) {
  switch (codec) {
    case KwImageCodec::Png:
      return kwimage::EncodePng(in, out);
    case KwImageCodec::Jpeg:
      return kwimage::EncodeJpeg(in, out);
    case KwImageCodec::Tiff:
      return kwimage::EncodeTiff(in, out);
    case KwImageCodec::Gif:
      return kwimage::EncodeGif(in, out);
    case KwImageCodec::Bmp:
      return kwimage::EncodeBmp(in, out);
    case KwImageCodec::Webp:
      return kwimage::EncodeWebp(in, out);
    case KwImageCodec::Wmp:
      return kwimage::EncodeWmp(in, out);
    case KwImageCodec::Heif:
      return kwimage::EncodeHeif(in, out);
    default:
      KwSetLastError(kKwErrNotAvailable, "no encoder for this image format is available");
      return kWicErrCreate;
  }
}

}  // namespace

KwImageCodec KwWIC::DecoderFor(KwStringView extension) {
  const FormatRow* row = FindFormat(extension);
  return row ? row->decoder : KwImageCodec::None;
}

KwImageCodec KwWIC::EncoderFor(KwStringView extension) {
  const FormatRow* row = FindFormat(extension);
  return row ? row->encoder : KwImageCodec::None;
}

PackedDib KwWIC::LoadFile(const KwString& path, int32_t* status) {
  const KwImageCodec codec = DecoderFor(ExtensionOf(path));
  if (codec == KwImageCodec::None) {
    std::unique_ptr<CFile> file = KwOpenFile(path, kKwOpenAllowUrl);
    if (!file) {
      SetStatus(status, kWicErrUnknown);
      return {};
    }
    return LoadFileObject(nullptr, file.get(), status);
  }
  KwFileReadStream stream(path);
  if (!stream.IsOpen()) {
    SetStatus(status, kWicErrOpen);
    return {};
  }
  return Decode(stream, codec, status);
}

PackedDib KwWIC::LoadFileObject(const char16_t* extension, CFile* file, int32_t* status) {
  if (!file) return {};
  const uint64_t length = file->GetLength();
  if (length >= (1ull << 32)) {
    KwSetLastError(kKwErrTooLarge, "image files of 4 GiB or more are not read into memory");
    return {};
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return {};
  }
  file->SeekToBegin();
  size_t done = 0;
  while (done < bytes.size()) {
    const uint32_t n =
        file->Read(bytes.data() + done, static_cast<uint32_t>(std::min<size_t>(bytes.size() - done, 1u << 30)));
    if (n == 0) break;
    done += n;
  }
  bytes.resize(done);
  return LoadMemory(extension, bytes, status);
}

PackedDib KwWIC::LoadMemory(const char16_t* extension, std::span<const uint8_t> bytes, int32_t* status) {
  if (extension && *extension) {
    const KwImageCodec codec = DecoderFor(extension);
    if (codec == KwImageCodec::None) {
      KwSetLastError(kKwErrBadArgument, u"unknown image type " + KwString(extension));
      SetStatus(status, kWicErrUnknown);
      return {};
    }
    KwMemoryStream stream(bytes);
    return Decode(stream, codec, status);
  }
  // Unknown type: each decoder in turn. A decoder that recognised the bytes and then failed
  // tells the caller more than the ones that did not recognise them at all.
  int32_t best = kWicErrInit;
  KwLastErrorInfo reason;
  for (const FormatRow& row : kFormats) {
    KwMemoryStream stream(bytes);
    int32_t one = kWicOk;
    PackedDib dib = Decode(stream, row.decoder, &one);
    if (!dib.empty()) {
      SetStatus(status, kWicOk);
      return dib;
    }
    if (best == kWicErrInit && one != kWicErrInit) best = one, reason = KwGetLastError();
  }
  if (best == kWicErrInit)
    KwSetLastError(kKwErrBadFormat, "the data is not an image of a known format");
  else
    KwSetLastError(reason.code, reason.message);
  SetStatus(status, best);
  return {};
}

PackedDib KwWIC::Decode(KwImageStream& stream, KwImageCodec decoder, int32_t* status) {
  KwImageFrame frame;
  const int result = DecodeWith(decoder, stream, frame);
  if (result != kWicOk || frame.dib.empty()) {
    SetStatus(status, result != kWicOk ? result : kWicErrCopy);
    return {};
  }
  // Resolution into the header (pixels per metre) and the object.
  const auto perMetre = [](double dpi) { return static_cast<int32_t>(std::lround(dpi * 1000 / 25.4)); };
  const int32_t px = perMetre(frame.dpiX), py = perMetre(frame.dpiY);
  std::memcpy(frame.dib.data() + 24, &px, 4);
  std::memcpy(frame.dib.data() + 28, &py, 4);
  m_resolution = static_cast<int32_t>(frame.dpiX);
  m_cmyk = frame.cmyk;
  SetStatus(status, kWicOk);
  return std::move(frame.dib);
}

bool KwWIC::SaveDib(const PackedDib* dib, const KwString& path, double quality, int32_t* status) {
  if (!dib || dib->empty()) return false;
  auto view = ViewDib(dib);
  if (!view || dib->size() < 40) {
    SetStatus(status, kWicErrUnknown);
    return false;
  }
  const BITMAPINFOHEADER header = DibHeader(*dib);
  return SaveFile(&header, DibBits(dib), path, quality, status);
}

namespace {

// A DIB the encoders can take: 40-byte header, 24 or 32 bits, bottom-up, all rows present.
bool CheckEncodable(const BITMAPINFOHEADER* header, std::span<const uint8_t> pixels, uint32_t* stride) {
  if (header->biSize != 40 || (header->biBitCount != 24 && header->biBitCount != 32) || header->biWidth <= 0 ||
      header->biHeight <= 0 || header->biWidth > (1 << 26))
    return false;
  *stride = DibRowBytes(static_cast<uint32_t>(header->biWidth) * header->biBitCount);
  return pixels.size() / *stride >= static_cast<uint64_t>(header->biHeight);
}

}  // namespace

bool KwWIC::SaveFile(const BITMAPINFOHEADER* header, std::span<const uint8_t> pixels, const KwString& path,
                     double quality, int32_t* status) {
  if (!header || pixels.empty() || path.empty()) return false;
  const KwImageCodec codec = EncoderFor(ExtensionOf(path));
  if (codec == KwImageCodec::None) {
    KwSetLastError(kKwErrBadArgument, u"no image encoder for the file " + path);
    SetStatus(status, kWicErrNoEncoder);
    return false;
  }
  uint32_t stride = 0;
  if (!CheckEncodable(header, pixels, &stride)) {
    KwSetLastError(kKwErrBadArgument, "only 24- and 32-bit bitmaps can be saved");
    SetStatus(status, kWicErrUnknown);
    return false;
  }
  // The new file replaces the old one only when it was written completely.
  KwReplaceFile file(path);
  if (!file.Open()) {
    SetStatus(status, kWicErrOpen);
    return false;
  }
  KwFdStream stream(file.Fd());
  if (!Encode(header, pixels, stream, codec, quality, status)) return false;
  if (!file.Commit()) {
    SetStatus(status, kWicErrOpen);
    return false;
  }
  return true;
}

bool KwWIC::SaveStream(const PackedDib* dib, KwImageStream& stream, KwImageCodec encoder, double quality,
                       int32_t* status) {
  if (!dib || dib->size() < 40 || !ViewDib(dib)) {
    SetStatus(status, kWicErrUnknown);
    return false;
  }
  const BITMAPINFOHEADER header = DibHeader(*dib);
  return Encode(&header, DibBits(dib), stream, encoder, quality, status);
}

bool KwWIC::Encode(const BITMAPINFOHEADER* header, std::span<const uint8_t> pixels, KwImageStream& stream,
                   KwImageCodec encoder, double quality, int32_t* status) {
  uint32_t stride = 0;
  if (!header || !CheckEncodable(header, pixels, &stride)) {
    KwSetLastError(kKwErrBadArgument, "only 24- and 32-bit bitmaps can be saved");
    SetStatus(status, kWicErrUnknown);
    return false;
  }
  const float q = static_cast<float>(std::clamp(std::isnan(quality) ? 1.0 : quality, 0.0, 1.0));
  const kwimage::EncodeInput in{*header, pixels, q, stride, m_geoTiffTags};
  const int result = EncodeWith(encoder, in, stream);
  SetStatus(status, result);
  if (result != kWicOk && result != kWicErrCreate) KwSetLastError(kKwErrBadFormat, "the image could not be written");
  return result == kWicOk;
}
