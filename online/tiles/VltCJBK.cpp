#include "online/tiles/VltCJBK.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "net/KwUserProtect.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/CJTileServices.h"
#include "platform/CFile.h"

namespace {

// A protected setting of "Proxy": its value restored for this user, else the default (a
// value that does not restore is never used as a secret).
KwString ProtectedProxySetting(const char16_t* key, const KwString& def) {
  KwString stored;
  KwGetProfileString(stored, u"Proxy", key, u"");
  KwString plain;
  if (!stored.empty() && KwUnprotectForUser(stored, plain)) return plain;
  return def;
}

}  // namespace

const KwRuntimeClass& VltCJBK::ClassVltCJBK() {
  static const KwRuntimeClass info{u"VltCJBK", kSchema, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltCJBK>(); }};
  return info;
}

const KwRuntimeClass& VltCJBK::GetRuntimeClass() const { return ClassVltCJBK(); }

VltCJBK::VltCJBK() : m_downloads(std::make_unique<CJDownloadQueue>(kCJTileLayerRetries)) {
  CJMemCacheCreate();
  referenceTime = VltNowSeconds();
  cacheDays = KwGetProfileInt(u"CJBK", u"CacheDays", 30);
  KwGetProfileString(proxyName, u"Proxy", u"Name", u"");
  // The plain keys are only the defaults of the protected ones; nothing here writes them.
  KwString plainUser, plainPassword;
  KwGetProfileString(plainUser, u"Proxy", u"User", u"");
  KwGetProfileString(plainPassword, u"Proxy", u"Passwd", u"");
  proxyUser = ProtectedProxySetting(u"UserE", plainUser);
  proxyPassword = ProtectedProxySetting(u"PasswdE", plainPassword);
  CJLoadTileCatalog();
  if (CJTileServices* services = CJTileServicesGet())
    services->allowInvalidCert.store(KwGetProfileInt(u"CJBK", u"EnableInvalidCert", 0), std::memory_order_release);
}

VltCJBK::~VltCJBK() = default;

bool VltCJBK::IsZoomBandMap(int code) const {
  if (tileMode != kModeXyz || IsUniformXyzMode()) return false;
  const int32_t m = xyzMapWord;
  if (code <= 9) return (m & kXyz2012) && (m & 0xFF) == code;
  return !(m & kXyz2012) && (m & 0xFF) + 10 == code;
}

bool VltCJBK::HasMapSelected() const {
  if (tileMode == kModeMapSet) return mapSetWord != 0 || mapSetNumber != 0;
  return gridMapWord != 0;
}

void VltCJBK::SetLocalMode(KwStringView folder, int32_t value) {
  if (folder.empty()) {
    m_localMode = 0;
    m_localFolder.clear();
    return;
  }
  m_localMode = value;
  m_localFolder = KwString(folder);
  KwAddBackslash(m_localFolder);
}

bool VltCJBK::ClearLocalTileFolder() {
  if (m_localFolder.empty()) return false;
  KwString folder = m_localFolder;
  KwAddBackslash(folder);
  return KwDeleteDirectory(folder + u"CJ4");
}

bool VltCJBK::GetZoomLimit(int* out) const {
  if (out) *out = m_zoomLimit;
  return m_zoomLimit >= 1 && m_zoomLimit <= 18;
}

void VltCJBK::PushZoomLimit(int z) {
  if (m_zoomLimit > 0) m_zoomLimitStack.push_back(m_zoomLimit);
  m_zoomLimit = z;
}

void VltCJBK::PopZoomLimit() {
  if (m_zoomLimitStack.empty()) return;
  m_zoomLimit = m_zoomLimitStack.back();
  m_zoomLimitStack.pop_back();
}

int VltCJBK::ClampZoom(int z, int extra) const {
  if (m_zoomLimit < 1 || m_zoomLimit > 18) return z;
  const int t = z + extra >= 18 ? 18 : z + extra;
  return std::min(t, int(m_zoomLimit));
}

int VltCJBK::ClampScale(int step) const {
  const int lo = HasMapSelected() ? 0 : 1;
  const int c = m_scaleLimit;
  if (c <= lo || c > kMaxScaleLimit) return step;
  const int64_t hi = std::min<int64_t>(int64_t(step) * 2, kMaxScaleLimit);
  const int64_t low = std::max<int64_t>(step / 2, lo);
  if (c > hi) return int(hi);
  if (c < low) return int(low);
  return c;
}

int VltCJBK::SelectTileScale(int pixels, double degrees) const {
  // Old-grid tiles are 300 pixels wide; steps are 7.5 x k arc-seconds.
  const double q = std::fabs(double(pixels)) / 300.0;
  const double s = std::fabs(degrees * 3600.0);
  int k = 1;
  while (7.5 * k < 61440) {
    const double t = q * 7.5 * k;
    if (t >= s) {
      if (t - s <= 2 * s - t) k *= 2;
      break;
    }
    k *= 2;
  }
  const int r = k / 2;
  return HasMapSelected() ? std::max(r, 0) : std::max(r, 1);
}

std::unique_ptr<VltCJBK> VltCJBK::Dup() {
  // Writing clears the modified state; the source keeps its own.
  const bool modified = IsModified();
  const uint64_t serial = GetChangeSerial();
  CMemFile file(1024);
  int32_t error = 0;
  const bool written = WriteBody(file, &error, nullptr);
  SetModified(modified ? 1 : 0);
  RestoreChangeSerial(serial);
  if (!written) return nullptr;
  file.SeekToBegin();
  auto copy = std::make_unique<VltCJBK>();
  if (!copy->ReadBody(file, &error, nullptr)) return nullptr;
  return copy;
}

bool CJFitsPrintLimit(int dpi, double width, double height) {
  const double w = width * 25.4 / dpi;
  const double h = height * 25.4 / dpi;
  return w <= 420.0 && h <= 420.0 && w * h <= 124740.0;
}
