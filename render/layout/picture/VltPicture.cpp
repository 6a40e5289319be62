#include "render/layout/picture/VltPicture.h"

#include <algorithm>

#include "foundation/KwIdRegistry.h"
#include "foundation/KwProfile.h"
#include "foundation/KwSystemInfo.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "raster/image/VltImage.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/picture/VltMetafile.h"

namespace {

constexpr char16_t kSection[] = u"VltPicture";

int32_t Setting(const char16_t* key, int32_t def) { return KwGetProfileInt(kSection, key, def); }

void ReadSubImageSettings() {
  PictureSubImageState& state = PictureSubImages();
  if (state.cacheMode != -999) return;
  state.cacheMode = Setting(u"SubImageCache", 3);
  state.cacheDays = Setting(u"SubImageCacheDay", 30);
  state.budget = KwGetProfileInt64(kSection, u"SubImageCacheMB", 1024) * 1048576;
}

}  // namespace

PictureSubImageState& PictureSubImages() {
  // One state per process: the Runtime holds it when there is one.
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<PictureSubImageState>();
  static PictureSubImageState fallback;
  return fallback;
}

KwString PictureKindName(int32_t kind) {
  switch (kind) {
    case kPictureImage: return u"Image";
    case kPictureMetafile: return u"Metafile";
    case kPicturePalette: return u"Palette";
    case kPictureScaleBar: return u"ScaleBar";
    case kPictureCompass: return u"Compass";
    // Older writers left this name out; the reader has always known it.
    case kPicturePaletteSlave: return u"PaletteSlave";
    case kPictureProject: return u"Project";
    case kPictureDb: return u"DB";
    case kPictureDb2: return u"DB2";
    default: return u"";
  }
}

