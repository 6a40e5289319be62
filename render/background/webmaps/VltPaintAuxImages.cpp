// Draw step 45: the georeferenced images a caller hands to one paint, each at its own
// coordinates, the last of the list first.
#include "raster/image/VltImage.h"
#include "render/background/images/ImageDrawTypes.h"
#include "render/background/tiles/VltBackgroundScopes.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

void VltPaint::DrawAuxImages() {
  if (CheckCancel()) return;
  VltOverPrintScope scope(*this, nullptr, kOverPrintAuxImages, 1);
  for (auto it = m_auxImages.rbegin(); it != m_auxImages.rend(); ++it) {
    if (CheckCancel()) break;
    VltImage* image = *it;
    if (!image || !image->GetDib()) continue;
    _ROTRECT frame;
    if (!image->GetFrame(frame) || frame.width <= 0 || frame.height <= 0) continue;
    const double angle = frame.angle;
    frame.angle = 0;
    const int32_t projection = image->Data().Projection;
    const auto view = ViewDib(image->GetDib());
    if (!view) continue;
    const uint32_t option = projection == 0 && m_transform->IsWebMercator() ? 1 : 0;
    ImageSourceRect visible;
    double scale = 0;
    if (!PlaceImageByRect(frame, 0, angle, _FRECT{0, 0, double(view->Width()), double(view->Height())}, visible,
                          &scale, option))
      continue;
    _FPOINT corners[4];
    image->GetCorners(corners);
    uint32_t flags = 1;
    if (projection == 0) flags |= kDrawDibLatitudeRows;
    if (projection == 1) flags |= kDrawDibMercatorRows;
    DrawDib(image->GetDib(), corners, 0xFFFFFF, nullptr, image->IsTransparent() ? 1 : 0,
            image->GetTransparentColor(), 0, 255, flags);
  }
}
