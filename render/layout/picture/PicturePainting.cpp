#include "render/layout/picture/PicturePainting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/scalebar/KwScaleBar.h"
#include "graphics/style/VSymbol.h"
#include "model/render/RenderParams.h"
#include "render/engine/PntPatDraw.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "raster/image/VltImage.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/images/MagnifiedCutOut.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/layout/picture/DbTablePicture.h"
#include "render/layout/picture/PictureLegend.h"
#include "render/layout/picture/ProjectPicture.h"
#include "render/layout/picture/VltMetafile.h"
#include "render/layout/picture/VltPicture.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace picture_paint {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The north arrow among the built-in point patterns.
constexpr int32_t kCompassCode = 321;
// Where a vector figure's header keeps its rotation in degrees (after its size, a kept
// word and its box).
constexpr size_t kVSymbolRotationOffset = 40;
// A nominal image placed to learn whether a picture reaches into the view at all, before
// any of its content is loaded.
const _FRECT kNominalImage{0, 0, 1000, 1000};

// Places the nominal image on the picture's converted frame; false when it misses the view.
bool PlacesInView(VltPaint& paint, const VltPicture& picture, const _ROTRECT& rect, const _FPOINT corners[4]) {
  ImageSourceRect visible;
  double scale = 0;
  if (picture.GetRotation() == 0) return paint.PlaceImageByPoints(corners, kNominalImage, visible, &scale, 2) != 0;
  return paint.PlaceImageByRect(rect, picture.IsRotationSuspended(), picture.GetRotation(), kNominalImage, visible,
                                &scale, 2) != 0;
}

bool IsLegend(int32_t kind) { return kind == kPicturePalette || kind == kPicturePaletteSlave; }

// The palette edit of the picture's bit-mask record; null when it edits nothing.
const PaletteEdit* PictureEdit(const VltPicture& picture, PaletteEdit& out) {
  if (picture.GetBitMask() == 0) return nullptr;
  out.hideMask = picture.GetBitMask();
  return &out;
}

// Whether an enhanced metafile holds anti-aliased (EMF+) records only: its second record
// is a comment carrying the EMF+ header, whose flags say "dual" when plain records follow.
bool IsEmfPlusOnly(const std::vector<uint8_t>& emf) {
  auto u32 = [&](size_t at) -> uint32_t {
    if (at + 4 > emf.size()) return 0;
    return uint32_t(emf[at]) | uint32_t(emf[at + 1]) << 8 | uint32_t(emf[at + 2]) << 16 | uint32_t(emf[at + 3]) << 24;
  };
  const size_t second = u32(4);
  constexpr uint32_t kEmrComment = 70, kEmfPlusSignature = 0x2B464D45, kEmfPlusHeader = 0x4001;
  if (second < 8 || u32(second) != kEmrComment || u32(second + 12) != kEmfPlusSignature) return false;
  const uint32_t typeAndFlags = u32(second + 16);
  return (typeAndFlags & 0xFFFF) == kEmfPlusHeader && ((typeAndFlags >> 16) & 1) == 0;
}

}  // namespace

VltMgr* ProjectOf(const VltPaint& paint) {
  const auto* view = dynamic_cast<const VltMgrPaintProject*>(paint.GetProject());
  return view ? &view->GetMgr() : nullptr;
}

