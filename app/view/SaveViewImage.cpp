#include "app/view/SaveViewImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "geometry/projection/WebMercator.h"
#include "platform/KwFormat.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltImageClipboard.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiServices.h"

namespace {
const char16_t kSection[] = u"CopySaveDlg";
constexpr uint32_t kMbIconInfo = 0x40;

CopySaveDialogRunner& Runner() {
  static CopySaveDialogRunner runner;
  return runner;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }
}  // namespace

void CopySaveChoice::Load() {
  KwGetProfileString(path, kSection, u"Path", u"");
  worldFile = KwGetProfileInt(kSection, u"WorldFile", 0);
  clipboard = KwGetProfileInt(kSection, u"Clipboard", 0);
  reso = KwGetProfileInt(kSection, u"Reso", 1);
}

void CopySaveChoice::Save() const {
  KwWriteProfileString(kSection, u"Path", path.c_str());
  KwWriteProfileInt(kSection, u"WorldFile", worldFile);
  KwWriteProfileInt(kSection, u"Clipboard", clipboard);
  KwWriteProfileInt(kSection, u"Reso", reso);
}

KwString ViewImageWorldFileName(const KwString& imagePath) {
  const KwSplitPath parts(imagePath);
  const KwString base = parts.drive + parts.folder + parts.name;
  KwString ext;
  for (char16_t c : parts.extension) ext.push_back(Lower(c));
  if (ext == u".bmp") return base + u".bpw";
  if (ext == u".tif") return base + u".tfw";
  if (ext == u".png") return base + u".pgw";
  // Another extension gets the usual form; the bare image path could name an unrelated file.
  if (ext.size() >= 3) return base + u"." + ext.substr(1, 1) + ext.substr(ext.size() - 1) + u"w";
  return base + u".wld";
}

bool StraightenWebMercatorRows(VltImage& image) {
  if (!image.IsDegree()) return false;
  _FRECT extent{};
  if (!image.GetExtent(extent)) return false;
  const double s = extent.miny, n = extent.maxy;
  const int32_t rows = image.GetHeight(), width = image.GetWidth();
  if (rows <= 0 || n <= s) return false;
  WebMercator mercator;
  mercator.SetScale(1, 1);
  const double m0 = mercator.LatToY(s), m1 = mercator.LatToY(n);
  std::vector<int32_t> k(static_cast<size_t>(rows));
  bool moved = false;
  for (int32_t i = 0; i < rows; ++i) {
    k[size_t(i)] = int32_t((mercator.YToLat(m0 + (m1 - m0) / rows * i) - s) / (n - s) * rows);
    k[size_t(i)] = std::clamp(k[size_t(i)], 0, rows - 1);
    moved = moved || k[size_t(i)] != i;
  }
  if (!moved) return false;
  std::unique_ptr<VltImage> copy = image.Dup(1);
  if (!copy) return false;
  for (int32_t j = 0; j < rows; ++j) copy->BltFromImage(0, j, width, 1, &image, 0, k[size_t(j)], 0, 0);
  image.SetDib(copy->DetachDib());
  return true;
}

bool SaveViewImageFile(const CopySaveChoice& choice, VltImage& image, int32_t flags) {
  if ((flags & 1) && image.IsDegree()) StraightenWebMercatorRows(image);
  if (choice.clipboard) {
    if (image.CopyToClipboard(1 | 2)) return true;
    AppMessageBox(u"クリップボードにコピーできませんでした", kMbIconInfo, 0);
    return false;
  }
  CMainProgress progress;
  progress.Begin(0x11, 1, -1, -1, -1);
  int32_t error = 0;
  const bool saved = !choice.path.empty() && image.SaveFile(choice.path, &error, &progress);
  progress.End();
  if (!saved) {
    AppMessageBox(KwFormat(u"%s に保存できませんでした", choice.path), kMbIconInfo, 0);
    return false;
  }
  if (choice.worldFile) {
    const KwString world = ViewImageWorldFileName(choice.path);
    if (!VltImage::WriteWorldFile(&image, world)) {
      AppMessageBox(KwFormat(u"%s に保存できませんでした", world), kMbIconInfo, 0);
      return false;
    }
  }
  return true;
}

void SetCopySaveDialogRunner(CopySaveDialogRunner runner) { Runner() = std::move(runner); }

bool RunCopySaveDialog(CopySaveChoice& choice) {
  choice.Load();
  return Runner() && Runner()(choice);
}

namespace {

// Images reach the desktop's clipboard as a picture every program can paste.
class ServiceClipboardSink : public VltClipboardSink {
 public:
  bool SetForms(const VltClipboardForms& forms) override {
    KwClipboardService& clipboard = KwGetUiServices().Clipboard();
    if (forms.bitmap) return clipboard.SetImage(*forms.bitmap);
    if (!forms.dib.empty()) {
      const auto view = gfx::DibView::Parse(forms.dib.data(), forms.dib.size());
      if (!view || view->Width() <= 0 || view->Height() <= 0) return false;
      auto picture = std::make_shared<gfx::Bitmap>(view->Width(), view->Height(), gfx::BitmapFormat::Rgb24);
      gfx::CairoDC dc(picture);
      dc.StretchDIBits(0, 0, view->Width(), view->Height(), 0, 0, view->Width(), view->Height(), *view, gfx::SRCCOPY);
      return clipboard.SetImage(*picture);
    }
    return !forms.formats.empty() && clipboard.SetData(forms.formats);
  }
};

}  // namespace

void InstallImageClipboardSink() {
  static ServiceClipboardSink sink;
  VltSetClipboardSink(&sink);
}
