// The current image body: its writer, its reader, the shared reading pieces of every body
// form, and the counts of the further images a body announces.
#include <algorithm>
#include <cstring>

#include "foundation/KwBiLevelCodec.h"
#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwProgress.h"
#include "model/base/ControlPoints.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "platform/KwBinary.h"
#include "raster/image/NaiBody.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageBodyIo.h"
#include "raster/image/VltImageDib.h"
#include "raster/kit/KitCodecs.h"
#include "raster/kit/KitImage.h"

namespace {

constexpr size_t kHeader = BITMAPINFOHEADER::kSize;
constexpr uint64_t kWritePiece = 1u << 20;
constexpr uint64_t kMaskCompressLimit = 1ull << 30;
constexpr uint64_t kLossyLimit = 1ull << 31;

// Little-endian fields of a header record.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
double GetF64(const uint8_t* p) {
  double v;
  const uint64_t bits = Get64(p);
  std::memcpy(&v, &bits, 8);
  return v;
}
void PutF64(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  Put64(p, bits);
}

BITMAPINFOHEADER HeaderAt(const uint8_t* p) {
  KwBinaryReader r(std::span<const uint8_t>(p, kHeader));
  BITMAPINFOHEADER h;
  h.Read(r);
  return h;
}

// Writes the bytes in pieces, reporting each piece to the progress object.
void WritePieces(CFile& file, const uint8_t* data, uint64_t size, KwProgress* progress) {
  for (uint64_t done = 0; done < size;) {
    const uint64_t n = std::min(kWritePiece, size - done);
    file.Write(data + done, uint32_t(n));
    done += n;
    if (progress) progress->SetPos(int64_t(done), int64_t(size));
  }
}

bool AllGreyTable(const PackedDib& dib) {
  const uint32_t entries = DibTableEntries(dib);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* q = dib.data() + kHeader + 4 * size_t(i);
    if (q[0] != q[1] || q[1] != q[2]) return false;
  }
  return true;
}

// The storage kind of the pixels for the storage setting.
int32_t ChooseKind(const PackedDib& dib, int32_t compress) {
  const int bits = DibHeader(dib).biBitCount;
  const uint64_t size = PackedDibSize(dib);
  const int32_t start = bits == 1 ? NaiHeader::kKindG4 : NaiHeader::kKindZlib;
  int32_t kind = start;
  if (compress == VltImage::kCompressNone)
    kind = NaiHeader::kKindRaw;
  else if (compress == VltImage::kCompressZppk)
    kind = start;
  else if (bits == 24 && compress == VltImage::kCompressJpeg)
    kind = NaiHeader::kKindJpeg;
  else if (bits == 24 && compress == VltImage::kCompressJpegXr)
    kind = NaiHeader::kKindJpegXr;
  else if (bits == 8 && compress == VltImage::kCompressJpeg)
    kind = AllGreyTable(dib) ? NaiHeader::kKindJpeg : NaiHeader::kKindZlib;
  else if (size <= 1024)
    kind = NaiHeader::kKindRaw;
  if (kind != NaiHeader::kKindRaw && size >= kLossyLimit) kind = start;
  return kind;
}

}  // namespace

// ---- the header record -------------------------------------------------------------------------

void NaiHeader::Init() {
  bytes.fill(0);
  CoordInfoData d;
  CoordInfoData::InitData(d);
  const auto descriptor = d.ToBytes();
  std::copy(descriptor.begin(), descriptor.end(), bytes.begin() + 92);
}

_FILEPTR NaiHeader::Entry(int i) const {
  KwBinaryReader r(std::span<const uint8_t>(bytes.data() + kDirectory + _FILEPTR::kSize * size_t(i), _FILEPTR::kSize));
  _FILEPTR e;
  e.Read(r);
  return e;
}

void NaiHeader::SetEntry(int i, const _FILEPTR& e) {
  KwBinaryWriter w;
  e.Write(w);
  std::memcpy(bytes.data() + kDirectory + _FILEPTR::kSize * size_t(i), w.Buffer().data(), _FILEPTR::kSize);
}

// ---- writing -----------------------------------------------------------------------------------

bool VltImage::WriteBody(CFile& file, int32_t* error, KwProgress* progress) {
  if (error) *error = kVltErrNone;
  if (!WriteBodyAs(file, error, progress, true, -1)) return false;
  VltBase::SetModified(0);
  return true;
}

