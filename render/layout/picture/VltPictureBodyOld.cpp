// The three older picture bodies (read only): 1140-byte headers with 16-byte entries,
// 740-byte headers with 8-byte entries and multibyte texts, and the 96-byte form whose
// content follows its header. Each falls back to the next older form.
#include <cstring>

#include "foundation/KwCodePage.h"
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

int32_t I32At(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

void CopyBytes(uint8_t* out, size_t to, const uint8_t* in, size_t from, size_t count) {
  std::memcpy(out + to, in + from, count);
}

// A multibyte text of `size` bytes at the file's position, read into a zeroed buffer of at
// least 256 bytes plus 4 so that it always ends.
bool ReadMultiByte(CFile& file, int64_t start, int32_t size, int32_t offset, KwString& out) {
  if (size <= 0 || !PictureSectionFits(file, start, offset, size)) return false;
  std::vector<uint8_t> buffer(std::max<size_t>(size_t(size), 256) + 4, 0);
  file.Seek(start + offset, CFile::begin);
  if (!VltReadExact(file, buffer.data(), size_t(size))) return false;
  KwMultiByteToString(out, reinterpret_cast<const char*>(buffer.data()));
  return true;
}

CoordInfoData FromLegacy(const uint8_t* legacy) {
  CoordInfoData out;
  CoordInfoData::FromLegacy(out, std::span<const uint8_t, CoordInfoData::kLegacySize>(legacy, CoordInfoData::kLegacySize),
                            nullptr);
  return out;
}

}  // namespace

void PaletteBlockFromV5(uint8_t out[552], const uint8_t in[520]) {
  std::memset(out, 0, 552);
  const int32_t size = I32At(in) == 520 ? 552 : 0;
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(uint32_t(size) >> (8 * i));
  CopyBytes(out, 4, in, 4, 64);
  CopyBytes(out, 68, in, 68, 64);
  CopyBytes(out, 132, in, 132, 12);
  LOGFONTA narrow;
  KwBinaryReader r(std::span<const uint8_t>(in + 144, LOGFONTA::kSize));
  if (narrow.Read(r)) {
    LOGFONTW wide;
    KwLogFontFromA(&narrow, &wide);
    KwBinaryWriter w;
    wide.Write(w);
    std::memcpy(out + 144, w.Buffer().data(), LOGFONTW::kSize);
  }
  CopyBytes(out, 236, in, 204, 20);
  CopyBytes(out, 256, in, 224, 8);
  CopyBytes(out, 272, in, 240, 24);
  CopyBytes(out, 296, in, 264, 3);
  CopyBytes(out, 300, in, 268, 3);
}

