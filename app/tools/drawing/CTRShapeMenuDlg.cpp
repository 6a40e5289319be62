#include "app/tools/drawing/CTRShapeMenuDlg.h"

TRShape::TRElm* CTRShapeMenuDlg::Element() {
  switch (kind) {
    case 1:
    case 11: return &point;
    case 3: return &line;
    case 4: return &polygon;
    case 5: return &circle;
    case 6: return &marker;
    default: return nullptr;
  }
}

void CTRShapeMenuDlg::Load(const TRShape::TRElm& e) {
  if (auto* p = dynamic_cast<const TRShape::TRPoint*>(&e); p && (kind == 1 || kind == 11)) point = *p;
  else if (auto* l = dynamic_cast<const TRShape::TRLine*>(&e); l && kind == 3) line = *l;
  else if (auto* g = dynamic_cast<const TRShape::TRPolygon*>(&e); g && kind == 4) polygon = *g;
  else if (auto* m = dynamic_cast<const TRShape::TRCircleMarker*>(&e); m && kind == 6) marker = *m;
  else if (auto* c = dynamic_cast<const TRShape::TRCircle*>(&e); c && kind == 5) circle = *c;
}
