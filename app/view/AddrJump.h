#pragma once
// Moving the map to a typed position: latitude and longitude, plane rectangular X Y and zone,
// the URL of a web map site, a place information code, or an address. The readers are pure
// functions; CAddrJump carries out a row's "Go!" on the active map view and keeps the five
// texts in the settings (the dialog 2003 is its window, app/view/wx/CAddrJumpDlg.h).
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CTrHoundDoc;
class CTrHoundView;

// The area a latitude/longitude jump accepts: latitude 20 to 50, longitude 120 to 150.
bool InJumpArea(const _FPOINT& lonLat);

// A number, or degrees:minutes:seconds when the text holds ":".
double ParseAngleText(KwStringView text);
// Two numbers between blanks, "、", ",", tabs or full-width blanks: the larger is the
// longitude (x), the smaller the latitude (y). 1 when read, else 0.
int ParseLonLatPair(KwStringView text, _FPOINT& lonLat);
// "a_b_level": the larger of a and b is the longitude. 1 when there are three parts.
int ParseLatLonLevel(KwStringView text, _FPOINT& lonLat, int32_t& level);
// "X Y zone" (X the northing): the point is (Y, X). 1 when there are three parts.
int ParsePlaneXYZone(KwStringView text, _FPOINT& eastNorth, int32_t& zone);
// The longitude and latitude of a place information code (0, 0 when it is too short).
_FPOINT PlaceCodeToLonLat(KwStringView code);

// What a map-site URL gives.
struct MapUrlJump {
  int32_t site = -1;  // index of the site word, -1 none
  bool hasLon = false, hasLat = false;
  _FPOINT lonLat{};
  int32_t level = 0;  // 0: no level found
  KwString kind;      // "z", "sc", "lvl" or "m"
};
MapUrlJump ParseMapUrl(KwStringView url);
// The screen scale denominator of a site's zoom level of that kind.
int32_t MapUrlLevelScale(int32_t site, KwStringView kind, int32_t level);

// The five rows of the jump dialog and what their buttons do.
class CAddrJump {
 public:
  enum Row { kLatLon = 0, kPlane, kUrl, kPlaceCode, kAddress, kRows };
  static constexpr int32_t kEditIds[kRows] = {2101, 2106, 2102, 2103, 2104};
  static constexpr int32_t kButtonIds[kRows] = {2301, 2306, 2302, 2303, 2304};

  // Reads the five texts from the settings.
  CAddrJump();
  // The document whose active view moves; null: the frame's active document.
  std::function<CTrHoundDoc*()> document;

  KwString m_text[kRows];
  // Writes the five texts to the settings.
  void SaveTexts() const;

  // The buttons: 1 moved, 0 nothing to do, -1 refused with a message.
  int32_t OnGoLatLon();
  int32_t OnGoPlaneRect();
  int32_t OnGoUrl();
  int32_t OnGoPlaceCode();
  int32_t OnGoAddress();
  int32_t OnGo(int32_t row);

  // Adds the marker (pattern 0: "AddrJumpDlg/Symbol") at a longitude and latitude; 1 added.
  int32_t AddJumpMarker(const _FPOINT& lonLat, const KwString& text, int32_t pattern = 0);

 private:
  CTrHoundView* View();
  // The view's own coordinates of a longitude and latitude.
  bool ToNative(const _FPOINT& lonLat, _FPOINT& out);
  int32_t CommonJump(const _FPOINT& lonLat, const KwString& text);
};

// Messages of the jump.
inline constexpr char16_t kJumpAreaMessage[] = u"緯度、経度の座標が範囲を超えています";
inline constexpr char16_t kJumpZoneMessage[] = u"系（1～19）の情報が不正です";
inline constexpr char16_t kJumpUrlMessage[] = u"位置座標URLとして判読出来ませんでした";
inline constexpr char16_t kJumpAddressMessage[] = u"該当住所は見つかりませんでした";
