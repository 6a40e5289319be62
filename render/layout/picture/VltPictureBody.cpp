// The current binary body of a picture inside project files, and the content bodies it
// embeds. Every section offset and size is checked against the bytes the file holds
// before it is read.
#include <cstring>

#include "foundation/KwPath.h"
#include "foundation/KwWinApi.h"
#include "graphics/style/PaletteWindowBlock.h"
#include "model/base/VltBlockHead.h"
#include "model/db/VltDb.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "raster/image/VltImage.h"
#include "render/layout/picture/VltMetafile.h"
#include "render/layout/picture/VltPicture.h"
#include "render/layout/picture/VltPictureBodyIo.h"

namespace {

constexpr size_t kEntries = 756;

_FILEPTR EntryAt(const VltBlockHead& head, size_t index) {
  const size_t at = kEntries + index * _FILEPTR::kSize;
  _FILEPTR e;
  e.count = head.I32(at);
  e.reserved = head.I32(at + 4);
  e.size = head.I64(at + 8);
  e.offset = head.I64(at + 16);
  return e;
}

void PutEntry(VltBlockHead& head, size_t index, const _FILEPTR& e) {
  const size_t at = kEntries + index * _FILEPTR::kSize;
  head.PutI32(at, e.count);
  head.PutI32(at + 4, 0);
  head.PutI64(at + 8, e.size);
  head.PutI64(at + 16, e.offset);
}

}  // namespace

bool PictureSectionFits(const CFile& file, int64_t start, int64_t offset, int64_t size) {
  const uint64_t length = file.GetLength();
  if (start < 0 || offset < 0 || size < 0) return false;
  const uint64_t at = uint64_t(start) + uint64_t(offset);
  return at <= length && uint64_t(size) <= length - at;
}

void PutBytes(VltBlockHead& head, size_t at, const std::vector<uint8_t>& bytes) {
  std::memcpy(head.Data() + at, bytes.data(), bytes.size());
}

std::vector<uint8_t> VltPictureBodyIo::TableStyle(const VltPicture& p) {
  VltBlockHead b(204);
  KwBinaryWriter font;
  p.Font.Write(font);
  PutBytes(b, 16, font.Buffer());
  b.PutI32(108, int32_t(p.TextColor));
  b.PutI32(112, int32_t(p.FrameColor));
  b.PutF32(116, p.FrameWidth);
  b.PutI32(120, int32_t(p.LineColor));
  b.PutF32(124, p.LineWidth);
  b.PutI32(128, int32_t(p.FillColor));
  b.PutU8(132, uint8_t(p.SizeFix));
  b.PutU8(133, uint8_t(p.Frame));
  b.PutU8(134, uint8_t(p.Line));
  b.PutU8(135, uint8_t(p.Fill));
  b.PutU8(136, uint8_t(p.FieldName));
  b.PutU8(137, uint8_t(p.SelectedRec));
  return {b.Data(), b.Data() + b.Size()};
}

void VltPictureBodyIo::TakeTableStyle(VltPicture& p, const uint8_t* bytes, bool narrow) {
  // The current block holds a wide font at 16, the older one a narrow font: the fields
  // behind it move up by 32 bytes.
  const size_t shift = narrow ? 32 : 0;
  VltBlockHead b(narrow ? 168 : 204);
  std::memcpy(b.Data(), bytes, b.Size());
  if (narrow) {
    LOGFONTA a;
    KwBinaryReader r(std::span<const uint8_t>(bytes + 16, LOGFONTA::kSize));
    if (a.Read(r)) KwLogFontFromA(&a, &p.Font);
  } else {
    KwBinaryReader r(std::span<const uint8_t>(bytes + 16, LOGFONTW::kSize));
    p.Font.Read(r);
  }
  p.TextColor = COLORREF(b.I32(108 - shift));
  p.FrameColor = COLORREF(b.I32(112 - shift));
  p.FrameWidth = b.F32(116 - shift);
  p.LineColor = COLORREF(b.I32(120 - shift));
  p.LineWidth = b.F32(124 - shift);
  p.FillColor = uint32_t(b.I32(128 - shift));
  p.SizeFix = b.U8(132 - shift);
  p.Frame = b.U8(133 - shift);
  p.Line = b.U8(134 - shift);
  p.Fill = b.U8(135 - shift);
  p.FieldName = b.U8(136 - shift);
  p.SelectedRec = b.U8(137 - shift);
}

