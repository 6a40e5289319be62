#include "render/paint/arcs/ArcPass.h"

void VltPaint::DrawArcLabels(ArcPass&) {}
bool VltPaint::GetVisibleLabelPos(int32_t, _FPOINT&, int32_t*, std::vector<_FPOINT>*) { return false; }
