// Template and frame texts from template files: any UTF-16 text through both expanders over
// a small document with a plane and a point layer, a table and keys. Neither may fail or
// read outside its text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzModelSupport.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "render/layout/print/FrameText.h"

namespace {

struct Scene {
  Scene() {
    doc = std::make_unique<VltMgr>(0);
    doc->SetName(u"doc");
    auto* layer = new VltLayer();
    layer->SetName(u"L");
    layer->SetCoordType(CoordInfoData::kTypePlane);
    layer->SetRectKei(9);
    layer->SetFrame(_ROTRECT{0, 0, 1000, 1000, 0});
    const _FPOINT p{1, 2, 0};
    layer->AddPnt(1, &p, 0);
    auto field = std::make_unique<VltDbField>(kVltTypeString);
    field->Name = u"F";
    layer->GetDb(4)->AddField(std::move(field));
    layer->GetDb(4)->SetValueText(0, 1, u"%TITLE%%<F>%", 0);
    doc->AddLayer(layer);
    doc->SetCurrentLayer(0, true);
    doc->SetKey(u"K", u"%K%");
    auto f = std::make_unique<VltDbField>(kVltTypeString);
    f->Name = u"F";
    record.AddField(std::move(f));
    record.SetRecordCount(1);
    record.SetValueText(0, 0, u"%<F>%％YEAR％", 0);
    keys.SetKeyInt(u"@PrintFrameScaleMode1", 1);
    keys.SetKeyInt(u"@PrintFrameScaleRate1", 3);
  }
  std::unique_ptr<VltMgr> doc;
  VltDb record;
  VltBase keys;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ProjectEnv();
  static Scene scene;
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  const _FPOINT corners[4] = {{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}};
  ExpandFrameText(text, scene.doc.get(), 2500, u"t");
  ExpandTemplateText(&scene.keys, text, scene.doc.get(), 2500, corners, &scene.record, u"t");
  ExpandTemplateText(&scene.keys, text, nullptr, 0, corners, nullptr, nullptr);
  return 0;
}
