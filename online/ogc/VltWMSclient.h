#pragma once
// One OGC Web Map Service layer set of a project: the service address, version, coordinate
// system, image format and layer names, how the map is drawn and the credentials. GetMap
// fetches the image of one box and pixel size into a map file that lives as long as the
// client and returns it georeferenced. The project stores each client as a small XML
// document (WriteXml / ReadXml, also its body in binary projects).
//
// The stored password is scrambled so that it is not readable at a glance; that is no
// protection against anyone who has the file and this program. It never reaches a log.
//
// Main thread only: each download blocks its caller until it ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/base/VltBase.h"
#include "platform/KwString.h"

class CFile;
class VltImage;

inline constexpr char16_t kWmsSection[] = u"WMS";
// Key text of the stored password's scrambling, and its default (12 characters).
inline constexpr char16_t kWmsPassKeyKey[] = u"PassKey";
inline constexpr char16_t kWmsPassKeyDefault[] = u"TrHound2Wms!";

class VltWMSclient : public VltBase {
 public:
  VltWMSclient();
  ~VltWMSclient() override;  // deletes every map file
  VltWMSclient(const VltWMSclient&) = delete;
  VltWMSclient& operator=(const VltWMSclient&) = delete;

  int32_t acceptInvalidCert = 0;
  KwString version = u"1.1.1";
  KwString baseUrl;
  KwString srs = u"EPSG:4326";
  KwString format = u"image/png";
  KwString title;
  std::vector<KwString> layerNames;
  int32_t display = 1;
  int32_t aspect = 0;
  int32_t scaleCtrl = 0;
  float scaleMin = 0, scaleMax = 0;
  int32_t alpha = 0;
  uint8_t alphaLevel = 255;
  int32_t transparent = 0;
  uint32_t tpColor = 0xFFFFFF;
  KwString lastError;
  KwString user;
  KwString password;
  KwString proxy;  // stored and read back only
  std::vector<KwString> mapFiles;
  // Asked while a download runs: false stops it (the painter's Escape); empty: never.
  std::function<bool()> keepGoing;

  // The map of a box in the SRS's coordinates (minimum x, minimum y, maximum x, maximum y)
  // at a pixel size, owned by the caller; null on failure (see lastError).
  std::unique_ptr<VltImage> GetMap(const _FRECT& box, int32_t width, int32_t height);
  std::unique_ptr<VltImage> RequestMap(const KwString& base, const KwString& version, const KwString& srs,
                                       const _FRECT& box, int32_t width, int32_t height,
                                       const std::vector<KwString>& layers, const KwString& styles,
                                       const KwString& format);
  // The GetMap address RequestMap asks for (empty without a base URL).
  static KwString BuildMapUrl(const KwString& base, const KwString& version, const KwString& srs, const _FRECT& box,
                              int32_t width, int32_t height, const std::vector<KwString>& layers,
                              const KwString& styles, const KwString& format);
  // ".jpg", ".gif", ".tif" or ".png" for a MIME type.
  static KwString ExtensionFor(const KwString& format);
  static std::unique_ptr<VltImage> LoadMapImage(const KwString& path, const _FRECT& box, const KwString& srs);
  int HttpGet(const KwString& url, CFile& file, KwString& error);
  // The map folder under the program's cache root ("VltWms/"), made when missing.
  static KwString GetTempFolder();
  static KwString GetCachePath(const KwString& url, const KwString& extension);

  int WriteXml(CFile& file);
  int ReadXml(CFile& file, uint64_t length);
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
};

// The process-wide proxy name of WMS downloads ("Proxy"/"Name" as the last client read it).
KwString WmsProxyName();