std::unique_ptr<VltBase> VltPictureBodyIo::NewContent(int32_t kind) {
  switch (kind) {
    case kPictureImage: return std::make_unique<VltImage>();
    case kPictureMetafile: return std::make_unique<VltMetafile>();
    case kPicturePalette: return std::make_unique<RenderParams>();
    case kPictureProject: return std::make_unique<VltMgr>(1);
    case kPictureDb: return std::make_unique<VltDb>();
    default: return nullptr;
  }
}

// The content object a body embeds becomes the content directly: name and descriptor stay
// those of the picture's header.
bool VltPicture::ReadContentBody(CFile& file, int32_t kind, int32_t* error, KwProgress* progress) {
  std::unique_ptr<VltBase> content = VltPictureBodyIo::NewContent(kind);
  if (!content) return false;
  if (!content->ReadBody(file, error, progress)) return false;
  if (auto* project = dynamic_cast<VltMgr*>(content.get())) {
    VltMgr::PrepareLayers(project);
    VltMgr::GetFullExtent(project, ProjectFrame);
  } else if (auto* db = dynamic_cast<VltDb*>(content.get())) {
    db->SetOwner(GetOwner());
    db->FixupFields(0xFFFF);
    Font = db->GetFont();
  }
  FreeContent();
  m_content = std::move(content);
  return true;
}

bool VltPicture::WriteBody(CFile& file, int32_t* error, KwProgress* progress) {
  try {
    VltBlockHead head{size_t(kHeaderSize)};
    head.PutI32(4, m_kind);
    head.PutI32(8, m_level);
    head.PutI32(12, m_drawOrder);
    head.PutI32(16, GetStatus());
    head.PutI32(20, m_transparent);
    head.PutI32(24, m_suspendRotation);
    head.PutI32(28, m_clearBackground);
    head.PutI32(32, int32_t(ImageColor));
    head.PutI32(36, int32_t(m_tpColor));
    head.PutF64(40, m_rotation);
    head.PutI32(48, m_style.Byte0);
    head.PutI32(52, m_alphaFlag);
    head.PutI32(56, m_alpha);
    head.PutU8(60, uint8_t(NoGdiPlus));
    head.PutU8(61, uint8_t(m_memFixMode));
    head.PutU8(62, uint8_t(HeaderByte62));
    const std::array<uint8_t, CoordInfoData::kSize> descriptor = Data().ToBytes();
    std::memcpy(head.Data() + 64, descriptor.data(), descriptor.size());
    head.PutI32(1140, TransparentEx);
    bool contentFailed = false;
    VltWriteBlockWithParts(file, head, [&](int64_t start) {
      _FILEPTR e;
      WriteSectionString(file, e, GetName(), start, 0);
      PutEntry(head, 0, e);
      const KwString path = GetPathName();
      if (!path.empty()) {
        WriteSectionString(file, e, path, start, 0);
        PutEntry(head, 1, e);
        if (m_kind == kPicturePalette && m_content) {
          PaletteWindowBlock block;
          if (static_cast<RenderParams*>(m_content.get())->GetPaletteWindow(block) &&
              block.BlockSize == int32_t(PaletteWindowBlock::kSize)) {
            const std::vector<uint8_t> bytes = block.Bytes();
            WriteSection(file, e, bytes.data(), int32_t(bytes.size()), 1, start, 0);
            PutEntry(head, 3, e);
          }
        }
        SetModified(0);
      } else if (m_content && IsOwnedKind(m_kind)) {
        const int64_t at = int64_t(file.GetPosition());
        if (!m_content->WriteBody(file, error, progress)) contentFailed = true;
        e.count = m_kind;
        e.reserved = 0;
        e.offset = at - start;
        e.size = int64_t(file.GetPosition()) - at;
        PutEntry(head, 2, e);
      }
      if (m_kind == kPictureDb || m_kind == kPictureDb2) {
        const std::vector<uint8_t> style = VltPictureBodyIo::TableStyle(*this);
        WriteSection(file, e, style.data(), int32_t(style.size()), 1, start, 0);
        PutEntry(head, 4, e);
      }
      if (m_kind == kPictureProject) {
        VltBlockHead block(312);
        block.PutRotRect(16, ProjectFrame);
        WriteSection(file, e, block.Data(), int32_t(block.Size()), 1, start, 0);
        PutEntry(head, 5, e);
      }
      if (m_kind == kPictureView) {
        VltBlockHead block(144);
        block.PutI32(4, ViewValue);
        block.PutI32(8, ViewMode);
        block.PutRotRect(16, ViewFrame);
        block.PutF64(56, ViewScale);
        _FILEPTR_S name;
        WriteSectionStringV6(file, name, ViewProjectName, start, 0);
        block.PutEntry(64, name);
        WriteSection(file, e, block.Data(), int32_t(block.Size()), 1, start, 0);
        PutEntry(head, 9, e);
      }
      {
        const int64_t at = int64_t(file.GetPosition());
        m_style.Write(file);
        e.count = 1;
        e.reserved = 0;
        e.offset = at - start;
        e.size = int64_t(file.GetPosition()) - at;
        PutEntry(head, 6, e);
      }
      {
        KwBinaryWriter w;
        GetScaleDispControl().Write(w);
        WriteSection(file, e, w.Buffer().data(), int32_t(w.Buffer().size()), 1, start, 0);
        PutEntry(head, 8, e);
      }
      WriteSectionString(file, e, m_tableRef, start, 0);
      PutEntry(head, 10, e);
      if (m_kind == kPicturePaletteSlave) {
        GetSlaveRenderParams();
        WriteSectionString(file, e, m_paletteRef, start, 0);
        PutEntry(head, 11, e);
      }
      e.Clear();
      WriteNamedTextSection(file, e, start);
      PutEntry(head, 13, e);
      e.Clear();
      WriteXmlObjectSection(file, e, start);
      PutEntry(head, 14, e);
      e.Clear();
      WriteKeyPairsSection(file, e, start);
      PutEntry(head, 15, e);
    });
    if (contentFailed) {
      if (error && *error == 0) *error = 103;
      return false;
    }
  } catch (const CFileException&) {
    if (error) *error = 103;
    return false;
  }
  if (error) *error = 0;
  return true;
}

