// The older image body forms, read and never written: the body after the older
// information block (16-byte directory entries), the body in the 496-byte container with
// an 888-byte image header, and the oldest body with a 684-byte header and absolute
// positions. Each hands a body that is not its own to the next older reader.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/KwCodePage.h"
#include "model/base/ControlPoints.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "platform/KwBinary.h"
#include "raster/image/NaiBody.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageBodyIo.h"
#include "raster/kit/KitCodecs.h"

namespace {

constexpr int32_t kV6HeaderSize = 1416;
constexpr int32_t kV2HeaderSize = 888;
constexpr int32_t kV1HeaderSize = 684;
constexpr size_t kV6Directory = 776;
constexpr size_t kV2Directory = 504;
constexpr size_t kLegacyCoord = CoordInfoData::kLegacySize;
constexpr int32_t kNameLimit = 1 << 20;

int32_t I32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
int64_t I64(const uint8_t* p) { return int64_t(uint64_t(uint32_t(I32(p))) | uint64_t(uint32_t(I32(p + 4))) << 32); }
double F64(const uint8_t* p) {
  const uint64_t bits = uint64_t(I64(p));
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

BITMAPINFOHEADER HeaderAt(const uint8_t* p) {
  KwBinaryReader r(std::span<const uint8_t>(p, BITMAPINFOHEADER::kSize));
  BITMAPINFOHEADER h;
  h.Read(r);
  return h;
}

_FILEPTR_S V6Entry(const uint8_t* header, int i) {
  const uint8_t* p = header + kV6Directory + 16 * size_t(i);
  return _FILEPTR_S{I32(p), I32(p + 4), I64(p + 8)};
}

// A V2 directory entry: size and offset (the offset already moved by the base).
struct V2Entry {
  int32_t size = 0;
  int64_t offset = 0;
};
V2Entry V2EntryAt(const uint8_t* header, int i, int64_t base) {
  const uint8_t* p = header + kV2Directory + 8 * size_t(i);
  return V2Entry{I32(p), base + I32(p + 4)};
}

// The descriptor of an older 420-byte body.
CoordInfoData LegacyDescriptor(const uint8_t* legacy) {
  CoordInfoData d;
  CoordInfoData::FromLegacy(d, std::span<const uint8_t, kLegacyCoord>(legacy, kLegacyCoord), nullptr);
  return d;
}

// True when the 496 bytes at the file's position are a container header of an image
// (checked, type 3) of the form with a version byte above 4 (or any version when
// `anyVersion`); the file stays behind the header.
bool ContainerHeader(CFile& file, bool anyVersion, int32_t* error) {
  VltFileHeader header;
  if (!header.ReadFrom(file)) {
    if (error) *error = kVltErrReadFailed;
    return false;
  }
  int32_t code = 0;
  if (!header.Check(&code, nullptr) || header.GetKind() != VltFileHeader::kLegacyImage ||
      (!anyVersion && header.GetVersion() <= 4)) {
    if (error) *error = kVltErrOtherKind;
    return false;
  }
  return true;
}

// Multibyte text of `size` bytes at the absolute position; the file's position comes back.
KwString ReadMultiByteAt(VltImageBodyIo& io, int64_t position, int32_t size) {
  KwString text;
  if (size <= 0 || size > kNameLimit || !io.Holds(position, uint64_t(size))) return text;
  const uint64_t back = io.F.GetPosition();
  std::string bytes(size_t(size), '\0');
  if (io.SeekTo(position) && VltReadExact(io.F, bytes.data(), bytes.size())) KwMultiByteToString(text, bytes.c_str());
  io.F.Seek(int64_t(back), CFile::begin);
  return text;
}

// Pixels of the older kinds at the file's position. Returns false (error set) on a failure;
// `dib` stays empty for a kind without pixels.
bool ReadOlderPixels(VltImageBodyIo& io, int32_t kind, bool v6, uint64_t dibSize, uint64_t computed, uint64_t stored,
                     PackedDib& dib, int32_t& compress) {
  switch (kind) {
    case 1:
      if (stored > 0 ? !io.ReadZlibDib(stored, dibSize, dib) : !io.ReadRawDib(dibSize, kVltErrBroken, dib)) return false;
      compress = v6 ? VltImage::kCompressZlib : VltImage::kCompressLz77;
      return true;
    case 2:
      if (!io.ReadCodedDib(stored, KitPngDecode, dib)) return false;
      compress = VltImage::kCompressLz77;
      return true;
    case 3:
      if (!io.ReadRawDib(v6 ? computed : dibSize, kVltErrBroken, dib)) return false;
      compress = VltImage::kCompressNone;
      return true;
    case 4:
      if (!io.ReadCodedDib(stored, [&](std::span<const uint8_t> b, PackedDib& o) { return KitJpegDecode(b, io.P, o); }, dib))
        return false;
      compress = VltImage::kCompressJpeg;
      return true;
    case 6:
      if (!v6) return true;
      if (stored > 0 ? !io.ReadZlibDib(stored, computed, dib) : !io.ReadRawDib(computed, kVltErrBroken, dib)) return false;
      compress = VltImage::kCompressZlib;
      return true;
    default:
      return true;
  }
}

}  // namespace

// ---- the V6 form -------------------------------------------------------------------------------

void VltImage::TakeOlderHeader(VltImage& image, const uint8_t* h, int32_t form) {
  // Every older form keeps these at the same places.
  image.m_infoHeader = HeaderAt(h + 4);
  image.m_transparentColor = uint32_t(I32(h + 52));
  image.m_transparent = I32(h + 56);
  image.m_resolution = I32(h + 60);
  image.m_tiffCompress = I32(h + 64);
  if (form == 1) {
    image.m_headerFlag = h[68];
    image.Data() = LegacyDescriptor(h + 72);
    return;
  }
  image.m_compress = I32(h + 68);
  image.m_jpegMode = I32(h + 72);
  image.m_jpegQ = I32(h + 76);
  image.m_headerFlag = h[80];
  if (form == 6) {
    CoordInfoData descriptor = image.Data();
    descriptor.FromBytes(std::span<const uint8_t>(h + 84, CoordInfoData::kSize));
    image.Data() = descriptor;
  } else {
    image.Data() = LegacyDescriptor(h + 84);
  }
}

int32_t VltImage::ReadBodyV6(VltImage& image, CFile& file, int32_t index, int32_t* error, KwProgress* progress) {
  VltImageBodyIo io(image, file, error, progress);
  const int64_t base = int64_t(file.GetPosition());
  VltInfoBlockV6 block;
  int32_t blockError = 0;
  if (!block.Read(&file, &blockError) || block.GetKind() != VltInfoBlock::kKindImage ||
      block.GetFormat() < VltInfoBlock::kMinOlderFormat) {
    io.SeekTo(base);
    return io.PassOn([&](int32_t* code) { return ReadBodyV2At(image, file, index, code, progress); });
  }
  uint8_t h[kV6HeaderSize];
  if (!VltReadExact(file, h, sizeof h) || I32(h) != kV6HeaderSize) {
    if (index >= 2) io.Fail(kVltErrOtherKind, u"image body: the older image header is short or of another size");
    return 0;
  }
  if (index >= 2) {
    const int64_t n = index - 2;
    const _FILEPTR_S table = V6Entry(h, NaiHeader::kEntrySubImages);
    if (table.count <= n) return 0;
    if (!io.Holds(base + table.offset, uint64_t(table.count) * 16) || !io.SeekTo(base + table.offset + 16 * n + 8))
      return io.Fail(kVltErrBroken, u"image body: the table of further images lies outside the file");
    uint8_t at[8];
    if (!VltReadExact(file, at, 8)) return io.Fail(kVltErrBroken, u"image body: the table of further images is cut short");
    const uint64_t back = file.GetPosition();
    if (!io.SeekTo(base + I64(at))) return io.Fail(kVltErrBroken, u"image body: a further image lies outside the file");
    const int32_t result = ReadBodyV6(image, file, 0, error, progress);
    file.Seek(int64_t(back), CFile::begin);
    return result;
  }

  TakeOlderHeader(image, h, 6);
  image.m_rotation = F64(h + 1288);
  image.m_compressRatio = I32(h + 1296);
  const uint64_t computed = VltImageBodyIo::ComputedSize(image.m_infoHeader);

  KwString text;
  ReadSectionStringV6(file, V6Entry(h, NaiHeader::kEntryName), text, base, 0);
  image.SetName(text.c_str());
  const _FILEPTR_S ctrl = V6Entry(h, NaiHeader::kEntryCtrlPoints);
  if (ctrl.count > 0 && !io.ReadCtrlPoints(base + ctrl.offset, ctrl.count, LegacyCtrlPoint::kSize)) return 0;
  image.Recalc();
  const _FILEPTR_S mask = V6Entry(h, NaiHeader::kEntryMask);
  if (mask.size > 0 && mask.count > 0 &&
      !io.ReadMask(base + mask.offset, uint64_t(mask.size), mask.count != 1 && mask.count > mask.size))
    return 0;
  if (V6Entry(h, NaiHeader::kEntrySubDib).count > 0) io.ReadSubDib(base + V6Entry(h, NaiHeader::kEntrySubDib).offset);
  ReadSectionStringV6(file, V6Entry(h, NaiHeader::kEntryMemo), text, base, 0);
  image.SetMemo(text);
  if (V6Entry(h, NaiHeader::kEntryKeys).count > 0) image.ReadKeyPairsSectionV6(file, V6Entry(h, NaiHeader::kEntryKeys), base);
  if (V6Entry(h, NaiHeader::kEntryXml).count > 0)
    image.ReadXmlObjectSection(file, V6Entry(h, NaiHeader::kEntryXml).ToFilePtr(), base);
  if (V6Entry(h, NaiHeader::kEntryExtra).count > 0 && !io.ReadExtra(base + V6Entry(h, NaiHeader::kEntryExtra).offset))
    return 0;
  image.ReadBlobsSectionV6(file, V6Entry(h, NaiHeader::kEntryAttached), base);
  image.ReadNamedBlobSectionV6(file, V6Entry(h, NaiHeader::kEntryNamedBlobs), base);
  image.ReadNamedTextSectionV6(file, V6Entry(h, NaiHeader::kEntryNamedTexts), base);

  PackedDib dib;
  const _FILEPTR_S px = V6Entry(h, NaiHeader::kEntryPixels);
  if (px.count > 0) {
    if (!io.SeekTo(base + px.offset)) return io.Fail(kVltErrBroken, u"image body: the pixels lie outside the file");
    const int32_t dibSize = I32(h + 44);
    if (!ReadOlderPixels(io, px.count, true, dibSize > 0 ? uint64_t(dibSize) : 0, computed, uint32_t(I32(h + 48)), dib,
                         image.m_compress))
      return 0;
  }
  io.Finish(std::move(dib));
  image.SetFormatVersion(600);
  return image.HasDib() ? 1 : 0;
}

// ---- the V2 form -------------------------------------------------------------------------------

int32_t VltImage::ReadBodyV2(VltImage& image, CFile& file, int32_t* error, KwProgress* progress) {
  return ReadBodyV2At(image, file, 0, error, progress);
}

int32_t VltImage::ReadBodyV2At(VltImage& image, CFile& file, int32_t index, int32_t* error, KwProgress* progress) {
  VltImageBodyIo io(image, file, error, progress);
  const int64_t base = int64_t(file.GetPosition());
  auto oldest = [&]() -> int32_t {
    if (index >= 2) return 0;
    io.SeekTo(base);
    return io.PassOn([&](int32_t* code) { return ReadBodyV1(image, file, code, progress); });
  };
  int32_t code = 0;
  if (!ContainerHeader(file, false, &code)) {
    io.Fail(kVltErrOtherKind, u"image body: not a body of the second container form");
    return oldest();
  }
  uint8_t h[kV2HeaderSize];
  if (!VltReadExact(file, h, sizeof h) || I32(h) != kV2HeaderSize) {
    if (index >= 2) return io.Fail(kVltErrOtherKind, u"image body: the image header is short or of another size");
    return oldest();
  }
  if (index >= 2) {
    const int64_t n = index - 2;
    const V2Entry table = V2EntryAt(h, NaiHeader::kEntrySubImages, base);
    if (table.size <= n) return 0;
    if (!io.Holds(table.offset, uint64_t(table.size) * 4) || !io.SeekTo(table.offset + 4 * n))
      return io.Fail(kVltErrBroken, u"image body: the table of further images lies outside the file");
    uint8_t at[4];
    if (!VltReadExact(file, at, 4)) return io.Fail(kVltErrBroken, u"image body: the table of further images is cut short");
    const uint64_t back = file.GetPosition();
    if (!io.SeekTo(base + I32(at))) return io.Fail(kVltErrBroken, u"image body: a further image lies outside the file");
    const bool read = image.ReadBody(file, error, progress);
    file.Seek(int64_t(back), CFile::begin);
    return read ? 1 : 0;
  }

  TakeOlderHeader(image, h, 2);
  image.m_jpegMode = 0;
  const int32_t dibSize = I32(h + 44);
  const uint64_t stored = uint32_t(I32(h + 48));
  const V2Entry px = V2EntryAt(h, NaiHeader::kEntryPixels, base);
  PackedDib dib;
  if (px.size == 0) {
    // Kind 0: the DIB follows the header.
    if (dibSize < 0) return io.Fail(kVltErrBroken, u"image body: a negative pixel size");
    if (dibSize > 0) {
      if (int32_t(stored) <= 0 ? !io.ReadRawDib(uint64_t(dibSize), kVltErrBroken, dib)
                               : !io.ReadZlibDib(stored, uint64_t(dibSize), dib))
        return 0;
      image.m_compress = kCompressLz77;
    }
  }
  const V2Entry name = V2EntryAt(h, NaiHeader::kEntryName, base);
  image.SetName(ReadMultiByteAt(io, name.offset, name.size).c_str());
  const V2Entry ctrl = V2EntryAt(h, NaiHeader::kEntryCtrlPoints, base);
  if (ctrl.size > 0 && !io.ReadCtrlPoints(ctrl.offset, ctrl.size / int32_t(LegacyCtrlPoint::kSize), LegacyCtrlPoint::kSize))
    return 0;
  image.Recalc();
  const V2Entry mask = V2EntryAt(h, NaiHeader::kEntryMask, base);
  if (mask.size > 0 && !io.ReadMask(mask.offset, 0, false)) return 0;
  const V2Entry sub = V2EntryAt(h, NaiHeader::kEntrySubDib, base);
  if (sub.size > 0) io.ReadSubDib(sub.offset);
  const V2Entry memo = V2EntryAt(h, NaiHeader::kEntryMemo, base);
  image.SetMemo(ReadMultiByteAt(io, memo.offset, memo.size));
  const V2Entry extra = V2EntryAt(h, NaiHeader::kEntryExtra, base);
  if (extra.size > 0 && !io.ReadExtra(extra.offset)) return 0;
  if (px.size > 0) {
    if (!io.SeekTo(px.offset)) return io.Fail(kVltErrBroken, u"image body: the pixels lie outside the file");
    if (!ReadOlderPixels(io, px.size, false, dibSize > 0 ? uint64_t(dibSize) : 0, 0, stored, dib, image.m_compress))
      return 0;
  }
  io.Finish(std::move(dib));
  image.SetFormatVersion(500);
  return image.HasDib() ? 1 : 0;
}

// ---- the V1 form -------------------------------------------------------------------------------

int32_t VltImage::ReadBodyV1(VltImage& image, CFile& file, int32_t* error, KwProgress* progress) {
  VltImageBodyIo io(image, file, error, progress);
  int32_t code = 0;
  if (!ContainerHeader(file, true, &code))
    return io.Fail(code, code == kVltErrReadFailed ? u"image body: the container header is cut short"
                                                   : u"image body: not an image body of a known form");
  uint8_t h[kV1HeaderSize];
  if (!VltReadExact(file, h, sizeof h)) return io.Fail(kVltErrReadFailed, u"image body: the oldest image header is cut short");
  if (I32(h) != kV1HeaderSize) return io.Fail(kVltErrBroken, u"image body: the oldest image header has another size");
  TakeOlderHeader(image, h, 1);
  image.SetName(ReadMultiByteAt(io, I32(h + 496), I32(h + 492)).c_str());
  if (const int32_t bytes = I32(h + 500); bytes > 0) {
    const uint64_t back = file.GetPosition();
    if (!io.ReadCtrlPoints(I32(h + 504), bytes / int32_t(kBposSize), kBposSize)) return 0;
    file.Seek(int64_t(back), CFile::begin);
  }
  image.Recalc();
  const int32_t dibSize = I32(h + 44);
  if (dibSize == 0) return 0;
  if (dibSize < 0) return io.Fail(kVltErrBroken, u"image body: a negative pixel size");
  const uint64_t stored = uint32_t(I32(h + 48));
  PackedDib dib;
  if (int32_t(stored) > 0 ? !io.ReadZlibDib(stored, uint64_t(dibSize), dib)
                          : !io.ReadRawDib(uint64_t(dibSize), kVltErrBroken, dib))
    return 0;
  image.m_compress = kCompressLz77;
  image.m_dib = std::move(dib);
  image.Normalize(0, 1);
  if (I32(h + 508) > 0 && !io.ReadMask(I32(h + 512), 0, false)) return 0;
  if (I32(h + 516) > 0) io.ReadSubDib(I32(h + 520));
  image.VltBase::SetModified(0);
  image.SetFormatVersion(400);
  return 1;
}

// ---- header-only readers -----------------------------------------------------------------------

int32_t VltImage::ReadV6HeaderInfo(VltImage& image, CFile& file, BITMAPINFOHEADER& header) {
  const int64_t base = int64_t(file.GetPosition());
  VltInfoBlockV6 block;
  if (!block.Read(&file) || block.GetKind() != VltInfoBlock::kKindImage ||
      block.GetFormat() < VltInfoBlock::kMinOlderFormat) {
    file.Seek(base, CFile::begin);
    return ReadV2V1HeaderInfo(image, file, header);
  }
  uint8_t h[kV6HeaderSize];
  if (!VltReadExact(file, h, sizeof h) || I32(h) != kV6HeaderSize) return 0;
  TakeOlderHeader(image, h, 6);
  image.m_rotation = F64(h + 1288);
  image.m_compressRatio = I32(h + 1296);
  header = image.m_infoHeader;
  KwString name;
  ReadSectionStringV6(file, V6Entry(h, NaiHeader::kEntryName), name, base, 0);
  image.SetName(name.c_str());
  image.Recalc();
  image.SetFormatVersion(600);
  return 1;
}

int32_t VltImage::ReadV2V1HeaderInfo(VltImage& image, CFile& file, BITMAPINFOHEADER& header) {
  VltImageBodyIo io(image, file, nullptr, nullptr);
  const int64_t base = int64_t(file.GetPosition());
  uint8_t h[kV2HeaderSize];
  if (ContainerHeader(file, false, nullptr) && VltReadExact(file, h, sizeof h) && I32(h) == kV2HeaderSize) {
    TakeOlderHeader(image, h, 2);
    header = image.m_infoHeader;
    // The name's offset is taken from the start of the file here.
    const V2Entry name = V2EntryAt(h, NaiHeader::kEntryName, 0);
    image.SetName(ReadMultiByteAt(io, name.offset, name.size).c_str());
    image.Recalc();
    image.SetFormatVersion(500);
    return 1;
  }
  if (!io.SeekTo(base + int64_t(VltFileHeader::kSize)) || !VltReadExact(file, h, kV1HeaderSize) ||
      I32(h) != kV1HeaderSize)
    return 0;
  TakeOlderHeader(image, h, 1);
  header = image.m_infoHeader;
  image.SetName(ReadMultiByteAt(io, I32(h + 496), I32(h + 492)).c_str());
  image.Recalc();
  image.SetFormatVersion(400);
  return 1;
}

// ---- counts ------------------------------------------------------------------------------------

int32_t CountSubImagesV6(CFile& file) {
  const int64_t base = int64_t(file.GetPosition());
  VltInfoBlockV6 block;
  if (!block.Read(&file) || block.GetKind() != VltInfoBlock::kKindImage ||
      block.GetFormat() < VltInfoBlock::kMinOlderFormat) {
    file.Seek(base, CFile::begin);
    return CountSubImagesV2(file);
  }
  uint8_t h[kV6HeaderSize];
  if (!VltReadExact(file, h, sizeof h) || I32(h) != kV6HeaderSize) return 0;
  return std::max(V6Entry(h, NaiHeader::kEntrySubImages).count, 0);
}

int32_t CountSubImagesV2(CFile& file) {
  uint8_t h[kV2HeaderSize];
  if (!ContainerHeader(file, false, nullptr) || !VltReadExact(file, h, sizeof h) || I32(h) != kV2HeaderSize) return 0;
  return std::max(V2EntryAt(h, NaiHeader::kEntrySubImages, 0).size, 0);
}