bool VltPicture::ReadBodyV6(CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head{size_t(kHeaderSizeV6)};
  if (!head.Read(file, int64_t(VltBytesLeft(file)))) {
    if (error) *error = 1002;
    file.Seek(start, CFile::begin);
    int32_t own = 0;
    const bool ok = ReadBodyV5(file, &own, progress);
    if (ok && m_kind == kPictureProject && (ProjectFrame.width <= 0 || ProjectFrame.height <= 0) && m_content)
      VltMgr::GetFullExtent(static_cast<VltMgr*>(m_content.get()), ProjectFrame);
    if (ok && error) *error = 0;
    return ok;
  }
  auto entry = [&](size_t i) { return head.Entry(756 + 16 * i); };
  m_kind = head.I32(4);
  m_level = head.I32(8);
  SetStatus(head.I32(16));
  m_transparent = head.I32(20);
  m_suspendRotation = head.I32(24);
  m_clearBackground = head.I32(28);
  ImageColor = COLORREF(head.I32(32));
  m_tpColor = COLORREF(head.I32(36));
  NoGdiPlus = head.U8(60);
  m_memFixMode = head.U8(61);
  m_alphaFlag = head.I32(52);
  m_alpha = head.I32(56);
  m_style.Init(uint8_t(head.I32(48)));
  KwString text;
  if (ReadSectionStringV6(file, entry(0), text, start, 0)) VltBase::SetName(text.c_str());
  if (entry(1).count > 0 && ReadSectionStringV6(file, entry(1), text, start, 0)) {
    const KwString path = KwMakeFullPath(text, file.GetFilePath());
    VltBase::SetPathName(path);
    if (m_kind == kPicturePalette) {
      if (!LoadFile(path, error, progress)) return false;
      std::vector<uint8_t> bytes(PaletteWindowBlock::kSize);
      PaletteWindowBlock block;
      if (ReadSectionV6(file, entry(3), bytes.data(), int32_t(bytes.size()), 1, start, 0) && block.Read(bytes))
        if (auto* params = dynamic_cast<RenderParams*>(m_content.get())) params->SetPaletteWindow(block);
    }
  }
  const _FILEPTR_S body = entry(2);
  if (body.size > 0) {
    if (!PictureSectionFits(file, start, body.offset, body.size)) return false;
    file.Seek(start + body.offset, CFile::begin);
    if (!ReadContentBody(file, m_kind, error, progress)) return false;
  }
  std::vector<uint8_t> block(312);
  if (entry(4).count > 0 && ReadSectionV6(file, entry(4), block.data(), 204, 1, start, 0) && I32At(block.data()) == 204)
    VltPictureBodyIo::TakeTableStyle(*this, block.data(), false);
  if (entry(5).count > 0 && ReadSectionV6(file, entry(5), block.data(), 312, 1, start, 0) && I32At(block.data()) == 312) {
    VltBlockHead b(312);
    std::memcpy(b.Data(), block.data(), 312);
    ProjectFrame = b.RotRect(16);
  }
  const _FILEPTR_S styleRecord = entry(6);
  if (styleRecord.count > 0 && PictureSectionFits(file, start, styleRecord.offset, styleRecord.size)) {
    file.Seek(start + styleRecord.offset, CFile::begin);
    m_style.Read(file, styleRecord.size);
  }
  if (entry(8).size > 0) {
    uint8_t bytes[ScaleDispControl::kSize] = {};
    if (ReadSectionV6(file, entry(8), bytes, int32_t(sizeof bytes), 1, start, 0)) {
      KwBinaryReader r{std::span<const uint8_t>(bytes, sizeof bytes)};
      ScaleDispControl control;
      if (control.Read(r)) VltProjectItem::SetScaleDispControl(control);
    }
  }
  m_rotation = head.F64(40);
  {
    CoordInfoData descriptor = Data();
    KwBinaryReader r(std::span<const uint8_t>(head.Data() + 64, CoordInfoData::kSize));
    if (descriptor.Read(r)) SetCoordData(descriptor);
  }
  if (m_kind == kPictureScaleBar || m_kind == kPictureCompass) SetKindOnly(m_kind, kFreeOld);
  SetFormatVersion(600);
  return !(VltBase::GetPathName().empty() && !m_content && m_kind != kPictureScaleBar && m_kind != kPictureCompass);
}