bool VltImage::WriteBodyAs(CFile& file, int32_t* error, KwProgress* progress, bool withPixels, int32_t storage) const {
  const bool pixels = withPixels && !m_dib.empty();
  const uint64_t dibSize = pixels ? PackedDibSize(m_dib) : 0;
  const int32_t compress = storage >= 0 ? storage : m_compress;
  try {
    const int64_t start = int64_t(file.GetPosition());
    const VltInfoBlock block(VltInfoBlock::kKindImage);
    if (!block.Write(&file)) return VltFail(error, kVltErrWriteFailed, u"image body: the information block was not written");
    const int64_t headerAt = int64_t(file.GetPosition());
    NaiHeader header;
    uint8_t* h = header.bytes.data();
    Put32(h, uint32_t(NaiHeader::kSize));
    file.Write(h, NaiHeader::kSize);

    _FILEPTR dir[NaiHeader::kEntries] = {};
    auto here = [&] { return int64_t(file.GetPosition()) - start; };
    WriteSectionString(file, dir[NaiHeader::kEntryName], GetName(), start, 0);
    {
      std::vector<uint8_t> records(size_t(m_ctrlCount) * kBposSize);
      for (int32_t i = 0; i < m_ctrlCount; ++i) BposWrite(m_ctrlPoints[size_t(i)], records.data() + kBposSize * size_t(i));
      WriteSection(file, dir[NaiHeader::kEntryCtrlPoints], records.data(), int32_t(kBposSize), m_ctrlCount, start, 0);
    }
    if (pixels && !m_mask.empty()) {
      const BITMAPINFOHEADER dh = DibHeader(m_dib);
      const uint64_t n = std::min<uint64_t>(uint64_t(MaskStride(dh.biWidth)) * uint64_t(dh.biHeight), m_mask.size());
      _FILEPTR& e = dir[NaiHeader::kEntryMask];
      e.offset = here();
      e.count = int32_t(std::min<uint64_t>(n, 0x7FFFFFFF));
      uint64_t stored = 0;
      std::vector<uint8_t> packed;
      if (n < kMaskCompressLimit) {
        packed.resize(size_t(KwCompressBound(n)));
        stored = KwCompress(packed.data(), m_mask.data(), n, nullptr);
      }
      if (stored > 0 && stored < n) {
        file.Write(packed.data(), uint32_t(stored));
      } else {
        WritePieces(file, m_mask.data(), n, nullptr);
        stored = n;
      }
      e.size = int64_t(stored);
    }
    if (!m_subDib.empty()) {
      _FILEPTR& e = dir[NaiHeader::kEntrySubDib];
      e.count = 1;
      e.offset = here();
      e.size = int64_t(DibWrite(file, m_subDib));
    }
    WriteSectionString(file, dir[NaiHeader::kEntryMemo], GetMemo(), start, 0);
    if (GetKeyList().GetCount() > 0) WriteKeyPairsSection(file, dir[NaiHeader::kEntryKeys], start);
    if (GetXmlObject()) WriteXmlObjectSection(file, dir[NaiHeader::kEntryXml], start);
    {
      _FILEPTR& e = dir[NaiHeader::kEntryExtra];
      e.count = 1;
      e.size = kExtraBlockSize;
      e.offset = here();
      file.Write(m_extraBlock.data(), uint32_t(kExtraBlockSize));
    }
    WriteAttachedSection(file, dir[NaiHeader::kEntryAttached], start);
    WriteNamedBlobSection(file, dir[NaiHeader::kEntryNamedBlobs], start);
    WriteNamedTextSection(file, dir[NaiHeader::kEntryNamedTexts], start);

    uint64_t storedSize = 0;
    _FILEPTR& px = dir[NaiHeader::kEntryPixels];
    if (!pixels) {
      px.count = NaiHeader::kKindNone;
    } else {
      int32_t kind = ChooseKind(m_dib, compress);
      px.offset = here();
      const uint8_t* data = m_dib.data();
      const bool atEnd = file.GetLength() <= file.GetPosition();
      // A coded form that came out no shorter is replaced by the raw pixels; when the body
      // is being written at the end of the file, the longer coded bytes are cut off again.
      auto writeRaw = [&] {
        file.Seek(start + px.offset, CFile::begin);
        WritePieces(file, data, dibSize, progress);
        storedSize = 0;
        if (atEnd && file.GetLength() > file.GetPosition()) file.SetLength(file.GetPosition());
      };
      std::vector<uint8_t> coded;
      switch (kind) {
        case NaiHeader::kKindJpeg:
          if (KitJpegEncode(m_dib, m_jpegQ, m_jpegMode & 3, progress, coded) == kKitOk && !coded.empty()) {
            WritePieces(file, coded.data(), coded.size(), nullptr);
            storedSize = coded.size();
          } else {
            writeRaw();
            kind = NaiHeader::kKindRaw;
          }
          break;
        case NaiHeader::kKindJpegXr:
          if (KitJpegXrEncode(m_dib, m_jpegQ / 100.0, coded) == kKitOk && !coded.empty()) {
            WritePieces(file, coded.data(), coded.size(), nullptr);
            storedSize = coded.size();
          } else {
            writeRaw();
            kind = NaiHeader::kKindRaw;
          }
          break;
        case NaiHeader::kKindG4:
        case NaiHeader::kKindZlib: {
          int32_t result = 0;
          int status = 0;
          const uint64_t n = kind == NaiHeader::kKindG4
                                 ? KwBiLevelEncodeToFile(data, size_t(dibSize), &file, progress, &result)
                                 : KwDeflateMemToFile(data, dibSize, &file, progress, &status);
          if (n > 0 && n < dibSize)
            storedSize = n;
          else
            writeRaw();  // the kind stays: its stored size 0 says the pixels are raw
          break;
        }
        default:
          WritePieces(file, data, dibSize, progress);
      }
      px.count = kind;
      px.size = here() - px.offset;
    }

    const int64_t end = int64_t(file.GetPosition());
    if (pixels) std::memcpy(h + 4, m_dib.data(), kHeader);
    Put64(h + 44, dibSize);
    Put64(h + 52, storedSize);
    Put32(h + 60, m_transparentColor);
    Put32(h + 64, uint32_t(m_transparent));
    Put32(h + 68, uint32_t(m_resolution));
    Put32(h + 72, uint32_t(m_tiffCompress));
    Put32(h + 76, uint32_t(compress));
    Put32(h + 80, uint32_t(m_jpegMode));
    Put32(h + 84, uint32_t(m_jpegQ));
    h[88] = m_headerFlag;
    h[89] = uint8_t(m_cmyk);
    h[90] = uint8_t(m_bigTiff);
    const auto descriptor = Data().ToBytes();
    std::copy(descriptor.begin(), descriptor.end(), h + 92);
    PutF64(h + 784, m_rotation);
    Put32(h + 792, uint32_t(m_compressRatio));
    Put32(h + 796, uint32_t(m_sampleFormat));
    for (int i = 0; i < NaiHeader::kEntries; ++i) header.SetEntry(i, dir[i]);
    file.Seek(headerAt, CFile::begin);
    file.Write(h, NaiHeader::kSize);
    file.Seek(end, CFile::begin);
  } catch (const CFileException&) {
    return VltFail(error, kVltErrWriteFailed, u"image body: a write failed");
  }
  return true;
}

