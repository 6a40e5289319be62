#include "app/view/AddrJump.h"

#include <algorithm>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppMessages.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "model/base/CoordConvert.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/geocode/GcAddressText.h"
#include "online/geocode/VltGeocoder.h"
#include "render/view/VltQShape.h"

namespace {

constexpr char16_t kSection[] = u"AddrJumpDlg";
constexpr const char16_t* kKeys[CAddrJump::kRows] = {u"Addr1", u"Addr6", u"Addr2", u"Addr3", u"Addr4"};
constexpr double kMaxJumpScale = 40000;

}  // namespace

// ---- the dialog's rows

CAddrJump::CAddrJump() {
  for (int i = 0; i < kRows; ++i) KwGetProfileString(m_text[i], kSection, kKeys[i], u"");
}

void CAddrJump::SaveTexts() const {
  for (int i = 0; i < kRows; ++i) KwWriteProfileString(kSection, kKeys[i], m_text[i].c_str());
}

CTrHoundView* CAddrJump::View() {
  CTrHoundDoc* doc = document ? document() : nullptr;
  return doc ? doc->GetActiveView() : nullptr;
}

bool CAddrJump::ToNative(const _FPOINT& lonLat, _FPOINT& out) {
  CTrHoundView* view = View();
  VltLayer* layer = view ? view->GetCurrentLayer() : nullptr;
  return layer && layer->LonLatToNative(lonLat, out) != 0;
}

int32_t CAddrJump::AddJumpMarker(const _FPOINT& lonLat, const KwString& text, int32_t pattern) {
  CTrHoundView* view = View();
  VltMgr* mgr = view ? view->GetMgr() : nullptr;
  auto* quick = mgr ? dynamic_cast<VltQShape*>(mgr->GetQShape()) : nullptr;
  _FPOINT at{};
  if (!quick || !ToNative(lonLat, at)) return 0;
  QShapePat marker;
  marker.Type = 81;
  marker.Pos = at;
  marker.RenderID = pattern != 0 ? pattern : KwGetProfileInt(kSection, u"Symbol", 1);
  marker.Size = 10.0;
  KwString label = text;
  std::replace(label.begin(), label.end(), u',', u'\uFF0C');
  marker.memo.kind = 1;
  marker.memo.text = label;
  return quick->AddPattern(marker);
}

int32_t CAddrJump::CommonJump(const _FPOINT& lonLat, const KwString& text) {
  CTrHoundView* view = View();
  _FPOINT at{};
  if (!view || !ToNative(lonLat, at)) return 0;
  AddJumpMarker(lonLat, text);
  view->MoveTo(at, false);
  double scale = 0;
  if (view->GetScale(scale) && scale > kMaxJumpScale) {
    view->SetScale(kMaxJumpScale, false, 1);
    view->ShowCursorInfo(nullptr, false);
  }
  view->MoveTo(at, false);
  view->Redraw(0);
  return 1;
}

int32_t CAddrJump::OnGoLatLon() {
  _FPOINT p{};
  if (!ParseLonLatPair(m_text[kLatLon], p)) return 0;
  if (!InJumpArea(p)) {
    AppMessageBox(kJumpAreaMessage, 64, 0);
    return -1;
  }
  return CommonJump(p, m_text[kLatLon]);
}

int32_t CAddrJump::OnGoPlaneRect() {
  _FPOINT xy{};
  int32_t zone = 0;
  if (!ParsePlaneXYZone(m_text[kPlane], xy, zone)) return 0;
  if (zone <= 0 || zone >= 20) {
    AppMessageBox(kJumpZoneMessage, 64, 0);
    return -1;
  }
  _FPOINT ll{};
  CTrHoundView* view = View();
  _FPOINT at{};
  if (!PlaneRectToLonLat(zone, xy, ll, 1) || !view || !ToNative(ll, at)) return 0;
  AddJumpMarker(ll, m_text[kPlane]);
  view->MoveTo(at, false);
  view->Redraw(0);
  return 1;
}

int32_t CAddrJump::OnGoPlaceCode() {
  const _FPOINT p = PlaceCodeToLonLat(m_text[kPlaceCode]);
  if (!InJumpArea(p)) {
    AppMessageBox(kJumpAreaMessage, 64, 0);
    return -1;
  }
  return CommonJump(p, m_text[kPlaceCode]);
}

int32_t CAddrJump::OnGoAddress() {
  VltGeocoder* geocoder = VltGeocoderGet();
  if (!geocoder) return 0;
  GcAddressFields fields;
  GcLonLat found{};
  if (geocoder->Geocode(m_text[kAddress], fields) <= 0 || geocoder->Locate(fields, found) <= 0) {
    AppMessageBox(kJumpAddressMessage, 64, 0);
    return -1;
  }
  return CommonJump(_FPOINT{found.x, found.y, 0}, m_text[kAddress]);
}

int32_t CAddrJump::OnGoUrl() {
  const MapUrlJump jump = ParseMapUrl(m_text[kUrl]);
  if (!jump.hasLon) {
    AppMessageBox(kJumpUrlMessage, 64, 0);
    return -1;
  }
  if (!InJumpArea(jump.lonLat)) {
    AppMessageBox(kJumpAreaMessage, 64, 0);
    return -1;
  }
  CTrHoundView* view = View();
  _FPOINT at{};
  if (!view || !ToNative(jump.lonLat, at)) return 0;
  view->MoveTo(at, false);
  double scale = 0;
  if (jump.level > 0 || !jump.kind.empty())
    view->SetScale(MapUrlLevelScale(jump.site, jump.kind, jump.level), false, 1);
  else if (view->GetScale(scale) && scale > kMaxJumpScale)
    view->SetScale(kMaxJumpScale, false, 1);
  view->MoveTo(at, false);
  view->ShowCursorInfo(nullptr, false);
  view->Redraw(0);
  return 1;
}

int32_t CAddrJump::OnGo(int32_t row) {
  switch (row) {
    case kLatLon: return OnGoLatLon();
    case kPlane: return OnGoPlaneRect();
    case kUrl: return OnGoUrl();
    case kPlaceCode: return OnGoPlaceCode();
    case kAddress: return OnGoAddress();
    default: return 0;
  }
}