int32_t PictureKindFromName(KwStringView name) {
  static constexpr int32_t kinds[] = {kPictureImage,       kPictureMetafile, kPicturePalette,
                                      kPictureScaleBar,    kPictureCompass,  kPicturePaletteSlave,
                                      kPictureProject,     kPictureDb,       kPictureDb2};
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (int32_t kind : kinds) {
    const KwString known = PictureKindName(kind);
    if (known.size() == name.size() &&
        std::equal(known.begin(), known.end(), name.begin(), [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
      return kind;
  }
  return kPictureNone;
}

VltPicture::VltPicture() {
  VltBase::SetName(
      KwFormat(u"%s-%d", KwIsJapanese() ? u"背景ピクチャー" : u"BkPicture", int32_t(GetId())).c_str());
  Frame = Setting(u"Frame", 0);
  Line = Setting(u"Line", 0);
  Fill = Setting(u"Fill", 0);
  m_transparent = Setting(u"TP", 0);
  m_suspendRotation = Setting(u"SuspendRot", 0);
  NoGdiPlus = Setting(u"NoGDIPlus", 0);
  TransparentEx = Setting(u"TPEx", 0);
  ImageColor = COLORREF(Setting(u"Color", 0x808080));
  m_tpColor = COLORREF(Setting(u"ColorTP", 0xffffff));
  m_alphaFlag = Setting(u"AlphaFlag", 0);
  m_alpha = Setting(u"Alpha", 128);
  m_clearBackground = Setting(u"BkClearFlag", 0);
  Font = PrintDefaultGuiFont();
  m_imageHeader.biSize = 0;  // no header kept yet
  ReadSubImageSettings();
}

VltPicture::~VltPicture() {
  FreeContent();
  FreeSubImages();
}

std::unique_ptr<VltBase> VltPicture::CreateObject() { return std::make_unique<VltPicture>(); }

VltPicture* VltPicture::FromId(uint32_t id) {
  return dynamic_cast<VltPicture*>(KwIdRegistryOf(KwIdFamily::VltPicture).Find(id));
}

void VltPicture::FreeSubImages() {
  PictureSubImageState& state = PictureSubImages();
  for (const auto& [factor, dib] : m_subImages) state.total = std::max<int64_t>(0, state.total - int64_t(dib.size()));
  m_subImages.clear();
  m_unkept.clear();
}

// ---- content -----------------------------------------------------------------------------

void VltPicture::FreeContent() {
  // Every pointer the picture holds was handed over to it (the kinds that refer to objects
  // elsewhere keep none), so it is deleted whatever the kind is now.
  m_content.reset();
}

void VltPicture::FreeCachedImage() {
  if (m_memFixMode == 1) FreeContent();
}

std::unique_ptr<VltBase> VltPicture::Replace(VltBase* content, int32_t flags) {
  std::unique_ptr<VltBase> previous;
  if (flags & kFreeOld) {
    FreeContent();
  } else {
    previous = std::move(m_content);
  }
  m_content.reset(content);
  return previous;
}

std::unique_ptr<VltBase> VltPicture::SetImage(VltImage* image, int32_t flags) {
  std::unique_ptr<VltBase> previous = Replace(image, flags);
  if (flags & kPointerOnly) return previous;
  m_kind = kPictureImage;
  if (image) {
    CoordInfoData descriptor;
    SetCoordParam(image->GetCoordParam(descriptor));
    VltBase::SetName(image->GetName().c_str());
    if (Data().FreeCorners == 0) m_rotation = image->GetRotation();
    if (image->IsTransparent()) {
      m_transparent = 1;
      m_tpColor = image->GetTransparentColor();
    }
    if (const PackedDib* dib = image->GetDib(); dib && dib->size() >= BITMAPINFOHEADER::kSize)
      m_imageHeader = DibHeader(*dib);
  }
  return previous;
}

std::unique_ptr<VltBase> VltPicture::SetMetafile(VltMetafile* metafile, int32_t flags) {
  if (!metafile) return nullptr;
  std::unique_ptr<VltBase> previous = Replace(metafile, flags);
  if (flags & kPointerOnly) return previous;
  m_kind = kPictureMetafile;
  CoordInfoData descriptor;
  SetCoordParam(metafile->GetCoordParam(descriptor));
  VltBase::SetName(metafile->GetName().c_str());
  return previous;
}

std::unique_ptr<VltBase> VltPicture::SetRenderParams(RenderParams* params, int32_t flags) {
  const bool slave = (flags & kMakeSlave) != 0;
  std::unique_ptr<VltBase> previous = Replace(slave ? nullptr : params, flags);
  if (!(flags & kPointerOnly)) {
    m_kind = kPicturePalette;
    if (params) {
      CoordInfoData descriptor;
      SetCoordParam(params->GetCoordParam(descriptor));
      VltBase::SetName(params->GetName().c_str());
    }
  }
  if (slave) {
    // The parameters stay with their project: the picture keeps only their id.
    m_kind = kPicturePaletteSlave;
    m_paletteId = params ? params->GetId() : 0;
  }
  return previous;
}

std::unique_ptr<VltBase> VltPicture::SetProject(VltMgr* project, int32_t flags) {
  std::unique_ptr<VltBase> previous = Replace(project, flags);
  if (!project) return previous;
  if (!(flags & kPointerOnly)) {
    m_kind = kPictureProject;
    if (VltLayer* layer = project->GetCurrentLayer()) {
      CoordInfoData descriptor;
      SetCoordParam(layer->GetCoordParam(descriptor));
    }
    VltBase::SetName(project->GetName().c_str());
  }
  if ((flags & kProjectFrame) || ProjectFrame.width <= 0 || ProjectFrame.height <= 0)
    VltMgr::GetFullExtent(project, ProjectFrame);
  VltMgr::PrepareLayers(project);
  return previous;
}

std::unique_ptr<VltBase> VltPicture::SetDb(VltDb* db, int32_t flags) {
  std::unique_ptr<VltBase> previous = Replace(db, flags);
  if (!db) return previous;
  if (!(flags & kPointerOnly)) {
    m_kind = kPictureDb;
    VltBase::SetName(db->GetName().c_str());
    Font = db->GetFont();
  }
  db->FixupFields(0xFFFF);
  return previous;
}

std::unique_ptr<VltBase> VltPicture::SetKindOnly(int32_t kind, int32_t flags) {
  std::unique_ptr<VltBase> previous = Replace(nullptr, flags);
  if (!(flags & kPointerOnly)) m_kind = kind;
  return previous;
}

// ---- coordinate data and accessors --------------------------------------------------------

bool VltPicture::SetCoordType(int32_t type) {
  CoordInfo temporary;
  CoordInfoData data = Data();
  data.Type = uint8_t(type);
  temporary.SetCoordParam(data);
  Data() = temporary.Data();
  return true;
}

int32_t VltPicture::IsRotationSuspended() const {
  if (m_kind == kPicturePalette || m_kind == kPicturePaletteSlave) return 1;
  if (m_kind == kPictureScaleBar) return 0;
  return m_suspendRotation;
}

void VltPicture::SetDrawOrder(int32_t order) {
  if (order == m_drawOrder) return;
  m_drawOrder = order;
  VltBase::SetModified(1);
}

void VltPicture::SetScaleDispControl(const ScaleDispControl& control) {
  const ScaleDispControl current = GetScaleDispControl();
  if (current.Ctrl == control.Ctrl && current.MinDenomi == control.MinDenomi && current.MaxDenomi == control.MaxDenomi)
    return;
  VltProjectItem::SetScaleDispControl(control);
  VltBase::SetModified(1);
}

// ---- overrides of the base object -----------------------------------------------------------

namespace {
bool OwnsContent(int32_t kind, const VltBase* content) { return content && VltPicture::IsOwnedKind(kind); }
}  // namespace

void VltPicture::SetOwner(const VltBase* owner) {
  VltBase::SetOwner(owner);
  if (OwnsContent(m_kind, m_content.get())) m_content->SetOwner(owner);
}

KwString VltPicture::GetPathName() {
  if (m_content) return IsOwnedKind(m_kind) ? m_content->GetPathName() : KwString();
  return VltBase::GetPathName();
}

void VltPicture::SetPathName(KwStringView path) {
  VltBase::SetPathName(path);
  if (OwnsContent(m_kind, m_content.get())) m_content->SetPathName(path);
}

KwString VltPicture::GetRawPathName() const {
  if (m_content) return IsOwnedKind(m_kind) || m_kind == kPictureDb2 ? m_content->GetRawPathName() : KwString();
  return VltBase::GetRawPathName();
}

void VltPicture::SetName(const char16_t* name) {
  VltBase::SetName(name);
  if (m_content && (IsOwnedKind(m_kind) || m_kind == kPictureDb2)) m_content->SetName(GetName().c_str());
}

bool VltPicture::IsNoFile() const {
  if (m_content) return IsOwnedKind(m_kind) ? m_content->IsNoFile() : false;
  if (m_kind == kPictureScaleBar || m_kind == kPictureCompass || m_kind == kPictureDb2 || m_kind == kPictureView)
    return true;
  return VltBase::IsNoFile();
}

void VltPicture::SetNoFile(int32_t flag) {
  if (m_content) {
    VltBase::SetNoFile(flag);
    if (IsOwnedKind(m_kind)) m_content->SetNoFile(flag);
    return;
  }
  if (m_kind == kPictureScaleBar || m_kind == kPictureCompass || m_kind == kPictureDb2 || m_kind == kPictureView)
    return;
  VltBase::SetNoFile(flag);
}

bool VltPicture::IsModified() const {
  if (IsReadOnly()) return false;
  if (!m_content) return VltBase::IsModified();
  return IsOwnedKind(m_kind) ? m_content->IsModified() : false;
}

void VltPicture::SetModified(int32_t flag) {
  if (IsReadOnly()) return;
  VltBase::SetModified(flag);
  if (!OwnsContent(m_kind, m_content.get())) return;
  if (m_kind == kPictureProject && !flag)
    m_content->ClearModified();
  else
    m_content->SetModified(flag);
}

void VltPicture::XmlEndObject(VltBaseParser*) { SetModified(0); }

void PictureStartup(Runtime&) {
  VltRegisterHandoff(u"VltPicture", &VltPicture::CreateObject);
}
