#pragma once
// The place in the middle of the map view shown elsewhere: in outside web map sites opened
// with the desktop's launcher (the agency's web map, Yahoo map, Google Maps and its street
// view), and as the agency's "cocotile" list of tile sets at that place. The hosts of the
// sites are settings ("CJBK"); the program fixes the paths and queries. The street-view
// metadata answer is JSON.
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CFile;
class CTrHoundDoc;

// What the commands read of the active view.
struct OuterMapView {
  _ROTRECT rect;              // the view's rotated rectangle, world coordinates
  double clientWidth = 0;     // pixels
  double scale = 0;           // scale denominator
  bool webMercator = false;   // the current layer is drawn in Web Mercator
  _FPOINT lonLat;             // the centre converted with the current layer's descriptor
};

// Zoom levels of the scale table: first bound greater than the scale applies.
int32_t YahooZoomFromScale(double scale);
int32_t GoogleZoomFromScale(double scale);
// The agency's rule: ZoomFromSpan of the x difference between the rectangle's fourth and
// first corner over the client width, with flag 1 (+2 in Web Mercator).
int32_t GsiMapsZoom(const OuterMapView& view);

// The addresses (host setting + fixed form).
KwString GsiMapsUrl(int32_t zoom, double lat, double lon);
KwString YahooMapUrl(double lat, double lon, int32_t zoom);
KwString GoogleMapsUrl(double lat, double lon, int32_t zoom);
KwString StreetViewByPositionUrl(double lat, double lon);
KwString StreetViewByPanoramaUrl(const KwString& panoId);
KwString StreetViewMetadataUrl(double lat, double lon);

// A GET with the environment's proxy settings only and no caching: 0 for an empty address
// or no destination, -1 for an address that does not parse, -2 when the network failed,
// else the HTTP status (with 200 the body is written to the destination).
int32_t HttpGetPreconfig(const KwString& url, CFile* destination);
// The panorama id of a metadata answer: "Data" and "Location" both present and not null
// and "Location"."panoId" not null; empty otherwise (also when it does not parse).
KwString StreetViewPanoId(const std::string& json);
// The address the second street-view command opens for the point.
KwString GetStreetViewUrl(double lon, double lat);

// "ズームレベル %2d : %s\r\n" for every zoom 5..18 with codes, the codes joined by blanks.
KwString CocotileInfoText(const std::map<int, std::vector<KwString>>& lists);

class OuterMapPort {
 public:
  virtual ~OuterMapPort() = default;
  // False when there is no ready view.
  virtual bool ActiveView(OuterMapView& out) = 0;
  // The cocotile lists of zooms 5 to 18 at the point (one entry for each zoom fetched).
  virtual void FetchCocotiles(const _FPOINT& lonLat, std::map<int, std::vector<KwString>>& out) = 0;
};

class OuterMapCommands {
 public:
  explicit OuterMapCommands(OuterMapPort& port) : m_port(port) {}
  int32_t OnViewInGsiMaps();
  int32_t OnViewInYahooMap();
  int32_t OnViewInGoogleMaps();
  int32_t OnViewStreetView();
  int32_t OnViewStreetView2();
  int32_t OnCocotileInfo();

 private:
  OuterMapPort& m_port;
};

// The control-point commands: clear point n (1 to 10), or all with n = 0, then redraw.
int32_t ClearControlPointCommand(CTrHoundDoc& doc, int32_t n);