// ---- the shared reading pieces -----------------------------------------------------------------

bool VltImageBodyIo::Fail(int32_t code, KwStringView detail) { return VltFail(E, code, detail) != 0; }

bool VltImageBodyIo::Holds(int64_t position, uint64_t bytes) const {
  const uint64_t length = F.GetLength();
  return position >= 0 && uint64_t(position) <= length && bytes <= length - uint64_t(position);
}

bool VltImageBodyIo::SeekTo(int64_t position) {
  return Holds(position, 0) && F.Seek(position, CFile::begin) == position;
}

bool VltImageBodyIo::ReadCtrlPoints(int64_t position, int64_t count, size_t recordSize) {
  if (count <= 0) return true;
  if (count > 0x7FFFFFFF || !Holds(position, uint64_t(count) * recordSize) || !SeekTo(position))
    return Fail(kVltErrBroken, u"image body: the control points lie outside the file");
  std::vector<uint8_t> records;
  std::vector<_BPOS> points;
  try {
    records.resize(size_t(count) * recordSize);
    points.resize(size_t(count));
  } catch (const std::exception&) {
    return Fail(kVltErrNoMemory, u"image body: no memory for the control points");
  }
  if (!VltReadExact(F, records.data(), records.size())) return Fail(kVltErrReadFailed, u"image body: control points cut short");
  for (size_t i = 0; i < points.size(); ++i) {
    const uint8_t* rec = records.data() + recordSize * i;
    points[i] = recordSize == kBposSize ? BposRead(rec) : LegacyCtrlPoint::ToBpos(rec);
  }
  if (!I.SetCtrlPoints(points)) return Fail(kVltErrNoMemory, u"image body: no memory for the control points");
  return true;
}

