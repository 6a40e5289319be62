#include "app/attrdb/CoordSetupLogic.h"

#include <algorithm>
#include <charconv>

#include "app/attrdb/AttrDbLogic.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTypes.h"
#include "model/base/CoordConvert.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/KwFormat.h"

namespace {

constexpr char16_t kSection[] = u"CoordSetupDlg";

// The leading decimal number of a piece of text; 0 when there is none.
double LeadingNumber(const KwString& text) {
  const std::string narrow = KwUtf16ToUtf8(text);
  double value = 0;
  size_t start = narrow.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  const char* first = narrow.c_str() + start;
  if (*first == '+') ++first;
  std::from_chars(first, narrow.c_str() + narrow.size(), value);
  return value;
}

}  // namespace

std::vector<KwString> FieldChoiceItems(VltDb& db) {
  std::vector<KwString> items;
  for (int32_t i = 0; i < db.GetFieldCount(); ++i) items.push_back(KwFormat(u"[%2d]  %s", i + 1, db.GetField(i)->Name));
  return items;
}

std::vector<KwString> ZoneChoiceItems() {
  std::vector<KwString> items;
  for (int32_t z = 1; z <= 19; ++z) items.push_back(KwFormat(u"  %2d 系", z));
  return items;
}

CoordSetupLogic::CoordSetupLogic() { kind = KwGetProfileInt(kSection, u"Mode", 1); }

void CoordSetupLogic::Save() const { KwWriteProfileInt(kSection, u"Mode", kind); }

std::array<CoordSetupList, 3> CoordSetupLogic::ListsOfKind(int32_t kind) {
  std::array<CoordSetupList, 3> l{};
  switch (kind) {
    case 1:
      l[0] = {true, u"\"緯度\"のフィールド", false};
      l[1] = {true, u"\"経度\"のフィールド", false};
      break;
    case 2:
      l[0] = {true, u"\"X\"のフィールド", false};
      l[1] = {true, u"\"Y\"のフィールド", false};
      l[2] = {true, u"\"系\"のフィールド", false};
      break;
    case 3:
      l[0] = {true, u"\"X\"のフィールド", false};
      l[1] = {true, u"\"Y\"のフィールド", false};
      l[2] = {true, u"19座標の系を指定", true};
      break;
    case 4:
      l[0] = {true, u"\"X , Y\"のフィールド", false};
      l[2] = {true, u"19座標の系を指定", true};
      break;
    default:
      break;
  }
  return l;
}

int32_t CoordSetupLogic::ClampChoice(int32_t old, int32_t count) { return std::max(0, std::min(old, count - 1)); }

bool PlaneXYToLatLon(double x, double y, int32_t system, double& lat, double& lon) {
  if (system < 1 || system > 19) return false;
  _FPOINT xy{y, x}, ll{0, 0};
  if (!PlaneRectToLonLat(system, xy, ll, 1)) return false;
  lon = ll.x;
  lat = ll.y;
  return true;
}

bool CoordSetupLogic::ApplyCoordinates() {
  if (!db || kind <= 0 || kind > 4) return false;
  db->RecordUndoEx(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"座標セット");
  const int32_t lat = FindOrAddField(*db, kAttrLatField, kVltTypeString);
  const int32_t lon = FindOrAddField(*db, kAttrLonField, kVltTypeString);
  if (lat < 0 || lon < 0) return false;
  int32_t written = 0;
  KwString a, b;
  for (int32_t r = db->GetRecordCount(); r >= 1; --r) {
    if (kind == 1) {
      a.clear();
      b.clear();
      db->GetValueText(choice[0], r, a, 1024, false);
      db->GetValueText(choice[1], r, b, 1024, false);
      if (a.size() > 1024) a.resize(1024);
      if (b.size() > 1024) b.resize(1024);
      db->SetValueText(lat, r, a.c_str(), 0);
      db->SetValueText(lon, r, b.c_str(), 0);
      ++written;
      continue;
    }
    double x = 0, y = 0;
    int32_t system = choice[2] + 1;
    if (kind == 2 || kind == 3) {
      x = db->GetDouble(choice[0], r);
      y = db->GetDouble(choice[1], r);
      if (kind == 2) system = db->GetInt(choice[2], r);
    } else {
      a.clear();
      db->GetValueText(choice[0], r, a, 1024, false);
      std::vector<KwString> pieces;
      KwString piece;
      for (char16_t c : a) {
        if (c == u',' || c == u' ' || c == u'\t') {
          if (!piece.empty()) pieces.push_back(piece);
          piece.clear();
        } else {
          piece += c;
        }
      }
      if (!piece.empty()) pieces.push_back(piece);
      if (pieces.size() < 2) continue;
      x = LeadingNumber(pieces[0]);
      y = LeadingNumber(pieces[1]);
    }
    double la = 0, lo = 0;
    // A system outside 1..19 has no origin: such a record is left as it is.
    if (!PlaneXYToLatLon(x, y, system, la, lo)) continue;
    db->SetValueText(lat, r, KwFormatDouble(la, 9).c_str(), 0);
    db->SetValueText(lon, r, KwFormatDouble(lo, 9).c_str(), 0);
    ++written;
  }
  return written > 0;
}