void DrawPictures(VltPaint& paint, int32_t level) {
  VltMgr* project = ProjectOf(paint);
  if (!project || paint.CheckCancel() || paint.GetScale() <= 0 || !paint.GetDispMode() || paint.IsLayersOnly())
    return;
  if (!paint.GetDispMode()->Block()[DispModeBlockAt::BkPicture]) return;

  // Every picture's own scale range applies while they are collected.
  const int32_t scaleControl = paint.GetScaleRangeControl();
  paint.SetScaleRangeControl(1);
  std::vector<VltPicture*> kept;
  for (int32_t i = project->GetPictureCount() - 1; i >= 0; --i) {
    auto* picture = dynamic_cast<VltPicture*>(project->GetPictureBy(i, true));
    if (!picture || picture->GetLevel() != level || picture->GetStatus() == 0) continue;
    if (!paint.IsInScaleRange(picture->GetScaleDispControl())) continue;
    _ROTRECT rect;
    _FPOINT corners[4];
    if (!paint.PrepareCoordConversion(picture, rect, corners) || rect.width <= 0 || rect.height <= 0) continue;
    if (PlacesInView(paint, *picture, rect, corners)) kept.push_back(picture);
  }
  paint.SetScaleRangeControl(scaleControl);
  if (paint.CheckCancel() || kept.empty()) return;

  // Equal tree orders keep the collection order: the higher index first.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const VltPicture* a, const VltPicture* b) { return a->GetDrawOrder() < b->GetDrawOrder(); });

  const double viewTurn = paint.GetViewRect().angle + paint.GetRotation();
  bool clipChanged = false;
  for (VltPicture* picture : kept) {
    if (paint.CheckCancel()) return;
    if (picture->GetKind() != kPictureImage || !picture->GetImageInfoHeader()) project->CachePicture(picture);
    // A picture whose own key is 0 gets no overprint margin.
    paint.SetupOverPrintForObject(picture, kOverPrintBkPicture, 1);
    bool clipToView = paint.GetClipToViewFlag() != 0;
    bool skip = false;
    if (viewTurn != 0 && IsLegend(picture->GetKind())) {
      // Legends stay upright on a turned map: their box is no longer the picture's frame.
      paint.ResetClip();
      clipChanged = true;
    } else if (clipToView) {
      _ROTRECT rect;
      _FPOINT corners[4];
      skip = !paint.PrepareCoordConversion(picture, rect, corners) || !paint.ClipToWorldQuad(corners, 1);
      clipChanged = true;
    }
    if (!skip) DrawPictureByKind(paint, *picture);
    paint.EndOverPrint(1);
  }
  if (clipChanged) paint.ClipToView(1);
}

void DrawPictureByKind(VltPaint& paint, VltPicture& picture) {
  if (paint.CheckCancel() || picture.GetStatus() == 0 || paint.GetScale() <= 0) return;
  const VltGdiSuspendScope gdi(paint, picture.NoGdiPlus != 0);
  switch (picture.GetKind()) {
    case kPictureImage:
      DrawImagePicture(paint, picture);
      break;
    case kPictureMetafile:
      DrawMetafilePicture(paint, picture);
      break;
    case kPicturePalette:
      DrawPaletteLegend(paint, picture);
      break;
    case kPicturePaletteSlave:
      DrawPaletteSlaveLegend(paint, picture);
      break;
    case kPictureProject:
      DrawProjectPicture(paint, picture);
      break;
    case kPictureDb:
    case kPictureDb2:
      DrawDbTablePicture(paint, picture);
      break;
    case kPictureScaleBar:
      DrawScaleBarPicture(paint, picture);
      break;
    case kPictureCompass:
      DrawCompassPicture(paint, picture);
      break;
    default:
      break;
  }
}