bool VltImageBodyIo::ReadMask(int64_t position, uint64_t stored, bool inflate) {
  const BITMAPINFOHEADER& h = I.m_infoHeader;
  if (h.biWidth <= 0 || h.biHeight <= 0) return Fail(kVltErrBroken, u"image body: a mask without an image size");
  const uint64_t size = uint64_t(VltImage::MaskStride(h.biWidth)) * uint64_t(h.biHeight);
  const uint64_t take = inflate ? stored : size;
  if (!Holds(position, take) || !SeekTo(position)) return Fail(kVltErrReadFailed, u"image body: the mask is cut short");
  if (inflate && size > stored * kKwDeflateMaxRatio + 64) {
    I.m_mask.clear();
    return true;
  }
  std::vector<uint8_t> mask, packed;
  try {
    mask.resize(size_t(size));
    if (inflate) packed.resize(size_t(stored));
  } catch (const std::exception&) {
    return Fail(kVltErrNoMemory, u"image body: no memory for the mask");
  }
  if (!VltReadExact(F, inflate ? packed.data() : mask.data(), size_t(take)))
    return Fail(kVltErrReadFailed, u"image body: the mask is cut short");
  // A stream that does not give the mask's size leaves the image without a mask.
  if (inflate && KwUncompress(mask.data(), packed.data(), stored, size, nullptr) != size) mask.clear();
  I.m_mask = std::move(mask);
  return true;
}

void VltImageBodyIo::ReadSubDib(int64_t position) {
  I.m_subDib.clear();
  if (SeekTo(position)) I.m_subDib = DibRead(F);
  if (!DibIsValid(I.m_subDib)) I.m_subDib.clear();
}

bool VltImageBodyIo::ReadExtra(int64_t position) {
  if (!SeekTo(position) || !VltReadExact(F, I.m_extraBlock.data(), VltImage::kExtraBlockSize))
    return Fail(kVltErrReadFailed, u"image body: the extra block is cut short");
  return true;
}

uint64_t VltImageBodyIo::ComputedSize(const BITMAPINFOHEADER& h) {
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount == 0 || h.biBitCount > 64 || h.biClrUsed > 0x10000) return 0;
  const uint64_t stride = ((uint64_t(h.biWidth) * h.biBitCount + 31) >> 5) * 4;
  return kHeader + 4ull * h.biClrUsed + stride * uint64_t(h.biHeight);
}

