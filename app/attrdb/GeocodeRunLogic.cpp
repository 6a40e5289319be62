#include "app/attrdb/GeocodeRunLogic.h"

#include "app/attrdb/AttrDbLogic.h"
#include "app/shell/AppGeodata.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "online/geocode/GcOnline.h"
#include "platform/KwFormat.h"

namespace {

constexpr char16_t kSection[] = u"GCoordDlg";

// The field of that name, or a new one of the type with the column colour (-1: none).
int32_t FindOrAddColoredField(VltDb& db, const char16_t* name, int32_t type, int64_t colour) {
  const int32_t existing = db.FindField(name);
  if (existing >= 0) return existing;
  const int32_t index = FindOrAddField(db, name, type);
  if (VltDbField* f = db.GetField(index); f && colour >= 0) {
    f->BackColor = uint32_t(colour);
    f->BackColorSet = 1;
  }
  return index;
}

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

}  // namespace

GeocodeRunLogic::GeocodeRunLogic() {
  KwGetProfileString(prefix, kSection, u"KName", u"");
  keep = KwGetProfileInt(kSection, u"Check", 0);
  icon = KwGetProfileInt(kSection, u"Sym", 80);
  iconScale = KwGetProfileInt(kSection, u"SymFactor", 1);
  source = KwGetProfileInt(kSection, u"Mode", 1);
}

void GeocodeRunLogic::Save() const {
  KwWriteProfileString(kSection, u"KName", prefix.c_str());
  KwWriteProfileInt(kSection, u"Check", keep);
}

KwString GeocodeRunLogic::LevelText(int32_t source, int32_t level) {
  if (source == 1) {
    switch (level) {
      case 1: return u"大字まで";
      case 2: return u"丁目まで";
      case 3:
      case 4:
      case 5: return u"番地途中";
      case 6: return u"番地まで";
      case 7: return u"号まで";
      case 11: return u"都道府県まで";
      case 12: return u"郡・支庁まで";
      case 13: return u"市町村・23区まで";
      case 14: return u"政令市の区まで";
      default: return {};
    }
  }
  switch (level) {
    case 1: return u"都道府県まで";
    case 2: return u"郡・支庁まで";
    case 3: return u"市区町村まで";
    case 4: return u"区まで";
    case 5: return u"大字まで";
    case 6: return u"丁目まで";
    case 7: return u"街区・地番まで";
    case 8: return u"号・枝番まで";
    default: return {};
  }
}

KwString GeocodeRunLogic::AddressOf(int32_t record) const {
  KwString address = prefix, text;
  for (int32_t f : fields) {
    text.clear();
    db->GetValueText(f, record, text, 256, true);
    if (text.size() > 256) text.resize(256);
    address += text;
  }
  return address;
}

int GeocodeRunLogic::Run(const GeocodeRunServices& services) {
  processed = failed = 0;
  if (!db) return 0;
  auto geocode = services.geocode;
  if (!geocode) {
    if (source == 1) {
      VltGeocoder* geocoder = GetGeocodeDb(0);
      if (!geocoder) return 0;
      geocode = [geocoder](const KwString& address, GcLonLat& out) {
        KwString compact;
        for (char16_t c : address)
          if (c != u' ' && c != u'\u3000') compact += c;
        GcAddressFields split;
        geocoder->Geocode(compact, split);
        return geocoder->Locate(split, out);
      };
    } else {
      geocode = [](const KwString& address, GcLonLat& out) { return GeocodeOnline(address, out); };
    }
  }
  db->RecordUndoEx(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"ジオコーディング");
  const int32_t lat = FindOrAddColoredField(*db, kAttrLatField, kVltTypeString, Rgb(230, 255, 230));
  const int32_t lon = FindOrAddColoredField(*db, kAttrLonField, kVltTypeString, Rgb(230, 255, 230));
  const int32_t level = FindOrAddColoredField(*db, kAttrLevelField, kVltTypeString, Rgb(255, 230, 230));
  const int32_t iconField = FindOrAddColoredField(*db, kAttrIconField, kVltTypeInteger, Rgb(255, 255, 220));
  const int32_t factorField = FindOrAddColoredField(*db, kAttrIconFactorField, kVltTypeReal, -1);
  const double factor = (iconScale + 1) * 0.5;
  db->SetInt(iconField, 0, icon);
  db->SetDouble(factorField, 0, factor);
  for (int32_t f : {iconField, factorField})
    if (VltDbField* field = db->GetField(f)) field->Hide[0] = 1;
  db->ResetSelection();
  for (int32_t i = 1; i <= db->GetRecordCount(); ++i) {
    if ((i & 7) == 1 && services.step && services.step(i, db->GetRecordCount())) break;
    if (keep) {
      const double x = db->GetDouble(lon, i), y = db->GetDouble(lat, i);
      if (x > 120 && x < 148 && y > 22 && y < 48) continue;
    }
    GcLonLat point;
    const int32_t found = geocode(AddressOf(i), point);
    if (source == 0 && found < 0) {
      if (services.report) services.report(u"サーバーとの通信に失敗しました");
      return 0;
    }
    const KwString text = LevelText(source, found);
    if (text.empty()) point = GcLonLat{};
    db->SetInt(iconField, i, icon);
    db->SetDouble(factorField, i, factor);
    ++processed;
    db->SetValueText(lat, i, KwFormatDouble(point.y, 9).c_str(), 0);
    db->SetValueText(lon, i, KwFormatDouble(point.x, 9).c_str(), 0);
    db->SetValueText(level, i, text.c_str(), 0);
    if (text.empty()) {
      db->AddToSelection(i, false);
      ++failed;
    }
  }
  db->NormalizeSelection();
  if (services.report)
    services.report(failed == 0 ? KwFormat(u"%d レコードの住所変換を行いました", processed)
                                : KwFormat(u"%d レコード中 %d件のデータで住所変換できませんでした", processed, failed));
  return 1;
}
