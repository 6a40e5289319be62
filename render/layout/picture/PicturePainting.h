#pragma once
// The painter's side of the project's background pictures: the pictures of one picture
// level that are visible at the painter's scale and inside its view are ordered by their
// place in the layer tree, clipped and drawn by their kind. One code path serves the map
// view (image surfaces) and print (PDF surfaces): everything goes through the painter's
// device context and anti-aliased context.
//
// Nothing here reports an error: a picture whose content, placement or conversion fails is
// not drawn and the next one is. A cancelled paint stops between pictures.
#include <cstdint>

class VltMgr;
class VltPaint;
class VltPicture;

namespace picture_paint {

// The project the painter draws (null when it does not draw a project manager's project).
VltMgr* ProjectOf(const VltPaint& paint);

// Every picture of `level` (0 to 3).
void DrawPictures(VltPaint& paint, int32_t level);
// One picture by its kind, with the anti-aliased context set aside for a picture that
// asks to be drawn without it.
void DrawPictureByKind(VltPaint& paint, VltPicture& picture);

void DrawImagePicture(VltPaint& paint, VltPicture& picture);
void DrawMetafilePicture(VltPaint& paint, VltPicture& picture);
void DrawScaleBarPicture(VltPaint& paint, VltPicture& picture);
void DrawCompassPicture(VltPaint& paint, VltPicture& picture);

}  // namespace picture_paint
