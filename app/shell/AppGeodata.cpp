#include "app/shell/AppGeodata.h"

#include <memory>

#include "app/shell/AppMessages.h"
#include "app/shell/CTrHound2App.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "online/geocode/VltGeocoder.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

std::unique_ptr<VltLayer>& ZoneLayer() {
  static std::unique_ptr<VltLayer> layer;
  return layer;
}

KwString DataFile(const char16_t* name) {
  KwString folder;
  if (AppGeodataFolder()) {
    folder = AppGeodataFolder()();
  } else if (CTrHound2App* app = GetTrHound2App()) {
    folder = app->GetDataFolder();
  }
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder + name;
}

}  // namespace

std::function<KwString()>& AppGeodataFolder() {
  static std::function<KwString()> folder;
  return folder;
}

VltGeocoder* GetGeocodeDb(uint32_t flags) {
  // The program's one geocoder; a failed open is tried again on the next call.
  if (VltGeocoder* geocoder = VltGeocoderGet()) return geocoder;
  if (flags & 1) {
    KwString url;
    KwGetProfileString(url, u"GeocodeDb", u"DownloadUrl", u"");
    if (!url.empty() &&
        AppMessageBox(KwFormat(u"ジオコーディングデータベース %s を読み込めませんでした\r\n　ジオコーディングデータベースをダウンロードしますか ?",
                               GcDataFilePath()),
                      MB_YESNO | MB_ICONQUESTION, 0) == IDYES)
      KwGetUiServices().Launcher().Open(url);
  }
  return nullptr;
}

VltLayer* GetZoneLayer() {
  if (ZoneLayer()) return ZoneLayer().get();
  KwFile file;
  if (!file.Open(DataFile(u"KEI19.nav"), CFile::modeRead | CFile::typeBinary)) return nullptr;
  auto layer = std::make_unique<VltLayer>();
  int32_t error = 0;
  if (!layer->ReadBody(file, &error, nullptr)) return nullptr;
  ZoneLayer() = std::move(layer);
  return ZoneLayer().get();
}

void FreeZoneLayer() { ZoneLayer().reset(); }

int32_t FindPlaneRectZone(double x, double y) {
  VltLayer* layer = GetZoneLayer();
  if (!layer) return 0;
  const int32_t id = layer->HitPol(_FPOINT{x, y, 0}, 0, 0);
  return id > 0 ? id : 0;
}

void EnsurePointRenderSetup(VltLayer* layer) {
  if (!layer) return;
  if (VltDb* db = layer->GetDb(4)) {
    bool marked = false;
    for (int32_t i = 0; i < db->GetFieldCount() && !marked; ++i)
      if (const VltDbField* field = db->GetField(i)) marked = field->RenderKey != 0;
    if (!marked) {
      const int32_t index = db->EnsureField(u"@Render", 1, 0, 1);
      if (VltDbField* field = index >= 0 ? db->GetField(index) : nullptr) field->RenderKey = 1;
      if (!layer->GetRenderParams(4)) layer->SetRenderName(4, u"TrHound2");
    }
  }
  if (LayerDisp* disp = layer->GetLayerDisp(4, 1)) disp->LDShape[1] = 1;
}
