// Turning a picture's path or reference into its content: the content class by the file's
// extension, network projects' files through the project, downloads of http and https
// paths (only after the user agrees, within a size cap) and on-demand loading by kind.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwTempFile.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/base/GeoTiffInfo.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltNetConsent.h"
#include "model/render/RenderParams.h"
#include "net/KwHttpClient.h"
#include "net/KwHttpTransport.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitFiles.h"
#include "raster/kit/KitImage.h"
#include "raster/tiff/KitTiffGeo.h"
#include "render/layout/picture/VltMetafile.h"
#include "render/layout/picture/VltPicture.h"
#include "render/layout/picture/VltPictureContent.h"

namespace {

// Characters that make no file name here or on the systems the project files come from.
bool ExtensionMakesFileName(KwStringView extension) {
  for (char16_t c : extension)
    if (c < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      return false;
  return true;
}

class CappedSink : public KwHttpSink {
 public:
  explicit CappedSink(std::vector<uint8_t>& out) : m_out(out) {}
  bool Begin(int32_t status, int64_t) override { return status == 200; }
  bool Piece(const uint8_t* data, size_t length) override {
    m_out.insert(m_out.end(), data, data + length);
    return true;
  }

 private:
  std::vector<uint8_t>& m_out;
};

// Writes bytes into a new temporary file named with the prefix and extension; empty name
// when it cannot be made.
KwString WriteTemporary(const std::vector<uint8_t>& bytes, const char16_t* extension) {
  KwString name;
  KwMakeTempNameDefault(name, u"pic", extension);
  if (name.empty()) return {};
  std::unique_ptr<KwFile> file = KwCreateFileEx(name, KwFile::kPlain, 0);
  if (!file) return {};
  try {
    if (!bytes.empty()) file->Write(bytes.data(), uint32_t(bytes.size()));
    file->Close();
  } catch (const CFileException&) {
    file.reset();
    KwDeleteFile(name, 0);
    return {};
  }
  return name;
}

}  // namespace

KwString PictureFileExtension(KwStringView path) {
  const size_t dot = path.rfind(u'.');
  if (dot == KwStringView::npos || dot == 0 || path.size() - dot >= 256) return {};
  return KwString(path.substr(dot));
}

bool PictureDownload(const KwString& url, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const int32_t kind = KwHttpUrlKind(url);
  if (kind == kKwUrlKindNone) return false;
  // The address comes from a project file: the user decides whether it is reached.
  const size_t hostStart = url.find(u"://");
  const size_t pathStart = hostStart == KwString::npos ? KwString::npos : url.find(u'/', hostStart + 3);
  const KwString server = pathStart == KwString::npos ? url : url.substr(0, pathStart);
  const KwString path = pathStart == KwString::npos ? KwString(u"/") : url.substr(pathStart);
  if (!VltAskNetConsent(server, path)) return false;
  KwHttpTransferSetup setup;
  setup.url = url;
  setup.sizeLimit = kPictureDownloadLimit;
  CappedSink sink(bytes);
  const KwHttpTransferResult result = KwHttpPerform(setup, sink);
  if (result.error != 0 || result.status != 200 || !result.bodyDone || result.overSize) {
    bytes.clear();
    return false;
  }
  return true;
}

uint32_t PngKeyColour(uint32_t word, const PackedDib& dib, bool& present) {
  present = false;
  if (!(word & 0x80000000u)) return 0;
  const BITMAPINFOHEADER h = DibHeader(dib);
  if (h.biBitCount > 8) {
    present = true;
    return (word & 0xFF) << 16 | (word & 0xFF00) | (word >> 16 & 0xFF);
  }
  // A palette index past the colours in use names no colour.
  const uint32_t index = word & 0xFFFFFF;
  if (index >= h.biClrUsed) return 0;
  auto view = ViewDib(&dib);
  if (!view) return 0;
  present = true;
  return view->PaletteColor(index);
}

PackedDib PictureDecodeByContent(const std::vector<uint8_t>& bytes, const KwString& file, bool& keyPresent,
                                 uint32_t& key) {
  keyPresent = false;
  key = 0;
  KitImage kit;
  uint32_t word = 0;
  KitPngResolution resolution;
  if (KitReadPng(bytes, kit, word, resolution) == kKitOk) {
    key = PngKeyColour(word, kit.dib, keyPresent);
    return std::move(kit.dib);
  }
  int32_t mode = 0, dpi = 0;
  if (KitReadJpeg(bytes, kit, nullptr, mode, dpi) == kKitOk) return std::move(kit.dib);
  GeoTiffInfo geo;
  if (KitLoadTifGeo(file, &kit, nullptr, nullptr, nullptr, 0, &geo) == 0 && !kit.dib.empty()) return std::move(kit.dib);
  PackedDib dib;
  KwGdiLib::LoadImageAsDib(file, dib);
  return dib;
}

bool VltPicture::LoadFileAs(const KwString& path, int32_t* error, KwProgress* progress, int32_t flags) {
  const KwString extension = PictureFileExtension(path);
  VltMgr* owner = GetOwner();
  const KwString local = owner ? KwMakeFullPath(path, owner->GetPathName()) : path;
  const bool net = owner && owner->IsNetProject();

  // Content classes with files of their own: the local file, else the network project's.
  auto loadOwn = [&](auto make, int32_t netFlags, auto install) -> int {
    auto object = make();
    if (object->LoadFile(local, error, progress)) {
      install(object.release());
      return 1;
    }
    if (!net) return 0;
    std::unique_ptr<KwFile> file = owner->OpenNetFile(path.c_str(), netFlags, nullptr);
    if (!file) return 0;
    object = make();
    bool ok = false;
    try {
      file->SeekToBegin();
      ok = object->ReadBody(*file, error, nullptr);
    } catch (const CFileException&) {
      ok = false;
    }
    DeleteDownloadFile(std::move(file));
    if (ok) install(object.release());
    return ok ? 1 : -1;
  };
  int result = 0;
  if (KwAsciiEqualNoCase(extension, u".vltp")) {
    result = loadOwn([] { return std::make_unique<RenderParams>(); }, 0,
                     [&](RenderParams* o) { SetRenderParams(o, flags); });
  } else if (KwAsciiEqualNoCase(extension, u".emf") || KwAsciiEqualNoCase(extension, u".wmf")) {
    result = loadOwn([] { return std::make_unique<VltMetafile>(); }, 1, [&](VltMetafile* o) { SetMetafile(o, flags); });
  } else if (KwAsciiEqualNoCase(extension, u".vlt")) {
    result = loadOwn([] { return std::make_unique<VltMgr>(1); }, 1, [&](VltMgr* o) { SetProject(o, flags); });
  } else if (KwAsciiEqualNoCase(extension, u".raz")) {
    result = loadOwn([] { return std::make_unique<VltDb>(); }, 1, [&](VltDb* o) { SetDb(o, flags); });
  }
  if (result != 0) return result > 0;

  auto image = std::make_unique<VltImage>();
  auto install = [&](PackedDib dib) {
    image->SetDib(std::move(dib));
    SetImage(image.release(), flags);
    return true;
  };
  // A picture decoded by its content keeps the path it was asked for and its key colour.
  auto installDecoded = [&](PackedDib dib, bool keyPresent, uint32_t key) {
    image->SetPathName(path);
    install(std::move(dib));
    if (keyPresent) {
      m_transparent = 1;
      m_tpColor = key;
    }
    return true;
  };
  if (net) {
    KwString netExtension;
    KwSplitPathW(path, nullptr, nullptr, nullptr, &netExtension);
    const bool jpeg = KwAsciiEqualNoCase(netExtension, u".jpg") || KwAsciiEqualNoCase(netExtension, u".jpeg");
    const bool png = KwAsciiEqualNoCase(netExtension, u".png");
    const bool nai = KwAsciiEqualNoCase(netExtension, u".nai");
    if (!jpeg && !png && !nai) {
      KwString copy;
      if (owner->FetchNetFile(path.c_str(), copy, 1, nullptr) > 0 && !copy.empty()) {
        const bool ok = image->LoadFile(copy, nullptr, nullptr);
        KwDeleteFile(copy, 0);
        if (ok) {
          SetImage(image.release(), flags);
          return true;
        }
      }
    } else if (std::unique_ptr<KwFile> file = owner->OpenNetFile(path.c_str(), 0, nullptr)) {
      PackedDib dib;
      if (nai) {
        VltImage temporary;
        file->SeekToBegin();
        try {
          if (temporary.ReadBody(*file, nullptr, nullptr)) dib = temporary.DetachDib();
        } catch (const CFileException&) {
        }
      } else {
        file->SeekToBegin();
        size_t size = 0;
        uint8_t* block = file->ReadAll(&size);
        const std::span<const uint8_t> bytes(block, block ? size : 0);
        KitImage kit;
        if (jpeg) {
          int32_t mode = 0, dpi = 0;
          if (KitReadJpeg(bytes, kit, nullptr, mode, dpi) == kKitOk) dib = std::move(kit.dib);
        } else {
          uint32_t word = 0;
          KitPngResolution resolution;
          if (KitReadPng(bytes, kit, word, resolution) == kKitOk) {
            bool present = false;
            const uint32_t key = PngKeyColour(word, kit.dib, present);
            if (present) image->SetTransparentColor(key);
            dib = std::move(kit.dib);
          }
        }
        std::free(block);
      }
      DeleteDownloadFile(std::move(file));
      if (!dib.empty()) return install(std::move(dib));
    }
  }

  std::vector<uint8_t> download;
  if (KwHttpUrlKind(path) != kKwUrlKindNone) {
    // A refused or failed download leaves the picture without content; the address is
    // never read as a local file.
    if (!PictureDownload(path, download)) return false;
    if (!extension.empty() && ExtensionMakesFileName(extension)) {
      const KwString copy = WriteTemporary(download, extension.c_str());
      if (!copy.empty()) {
        const bool ok = image->LoadFile(copy, error, progress);
        KwDeleteFile(copy, 0);
        if (!ok) return false;
        image->SetPathName(path);
        SetImage(image.release(), flags);
        m_transparent = static_cast<VltImage*>(m_content.get())->IsTransparent() ? 1 : 0;
        m_tpColor = static_cast<VltImage*>(m_content.get())->GetTransparentColor();
        return true;
      }
    }
    // An extension that makes no file name: the bytes are decoded by their content.
    const KwString copy = WriteTemporary(download, u".pic");
    if (copy.empty()) return false;
    m_transparent = 0;
    TransparentEx = 0;
    m_tpColor = 0;
    bool keyPresent = false;
    uint32_t key = 0;
    PackedDib dib = PictureDecodeByContent(download, copy, keyPresent, key);
    KwDeleteFile(copy, 0);
    if (dib.empty()) return false;
    return installDecoded(std::move(dib), keyPresent, key);
  }

  if (image->LoadFile(local, error, progress)) {
    SetImage(image.release(), flags);
    return true;
  }
  // A local file without an extension names no format: its content does.
  if (!extension.empty()) return false;
  std::vector<uint8_t> bytes;
  if (KitReadFileBytes(local, bytes, uint64_t(kPictureDownloadLimit)) != kKitOk) return false;
  bool keyPresent = false;
  uint32_t key = 0;
  PackedDib dib = PictureDecodeByContent(bytes, local, keyPresent, key);
  if (dib.empty()) return false;
  if (error) *error = 0;
  return installDecoded(std::move(dib), keyPresent, key);
}

int32_t VltPicture::LoadContent() {
  switch (m_kind) {
    case kPictureImage: return LoadImage() != nullptr;
    case kPictureMetafile: return GetMetafile() != nullptr;
    case kPicturePalette: return GetPalette() != nullptr;
    case kPictureProject: return GetProject() != nullptr;
    case kPictureDb: return GetDb() != nullptr;
    case kPictureDb2: return FindLinkedDb() != nullptr;
    default: return 0;
  }
}

VltImage* VltPicture::LoadImage() {
  if (m_kind != kPictureImage) return nullptr;
  m_imageHeader = BITMAPINFOHEADER{};
  m_imageHeader.biSize = 0;
  if (!m_content) {
    const KwString path = VltBase::GetPathName();
    if (path.empty() || !LoadFileAs(path, nullptr, nullptr, kFreeOld | kPointerOnly)) return nullptr;
  }
  auto* image = dynamic_cast<VltImage*>(m_content.get());
  if (!image) return nullptr;
  // The picture's own placement wins over what the image file says.
  image->SetRotation(m_rotation);
  image->SetCoordParam(Data());
  if (const PackedDib* dib = image->GetDib(); dib && dib->size() >= BITMAPINFOHEADER::kSize)
    m_imageHeader = DibHeader(*dib);
  m_cmyk = image->IsCmyk() ? 1 : 0;
  return image;
}

namespace {
template <class T>
T* LoadOnDemand(VltPicture& picture, int32_t kind) {
  if (picture.GetKind() != kind) return nullptr;
  const KwString path = picture.VltBase::GetPathName();
  if (picture.GetContent() || path.empty()) return dynamic_cast<T*>(picture.GetContent());
  if (!picture.LoadFileAs(path, nullptr, nullptr, VltPicture::kFreeOld | VltPicture::kPointerOnly)) return nullptr;
  return dynamic_cast<T*>(picture.GetContent());
}
}  // namespace

VltMetafile* VltPicture::GetMetafile() { return LoadOnDemand<VltMetafile>(*this, kPictureMetafile); }
VltMgr* VltPicture::GetProject() { return LoadOnDemand<VltMgr>(*this, kPictureProject); }
VltDb* VltPicture::GetDb() { return LoadOnDemand<VltDb>(*this, kPictureDb); }

RenderParams* VltPicture::GetPalette() {
  if (m_kind != kPicturePalette) return nullptr;
  if (!m_content) {
    const KwString path = VltBase::GetPathName();
    if (path.empty() || !LoadFile(path, nullptr, nullptr)) return nullptr;
  }
  return dynamic_cast<RenderParams*>(m_content.get());
}

RenderParams* VltPicture::GetSlaveRenderParams() {
  if (m_kind != kPicturePaletteSlave) return nullptr;
  if (m_paletteId != 0) {
    if (RenderParams* params = RenderParams::FromId(m_paletteId)) {
      if (VltMgr* project = params->GetOwner())
        if (auto* folder = project->GetRenderParamsFolder())
          m_paletteRef = u"\\\\" + project->GetName() + folder->GetItemPath(params->GetId());
      return params;
    }
  }
  if (m_paletteRef.size() < 3) return nullptr;
  const size_t cut = m_paletteRef.find(u'\\', 2);
  if (cut == KwString::npos) return nullptr;
  const KwString projectName = m_paletteRef.substr(2, cut - 2);
  const KwString itemPath = m_paletteRef.substr(cut);
  RenderParams* found = nullptr;
  VltMgr* owner = GetOwner();
  if (owner && owner->GetName() == projectName && owner->GetRenderParamsFolder())
    found = owner->GetRenderParamsFolder()->FindItemByPath(itemPath.c_str());
  if (!found) {
    std::vector<VltMgr*> projects;
    VltMgr::CollectAll(projects);
    for (VltMgr* project : projects) {
      if (project->GetName() != projectName || !project->GetRenderParamsFolder()) continue;
      found = project->GetRenderParamsFolder()->FindItemByPath(itemPath.c_str());
      if (found) break;
    }
  }
  if (found) m_paletteId = found->GetId();
  return found;
}

VltDb* VltPicture::FindLinkedDb() {
  if (m_kind != kPictureDb2) return nullptr;
  if (VltMgr* owner = GetOwner()) {
    if (VltDb* db = owner->FindDb(m_tableRef.c_str())) {
      db->LoadLinked(0, nullptr);
      return db;
    }
  }
  std::vector<VltDb*> tables;
  VltDb::ListAll(tables);
  for (VltDb* db : tables)
    if (db->GetName() == m_tableRef) return db;
  for (VltDb* db : tables) {
    if (VltDbOwnerLayer* layer = db->GetOwnerLayer()) {
      VltBase& base = layer->GetLayerBase();
      if (VltMgr* project = base.GetOwner(); project && project->GetLayerRoot()) {
        const KwString path = project->GetLayerRoot()->GetItemPath(base.GetId());
        if (!path.empty() && path + u"\\" + db->GetName() == m_tableRef) return db;
      }
    }
    if (VltMgr* project = db->GetOwner(); project && project->GetDbFolder()) {
      const KwString path = project->GetDbFolder()->GetItemPath(db->GetId());
      if (!path.empty() && path == m_tableRef) return db;
    }
  }
  return nullptr;
}

const BITMAPINFOHEADER* VltPicture::GetImageInfoHeader() {
  if (m_kind != kPictureImage) return nullptr;
  if (m_imageHeader.biSize == 40) return &m_imageHeader;
  const KwString path = VltBase::GetPathName();
  if (path.empty()) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = 0;
  // TIFF files give their header without their pixels; other files are decoded.
  GeoTiffInfo geo;
  if (KitTiffInfoGeo(path, &header, nullptr, 0, &geo, nullptr) != 0 || header.biSize != 40) {
    VltImage temporary;
    if (!temporary.LoadFile(path, nullptr, nullptr) || !temporary.GetDib()) return nullptr;
    header = DibHeader(*temporary.GetDib());
  }
  if (header.biSize != 40) return nullptr;
  m_imageHeader = header;
  return &m_imageHeader;
}

bool VltPicture::SaveFile(const KwString& path, int32_t* error, KwProgress* progress) {
  if (!m_content) return false;
  switch (m_kind) {
    case kPictureImage: {
      auto* image = static_cast<VltImage*>(m_content.get());
      _ROTRECT frame;
      GetFrame(frame);
      frame.angle = m_rotation;
      image->SetCoordParam(Data());
      image->SetFrame(frame);
      return image->SaveFile(path, error, progress);
    }
    case kPictureMetafile:
      return static_cast<VltMetafile*>(m_content.get())->SaveToFile(path);
    case kPicturePalette:
    case kPictureProject:
    case kPictureDb:
      return m_content->SaveFile(path, error, progress);
    default:
      return false;
  }
}