namespace {

// The block for `size` bytes of pixels (capped by the image size setting); false when it
// cannot be had.
bool AllocPixels(PackedDib& out, uint64_t size) {
  if (size < kHeader || size > KwGetSizeLimit(kKwLimitImageKey, kKwLimitImageDefault)) return false;
  try {
    out.assign(size_t(size), 0);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Older writers stored some bytes past the last row; they belong to no picture, so the image
// keeps exactly header, colours and rows (as every body writes them again).
bool WholeDib(PackedDib& dib) {
  if (!DibIsValid(dib) || PackedDibSize(dib) > dib.size()) return false;
  dib.resize(size_t(PackedDibSize(dib)));
  return true;
}

}  // namespace

bool VltImageBodyIo::ReadRawDib(uint64_t size, int32_t shortCode, PackedDib& out) {
  if (size < kHeader || !Holds(int64_t(F.GetPosition()), size)) return Fail(shortCode, u"image body: the pixels are cut short");
  if (!AllocPixels(out, size)) return Fail(kVltErrNoMemory, u"image body: no memory for the pixels");
  if (KwFileReadProgress(&F, out.data(), 1, size, P) != size) return Fail(shortCode, u"image body: the pixels are cut short");
  if (!WholeDib(out)) return Fail(kVltErrBroken, u"image body: the pixels do not make a picture");
  return true;
}

bool VltImageBodyIo::ReadZlibDib(uint64_t stored, uint64_t size, PackedDib& out) {
  if (stored == 0 || !Holds(int64_t(F.GetPosition()), stored))
    return Fail(kVltErrBroken, u"image body: the compressed pixels are cut short");
  // Deflate cannot grow a byte beyond its ratio: a larger declared size is a lie.
  if (size / kKwDeflateMaxRatio > stored) return Fail(kVltErrBroken, u"image body: the pixels cannot inflate to their size");
  if (!AllocPixels(out, size)) return Fail(kVltErrNoMemory, u"image body: no memory for the pixels");
  int status = 0;
  if (KwInflateFileToMem(&F, out.data(), size, P, &status) != size || !WholeDib(out))
    return Fail(kVltErrBroken, u"image body: the compressed pixels do not inflate to their picture");
  return true;
}

bool VltImageBodyIo::ReadCodedDib(uint64_t stored,
                                  const std::function<int32_t(std::span<const uint8_t>, PackedDib&)>& decode,
                                  PackedDib& out) {
  if (stored == 0 || !Holds(int64_t(F.GetPosition()), stored))
    return Fail(kVltErrBroken, u"image body: the coded pixels are cut short");
  std::vector<uint8_t> bytes;
  if (!AllocPixels(bytes, stored)) return Fail(kVltErrNoMemory, u"image body: no memory for the coded pixels");
  if (!VltReadExact(F, bytes.data(), bytes.size())) return Fail(kVltErrBroken, u"image body: the coded pixels are cut short");
  if (const int32_t kit = decode(bytes, out); kit != kKitOk) return Fail(KitErrorToCode(kit), u"image body: the coded pixels do not decode");
  if (!WholeDib(out)) return Fail(kVltErrBroken, u"image body: the decoded pixels do not make a picture");
  return true;
}

int32_t VltImageBodyIo::PassOn(const std::function<int32_t(int32_t* error)>& reader) {
  int32_t code = kVltErrNone;
  const int32_t result = reader(&code);
  if (code != kVltErrNone)
    VltFail(E, code);
  else if (E)
    *E = kVltErrNone;
  return result;
}

void VltImageBodyIo::Finish(PackedDib dib) {
  I.m_dib = std::move(dib);
  I.Normalize(0, 1);
  I.VltBase::SetModified(0);
}

// ---- reading the current form ------------------------------------------------------------------

bool VltImage::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  VltImageBodyIo io(*this, file, error, progress);
  const int64_t start = int64_t(file.GetPosition());
  auto older = [&] {
    io.SeekTo(start);
    return io.PassOn([&](int32_t* code) { return ReadBodyV6(*this, file, 0, code, progress); }) != 0;
  };
  VltInfoBlock block;
  int32_t blockError = 0;
  if (!block.Read(&file, &blockError)) return older();
  if (block.GetKind() != VltInfoBlock::kKindImage || block.GetFormat() < VltInfoBlock::kMinCurrentFormat) {
    VltFail(error, kVltErrOtherKind, u"image body: another kind of body");
    return older();
  }
  NaiHeader header;
  header.Init();
  uint8_t* h = header.bytes.data();
  if (!VltReadExact(file, h, NaiHeader::kSize) || Get32(h) != uint32_t(NaiHeader::kSize))
    return io.Fail(kVltErrOtherKind, u"image body: the image header is short or of another size");

  m_infoHeader = HeaderAt(h + 4);
  m_transparentColor = Get32(h + 60);
  m_transparent = int32_t(Get32(h + 64));
  m_resolution = int32_t(Get32(h + 68));
  m_tiffCompress = int32_t(Get32(h + 72));
  m_headerFlag = h[88];
  m_cmyk = h[89];
  m_bigTiff = h[90];
  m_jpegMode = int32_t(Get32(h + 80));
  m_jpegQ = int32_t(Get32(h + 84));
  CoordInfoData descriptor = Data();
  descriptor.FromBytes(std::span<const uint8_t>(h + 92, CoordInfoData::kSize));
  Data() = descriptor;
  m_compress = int32_t(Get32(h + 76));
  m_rotation = GetF64(h + 784);
  m_compressRatio = int32_t(Get32(h + 792));
  m_sampleFormat = int32_t(Get32(h + 796));
  const uint64_t computed = VltImageBodyIo::ComputedSize(m_infoHeader);
  const uint64_t stored = Get64(h + 52);

  KwString name;
  ReadSectionString(file, header.Entry(NaiHeader::kEntryName), name, start, 0);
  SetName(name.c_str());
  const _FILEPTR ctrl = header.Entry(NaiHeader::kEntryCtrlPoints);
  if (ctrl.count > 0 && !io.ReadCtrlPoints(start + ctrl.offset, ctrl.count, kBposSize)) return false;
  Recalc();
  const _FILEPTR mask = header.Entry(NaiHeader::kEntryMask);
  if (mask.count > 0 && mask.size > 0 &&
      !io.ReadMask(start + mask.offset, uint64_t(mask.size), mask.count != 1 && mask.size < mask.count))
    return false;
  if (header.Entry(NaiHeader::kEntrySubDib).count > 0) io.ReadSubDib(start + header.Entry(NaiHeader::kEntrySubDib).offset);
  KwString memo;
  ReadSectionString(file, header.Entry(NaiHeader::kEntryMemo), memo, start, 0);
  SetMemo(memo);
  if (header.Entry(NaiHeader::kEntryKeys).count > 0) ReadKeyPairsSection(file, header.Entry(NaiHeader::kEntryKeys), start);
  ReadXmlObjectSection(file, header.Entry(NaiHeader::kEntryXml), start);
  const _FILEPTR extra = header.Entry(NaiHeader::kEntryExtra);
  if (extra.count > 0 && !io.ReadExtra(start + extra.offset)) return false;
  ReadAttachedSection(file, header.Entry(NaiHeader::kEntryAttached), start);
  ReadNamedBlobSection(file, header.Entry(NaiHeader::kEntryNamedBlobs), start);
  ReadNamedTextSection(file, header.Entry(NaiHeader::kEntryNamedTexts), start);

  const _FILEPTR px = header.Entry(NaiHeader::kEntryPixels);
  PackedDib dib;
  if (px.count > 0) {
    if (!io.SeekTo(start + px.offset)) return io.Fail(kVltErrReadFailed, u"image body: the pixels lie outside the file");
    switch (px.count) {
      case NaiHeader::kKindRaw:
        if (!io.ReadRawDib(computed, kVltErrReadFailed, dib)) return false;
        m_compress = kCompressNone;
        break;
      case NaiHeader::kKindJpeg:
        if (!io.ReadCodedDib(stored, [&](std::span<const uint8_t> b, PackedDib& o) { return KitJpegDecode(b, progress, o); }, dib))
          return false;
        m_compress = kCompressJpeg;
        break;
      case NaiHeader::kKindJpegXr:
        if (!io.ReadCodedDib(stored, KitJpegXrDecode, dib)) return false;
        m_compress = kCompressJpegXr;
        break;
      case NaiHeader::kKindG4:
        if (stored == 0) {
          if (!io.ReadRawDib(computed, kVltErrReadFailed, dib)) return false;
          m_compress = kCompressNone;
        } else {
          int32_t result = 0;
          uint8_t* block = nullptr;
          const uint64_t size = KwBiLevelDecodeFile(&file, &block, progress, &result);
          if (!block) return io.Fail(result == kKwBiLevelNoMemory ? kVltErrNoMemory : kVltErrBroken, u"image body: the group 4 pixels do not decode");
          dib.assign(block, block + size);
          std::free(block);
          if (!WholeDib(dib)) return io.Fail(kVltErrBroken, u"image body: the group 4 pixels do not make a picture");
          m_compress = kCompressG4;
        }
        break;
      case NaiHeader::kKindZlib:
        if (stored == 0 ? !io.ReadRawDib(computed, kVltErrBroken, dib) : !io.ReadZlibDib(stored, computed, dib)) return false;
        m_compress = kCompressZlib;
        break;
      default:
        m_compress = int32_t(Get32(h + 76));
    }
  }
  io.Finish(std::move(dib));
  return HasDib();
}

// ---- counts --------------------------------------------------------------------------------------

int32_t CountSubImages(CFile& file) {
  const int64_t start = int64_t(file.GetPosition());
  VltInfoBlock block;
  if (!block.Read(&file) || block.GetKind() != VltInfoBlock::kKindImage ||
      block.GetFormat() < VltInfoBlock::kMinCurrentFormat) {
    file.Seek(start, CFile::begin);
    return CountSubImagesV6(file);
  }
  NaiHeader header;
  if (!VltReadExact(file, header.bytes.data(), NaiHeader::kSize) || Get32(header.bytes.data()) != uint32_t(NaiHeader::kSize))
    return 0;
  return std::max(header.Entry(NaiHeader::kEntrySubImages).count, 0);
}

int32_t CountNaiPages(const KwString& path) {
  std::unique_ptr<KwFile> file = KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return 0;
  try {
    return 1 + CountSubImages(*file);
  } catch (const CFileException&) {
    return 1;
  }
}