bool VltPicture::ReadBodyV5(CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head{size_t(kHeaderSizeV5)};
  if (!head.Read(file, int64_t(VltBytesLeft(file)))) {
    file.Seek(start, CFile::begin);
    return ReadBodyV4(file, error, progress);
  }
  auto size = [&](size_t i) { return head.I32(484 + 8 * i); };
  auto offset = [&](size_t i) { return head.I32(484 + 8 * i + 4); };
  m_kind = head.I32(4);
  SetStatus(head.I32(16));
  m_level = head.I32(8);
  m_transparent = head.I32(20);
  ImageColor = COLORREF(head.I32(32));
  m_tpColor = COLORREF(head.I32(36));
  m_suspendRotation = head.I32(24);
  m_clearBackground = head.I32(28);
  m_style.Init(uint8_t(head.I32(48)));
  m_alphaFlag = head.I32(52);
  m_alpha = head.I32(56);
  m_rotation = head.F64(40);
  KwString text;
  if (ReadMultiByte(file, start, size(0), offset(0), text)) VltBase::SetName(text.c_str());
  if (ReadMultiByte(file, start, size(1), offset(1), text)) {
    const KwString path = KwMakeFullPath(text, file.GetFilePath());
    VltBase::SetPathName(path);
    if (!LoadFile(path, error, progress)) return false;
    if (m_kind == kPicturePalette && m_content && size(3) > 0 && PictureSectionFits(file, start, offset(3), 520)) {
      uint8_t older[520];
      uint8_t current[552];
      file.Seek(start + offset(3), CFile::begin);
      if (VltReadExact(file, older, sizeof older)) {
        PaletteBlockFromV5(current, older);
        PaletteWindowBlock block;
        block.Read(std::span<const uint8_t>(current, sizeof current));
        static_cast<RenderParams*>(m_content.get())->SetPaletteWindow(block);
      }
    }
  }
  if (size(2) > 0) {
    if (!PictureSectionFits(file, start, offset(2), size(2))) return false;
    file.Seek(start + offset(2), CFile::begin);
    std::unique_ptr<VltBase> content = VltPictureBodyIo::NewContent(m_kind);
    bool ok = content != nullptr;
    if (auto* image = dynamic_cast<VltImage*>(content.get())) {
      ok = VltImage::ReadBodyV2(*image, file, error, progress) > 0;
    } else if (auto* metafile = dynamic_cast<VltMetafile*>(content.get())) {
      ok = metafile->ReadLegacyBody(file);
    } else if (auto* params = dynamic_cast<RenderParams*>(content.get())) {
      ok = params->ReadLegacyBinary(file, error, progress) > 0;
    } else if (auto* project = dynamic_cast<VltMgr*>(content.get())) {
      ok = project->ReadProjectV5(file, error, progress) > 0;
      if (ok) {
        VltMgr::PrepareLayers(project);
        VltMgr::GetFullExtent(project, ProjectFrame);
      }
    } else if (auto* db = dynamic_cast<VltDb*>(content.get())) {
      ok = db->ReadRazOld(file, error, progress, 255) > 0;
      if (ok) {
        db->SetOwner(GetOwner());
        db->FixupFields(0xFFFF);
        Font = db->GetFont();
      }
    }
    if (!ok) return false;
    FreeContent();
    m_content = std::move(content);
  }
  if (m_kind == kPictureDb && size(3) == 168 && PictureSectionFits(file, start, offset(3), 168)) {
    uint8_t style[168];
    file.Seek(start + offset(3), CFile::begin);
    if (VltReadExact(file, style, sizeof style) && I32At(style) == 168)
      VltPictureBodyIo::TakeTableStyle(*this, style, true);
  }
  SetCoordData(FromLegacy(head.Data() + 64));
  SetFormatVersion(500);
  return m_content || m_kind == kPictureScaleBar || m_kind == kPictureCompass;
}

bool VltPicture::ReadBodyV4(CFile& file, int32_t* error, KwProgress* progress) {
  uint8_t h[kHeaderSizeV4];
  if (!VltReadExact(file, h, sizeof h) || I32At(h) != kHeaderSizeV4) return false;
  m_kind = I32At(h + 4);
  m_level = I32At(h + 8);
  SetStatus(I32At(h + 12));
  m_transparent = I32At(h + 16);
  ImageColor = COLORREF(I32At(h + 20));
  m_tpColor = COLORREF(I32At(h + 24));
  m_style.Init(uint8_t(I32At(h + 28)));
  m_suspendRotation = I32At(h + 32);
  switch (m_kind) {
    case kPictureImage: {
      auto image = std::make_unique<VltImage>();
      if (VltImage::ReadBodyV1(*image, file, error, progress) <= 0) return false;
      SetImage(image.release(), kFreeOld);
      break;
    }
    case kPictureMetafile: {
      auto metafile = std::make_unique<VltMetafile>();
      if (!metafile->ReadLegacyBody(file)) return false;
      SetMetafile(metafile.release(), kFreeOld);
      break;
    }
    case kPicturePalette: {
      auto params = std::make_unique<RenderParams>();
      if (!params->ReadBody(file, error, progress)) return false;
      SetRenderParams(params.release(), kFreeOld);
      break;
    }
    case kPictureScaleBar:
    case kPictureCompass: {
      uint8_t block[CoordInfoData::kLegacySize + 512];
      if (!VltReadExact(file, block, sizeof block)) return false;
      SetKindOnly(m_kind, kFreeOld);
      SetCoordData(FromLegacy(block));
      block[sizeof block - 1] = 0;
      KwString name;
      KwMultiByteToString(name, reinterpret_cast<const char*>(block + CoordInfoData::kLegacySize));
      VltBase::SetName(name.c_str());
      break;
    }
    default:
      return false;
  }
  SetFormatVersion(400);
  return true;
}