void DrawImagePicture(VltPaint& paint, VltPicture& picture) {
  if (paint.CheckCancel()) return;
  _ROTRECT rect;
  _FPOINT corners[4];
  if (!paint.PrepareCoordConversion(&picture, rect, corners)) return;

  // Placed from the header alone when it is known, so that pixels are loaded only for a
  // picture that is seen.
  const BITMAPINFOHEADER* header = picture.GetImageInfoHeader();
  const PackedDib* dib = nullptr;
  BITMAPINFOHEADER loaded{};
  if (!header) {
    VltImage* image = picture.LoadImage();
    if (!image || !image->GetDib()) return;
    dib = image->GetDib();
    loaded = DibHeader(*dib);
    header = &loaded;
  }
  const int32_t W = header->biWidth, H = std::abs(header->biHeight);
  if (W < 1 || H < 1) return;
  const int32_t projection = picture.Data().Projection;
  const bool mercatorView = paint.ViewTransform().IsWebMercator() != 0;
  const uint32_t placement = projection == 0 && mercatorView ? 1u : 0u;
  const _FRECT imageRect{0, 0, double(W), double(H)};
  const double rotation = picture.GetRotation();
  const int32_t suspended = picture.IsRotationSuspended();
  ImageSourceRect visible;
  double scale = 0;
  const int32_t placed = rotation == 0 ? paint.PlaceImageByPoints(corners, imageRect, visible, &scale, placement)
                                       : paint.PlaceImageByRect(rect, suspended, rotation, imageRect, visible, &scale,
                                                                placement);
  if (!placed) return;
  if (!dib) {
    dib = picture.GetSubImage(scale);
    if (!dib) {
      VltImage* image = picture.LoadImage();
      if (!image || !image->GetDib()) return;
      dib = image->GetDib();
    }
  }

  int32_t transparency = picture.GetTransparent();
  if (transparency != 0 && picture.TransparentEx > 0) transparency = picture.TransparentEx | 0xC0;
  uint32_t options = picture.IsCmykImage() ? uint32_t(kDrawDibOwnAlpha) : 0u;
  if (projection == 1)
    options |= kDrawDibMercatorRows;
  else if (picture.IsDegree())
    options |= kDrawDibLatitudeRows;
  if (picture.GetStatus() >= 2) options |= kDrawDibOutline;
  PaletteEdit editStore;
  const PaletteEdit* edit = PictureEdit(picture, editStore);
  const int32_t mode = picture.IsAlphaEnabled() ? 1 : 0;
  const int32_t alphaValue = picture.GetAlpha();
  const uint8_t alpha = alphaValue >= 1 && alphaValue <= 254 ? uint8_t(alphaValue) : 255;
  const int32_t drawMode = alpha == 255 ? 0 : mode;

  if (rotation != 0 || suspended) {
    paint.DrawDibRotated(dib, rect, picture.ImageColor, edit, transparency, picture.GetTpColor(), drawMode, alpha,
                         suspended, rotation, 0);
    return;
  }
  if (scale > 2.0) {
    // The cut-out is interpolated in the picture's own frame, then carried into the view
    // like the whole picture when the map is drawn in another kind of system.
    _FPOINT frame[4];
    picture.GetCorners(frame);
    const bool projected = mercatorView && projection == 1;
    MagnifiedCutOut part;
    if (MakeMagnifiedCutOut(*dib, visible, scale, frame, picture, projected ? &paint.ViewTransform().Projector() : nullptr,
                            part)) {
      VltLayer* current = paint.GetProject() ? paint.GetProject()->GetCurrentLayer() : nullptr;
      if (current && static_cast<CoordInfo&>(*current).GetSystemKind() != picture.GetSystemKind()) {
        CoordInfo copy(static_cast<const CoordInfo&>(picture));
        copy.SetCorners(part.corners);
        _ROTRECT partRect;
        if (!paint.PrepareCoordConversion(&copy, partRect, part.corners)) return;
      }
      paint.DrawDib(&part.dib, part.corners, picture.ImageColor, edit, transparency, picture.GetTpColor(), drawMode,
                    alpha, options);
      return;
    }
  }
  paint.DrawDib(dib, corners, picture.ImageColor, edit, transparency, picture.GetTpColor(), drawMode, alpha, options);
}

void DrawMetafilePicture(VltPaint& paint, VltPicture& picture) {
  if (paint.CheckCancel()) return;
  _ROTRECT rect;
  _FPOINT corners[4];
  if (!paint.PrepareCoordConversion(&picture, rect, corners)) return;
  const double angle = picture.GetRotation() + rect.angle;
  rect.angle = 0;
  VltMetafile* metafile = picture.GetMetafile();
  const std::vector<uint8_t>* bytes = metafile ? metafile->GetHandle() : nullptr;
  if (!bytes) return;
  uint32_t options = kMetafileMayUseGdiPlus;
  if (picture.GetClearBackground()) options |= kMetafileClearBackground;
  if (paint.GetGdiContext() && IsEmfPlusOnly(*bytes)) options |= kMetafileForceGdiPlus;
  paint.DrawMetafile(*bytes, rect, picture.IsRotationSuspended(), angle, options);
}

void DrawScaleBarPicture(VltPaint& paint, VltPicture& picture) {
  if (paint.CheckCancel() || !paint.GetDC()) return;
  _ROTRECT frame;
  if (!picture.GetFrame(frame)) return;
  ImageSourceRect visible;
  double scale = 0;
  if (!paint.PlaceImageByRect(frame, 0, 0, kNominalImage, visible, &scale, 1)) return;
  _FPOINT world[4], device[4];
  frame.GetCorners(world);
  for (int i = 0; i < 4; ++i) paint.WorldToDevice(world[i], device[i]);
  RECT box;
  if (paint.GetRotation() != 0) {
    // A level bar of the frame's size about the frame's centre on a turned map.
    _FPOINT centre;
    paint.WorldToDevice(_FPOINT{frame.cx, frame.cy, 0}, centre);
    const double w = std::hypot(device[3].x - device[0].x, device[3].y - device[0].y);
    const double h = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);
    box = {int32_t(centre.x - w / 2), int32_t(centre.y - h / 2), int32_t(centre.x + w / 2), int32_t(centre.y + h / 2)};
  } else {
    double x0 = device[0].x, y0 = device[0].y, x1 = x0, y1 = y0;
    for (const _FPOINT& d : device) {
      x0 = std::min(x0, d.x), y0 = std::min(y0, d.y), x1 = std::max(x1, d.x), y1 = std::max(y1, d.y);
    }
    box = {int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
  }
  std::optional<gfx::Brush> brush;
  if (picture.GetClearBackground()) brush = paint.SelectPolBrush(200, 0);
  KwScaleBar bar;
  bar.Enable(1);
  const int32_t dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;
  bar.DrawInRect(*paint.GetDC(), box, paint.GetScale() / 1000 / (dpi / 25.4), dpi, brush ? &*brush : nullptr);
  if (brush) paint.GetDC()->SelectObject(gfx::Stock::NullBrush());
}

