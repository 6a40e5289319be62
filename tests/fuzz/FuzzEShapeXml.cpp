// The free-drawing layer's body reader: the input is read as a body into a fresh layer.
// Every element read is measured, hit-tested (texts and symbols with a view, a measurer
// and rendering parameters) and copied; elements are moved in the drawing order; then the
// body is written, read and written again, and a second round must give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzModelSupport.h"
#include "foundation/KwFile.h"
#include "model/eshape/EShapePick.h"
#include "model/eshape/EShapeSymbols.h"
#include "model/eshape/VltEShape.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/FontResolver.h"

namespace {

std::string Body(VltEShape& layer) {
  KwMemFile file;
  if (!layer.WriteBody(file, nullptr, nullptr)) std::abort();
  std::string text(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
  return text.substr(0, text.rfind("<!-- Generated on "));
}

std::unique_ptr<VltEShape> Read(std::string text) {
  auto layer = std::make_unique<VltEShape>();
  KwMemFile file(reinterpret_cast<uint8_t*>(text.data()), text.size(), 0, false);
  return layer->ReadBody(file, nullptr, nullptr) ? std::move(layer) : nullptr;
}

RenderParams& Symbols() {
  static RenderParams* params = [] {
    auto* p = new RenderParams();
    eshape_test::AddEShapeSymbols(*p);
    return p;
  }();
  return *params;
}

void Exercise(VltEShape& layer) {
  static const gfx::FakeTextMeasurer measurer;
  const EShapeViewMap view{[](const _FPOINT& p) { return _FPOINT{p.x * 10, -p.y * 10, 0}; }, 0.5};
  for (int32_t id = 1; id <= layer.GetElmCount(); ++id) {
    VltEShapeElm* elm = layer.GetElm(id);
    if (!elm) continue;
    _FRECT box;
    const int extent = layer.GetElmExtent(id, &box);
    EShapePick pick;
    pick.elm = id;
    pick.wanted = 7;
    pick.Q = extent ? box.GetCenter() : _FPOINT();
    pick.R = {pick.Q.x - 1, pick.Q.y - 1, pick.Q.x + 1, pick.Q.y + 1};
    pick.T = pick.Tx = pick.Ty = 0.5;
    pick.scale = 1000;
    pick.measurer = &measurer;
    pick.layer = &layer;
    pick.renderParams = &Symbols();
    pick.view = &view;
    pick.deviceQ = view.toDevice(pick.Q);
    elm->HitTest(pick);
    if (!elm->CloneNew()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ProjectEnv();
  std::unique_ptr<VltEShape> layer = Read(std::string(reinterpret_cast<const char*>(data), size));
  if (!layer) return 0;
  Exercise(*layer);
  const int32_t n = layer->GetElmCount();
  if (n > 1) {
    layer->MoveElm(1, n);
    layer->MoveElm(n, 0);
    layer->MoveElm(n / 2, -1);
  }
  std::unique_ptr<VltEShape> once = Read(Body(*layer));
  if (!once) std::abort();
  const std::string first = Body(*once);
  std::unique_ptr<VltEShape> twice = Read(first);
  if (!twice || Body(*twice) != first) std::abort();
  return 0;
}