bool VltPicture::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  return ReadBodyFrom(file, error, progress, file.GetFilePath());
}

bool VltPicture::ReadBodyFrom(CFile& file, int32_t* error, KwProgress* progress, const KwString& base) {
  return ReadBodyCurrent(file, error, progress, base, false);
}

bool VltPicture::ReadBodyInfo(CFile& file) { return ReadBodyCurrent(file, nullptr, nullptr, KwString(), true); }

bool VltPicture::ReadBodyCurrent(CFile& file, int32_t* error, KwProgress* progress, const KwString& base,
                                 bool infoOnly) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head{size_t(kHeaderSize)};
  if (!head.Read(file, int64_t(VltBytesLeft(file)))) {
    file.Seek(start, CFile::begin);
    if (error && !infoOnly) *error = 1002;
    int32_t own = 0;
    const bool ok = ReadBodyV6(file, infoOnly ? nullptr : &own, infoOnly ? nullptr : progress);
    if (ok && m_kind == kPictureProject && (ProjectFrame.width <= 0 || ProjectFrame.height <= 0) && m_content)
      VltMgr::GetFullExtent(static_cast<VltMgr*>(m_content.get()), ProjectFrame);
    if (ok && error) *error = 0;
    return ok;
  }
  if (error) *error = 0;
  if (infoOnly) SetKeyInt(u"@ReadInfo", 1);
  m_kind = head.I32(4);
  SetStatus(head.I32(16));
  m_level = head.I32(8);
  m_drawOrder = head.I32(12);
  m_transparent = head.I32(20);
  TransparentEx = head.I32(1140);
  ImageColor = COLORREF(head.I32(32));
  m_tpColor = COLORREF(head.I32(36));
  m_suspendRotation = head.I32(24);
  m_clearBackground = head.I32(28);
  NoGdiPlus = head.U8(60);
  m_memFixMode = head.U8(61);
  HeaderByte62 = head.U8(62);
  m_alphaFlag = head.I32(52);
  m_alpha = head.I32(56);
  m_style.Init(uint8_t(head.I32(48)));

  KwString text;
  if (ReadSectionString(file, EntryAt(head, 0), text, start, 0)) VltBase::SetName(text.c_str());
  KwString path;
  const _FILEPTR pathEntry = EntryAt(head, 1);
  if (pathEntry.count > 0 && ReadSectionString(file, pathEntry, path, start, 0)) {
    if (!infoOnly) path = KwMakeFullPath(path, base);
    VltBase::SetPathName(path);
    if (!infoOnly && m_kind == kPicturePalette) {
      if (!LoadFile(path, error, progress)) return false;
      PaletteWindowBlock block;
      std::vector<uint8_t> bytes(PaletteWindowBlock::kSize);
      if (ReadSection(file, EntryAt(head, 3), bytes.data(), int32_t(bytes.size()), 1, start, 0) && block.Read(bytes))
        if (auto* params = dynamic_cast<RenderParams*>(m_content.get())) params->SetPaletteWindow(block);
    }
  }
  const _FILEPTR body = EntryAt(head, 2);
  if (!infoOnly && body.size > 0) {
    if (!PictureSectionFits(file, start, body.offset, body.size)) return false;
    file.Seek(start + body.offset, CFile::begin);
    if (!ReadContentBody(file, m_kind, error, progress)) return false;
  }
  std::vector<uint8_t> block(312);
  const _FILEPTR style = EntryAt(head, 4);
  if (style.count > 0 && ReadSection(file, style, block.data(), 204, 1, start, 0) &&
      int32_t(block[0] | block[1] << 8 | block[2] << 16 | uint32_t(block[3]) << 24) == 204)
    VltPictureBodyIo::TakeTableStyle(*this, block.data(), false);
  const _FILEPTR frame = EntryAt(head, 5);
  if (frame.count > 0 && ReadSection(file, frame, block.data(), 312, 1, start, 0)) {
    VltBlockHead b(312);
    std::memcpy(b.Data(), block.data(), 312);
    if (b.I32(0) == 312) ProjectFrame = b.RotRect(16);
  }
  const _FILEPTR styleRecord = EntryAt(head, 6);
  if (styleRecord.count > 0 && PictureSectionFits(file, start, styleRecord.offset, styleRecord.size)) {
    file.Seek(start + styleRecord.offset, CFile::begin);
    m_style.Read(file, styleRecord.size);
  }
  const _FILEPTR scale = EntryAt(head, 8);
  if (scale.size > 0) {
    uint8_t bytes[ScaleDispControl::kSize] = {};
    if (ReadSection(file, scale, bytes, int32_t(sizeof bytes), 1, start, 0)) {
      KwBinaryReader r{std::span<const uint8_t>(bytes, sizeof bytes)};
      ScaleDispControl control;
      if (control.Read(r)) VltProjectItem::SetScaleDispControl(control);
    }
  }
  const _FILEPTR view = EntryAt(head, 9);
  if (view.count > 0 && ReadSection(file, view, block.data(), 144, 1, start, 0)) {
    VltBlockHead b(144);
    std::memcpy(b.Data(), block.data(), 144);
    if (b.I32(0) == 144) {
      ViewValue = b.I32(4);
      ViewMode = b.I32(8);
      ViewFrame = b.RotRect(16);
      ViewScale = b.F64(56);
      KwString name;
      ReadSectionStringV6(file, b.Entry(64), name, start, 0);
      ViewProjectName = name;
    }
  }
  ReadSectionString(file, EntryAt(head, 10), m_tableRef, start, 0);
  const _FILEPTR slave = EntryAt(head, 11);
  if (slave.size > 0 && ReadSectionString(file, slave, m_paletteRef, start, 0)) m_kind = kPicturePaletteSlave;
  if (EntryAt(head, 13).count > 0) ReadNamedTextSection(file, EntryAt(head, 13), start);
  if (EntryAt(head, 14).count > 0) ReadXmlObjectSection(file, EntryAt(head, 14), start);
  if (EntryAt(head, 15).count > 0) ReadKeyPairsSection(file, EntryAt(head, 15), start);
  m_rotation = head.F64(40);
  {
    CoordInfoData descriptor = Data();
    KwBinaryReader r(std::span<const uint8_t>(head.Data() + 64, CoordInfoData::kSize));
    if (descriptor.Read(r)) SetCoordData(descriptor);
  }
  SetFormatVersion(700);
  if (m_kind == kPictureScaleBar || m_kind == kPictureCompass || m_kind == kPictureView) SetKindOnly(m_kind, kFreeOld);
  if (infoOnly) return true;
  const bool needsContent = m_kind != kPictureScaleBar && m_kind != kPictureCompass && m_kind != kPictureView &&
                            m_kind != kPictureDb2 && m_kind != kPicturePaletteSlave;
  if (needsContent && VltBase::GetPathName().empty() && !m_content) return false;
  return true;
}