void DrawCompassPicture(VltPaint& paint, VltPicture& picture) {
  if (paint.CheckCancel() || !paint.GetDC()) return;
  RenderParams* params = VltMgr::GetDefaultRenderParams(ProjectOf(paint));
  const PntPat* pattern = params ? params->GetPntPat(kCompassCode, 1, nullptr) : nullptr;
  if (!pattern) return;
  _ROTRECT rect;
  _FPOINT corners[4], device[4];
  if (!paint.PrepareCoordConversion(&picture, rect, corners)) return;
  for (int i = 0; i < 4; ++i) paint.WorldToDevice(corners[i], device[i]);

  // The frame's ground size, in metres at its centre on a map in degrees.
  VltLayer* current = paint.GetProject() ? paint.GetProject()->GetCurrentLayer() : nullptr;
  CoordInfo* layerCoords = current ? static_cast<CoordInfo*>(current) : nullptr;
  double groundW = rect.width, groundH = rect.height;
  const _FPOINT centre{rect.cx, rect.cy, 0};
  if (layerCoords && layerCoords->IsDegree()) {
    double unused = 0;
    layerCoords->NativeLengthToMetres(rect.width, &groundW, &unused, &centre);
    layerCoords->NativeLengthToMetres(rect.height, &unused, &groundH, &centre);
  }
  if ((PntPat::GetImageKind(pattern) & 3) != kImageVSymbol) return;
  VSymbolHeader head;
  if (!head.Read(BlobBytes(pattern->Image))) return;
  const double factor = pattern->Factor > 0 ? pattern->Factor : 1;
  const double figW = (head.Rect[2] - head.Rect[0]) * factor, figH = (head.Rect[3] - head.Rect[1]) * factor;
  if (figW <= 0 || figH <= 0) return;

  if (picture.GetClearBackground()) {
    if (std::optional<gfx::Brush> brush = paint.SelectPolBrush(200, 0)) {
      const gfx::Pen pen = paint.GetDC()->SelectObject(gfx::Stock::NullPen());
      POINT quad[4];
      for (int i = 0; i < 4; ++i) quad[i] = {int32_t(std::lround(device[i].x)), int32_t(std::lround(device[i].y))};
      paint.GetDC()->Polygon(quad, 4);
      paint.GetDC()->SelectObject(pen);
      paint.GetDC()->SelectObject(gfx::Stock::NullBrush());
    }
  }

  double degrees = paint.GetRotationDeg();
  if (!picture.IsRotationSuspended()) degrees += picture.GetRotation() * 180 / kPi;
  if (paint.Settings().compassGamma != 0 && layerCoords) degrees += layerCoords->GetConvergence(centre) * 180 / kPi;

  // The figure turned and anchored at its box's centre on a copy, so the project's
  // parameters stay as they are.
  PntPat copy;
  PntPat::Copy(&copy, pattern);
  std::vector<uint8_t> blob(BlobBytes(pattern->Image).begin(), BlobBytes(pattern->Image).end());
  const float turn = float(degrees);
  std::memcpy(blob.data() + kVSymbolRotationOffset, &turn, sizeof turn);
  copy.Image = std::make_shared<std::vector<uint8_t>>(std::move(blob));
  copy.Spot = {(head.Rect[0] + head.Rect[2]) / 2, (head.Rect[1] + head.Rect[3]) / 2};
  const double scale = paint.GetScale();
  const double k = std::min(groundW / scale * 1000 / figW, groundH / scale * 1000 / figH);
  const POINT at{int32_t(std::lround((device[0].x + device[2].x) / 2)),
                 int32_t(std::lround((device[0].y + device[2].y) / 2))};
  const int dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;
  DrawPntPat(paint.GetGdiContext(), *paint.GetDC(), copy, at, k, dpi, 0, 1.0, kNoOverrideColor, 0);
}

}  // namespace picture_paint
