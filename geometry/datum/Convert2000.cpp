#include "geometry/datum/Convert2000.h"

#include <chrono>
#include <system_error>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

constexpr const char16_t* kSection = u"Convert2000";

std::filesystem::path FsPath(const KwString& path) { return std::filesystem::path(KwUtf16ToUtf8(path)); }

bool FileExists(const KwString& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(FsPath(path), ec);
}

std::filesystem::file_time_type FileTime(const KwString& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(FsPath(path), ec);
  return ec ? std::filesystem::file_time_type{} : t;
}

// The rank of a grid result when several corners are combined: a worse result wins.
int Worse(int a, int b) {
  if (a == kGridNone || b == kGridNone) return kGridNone;
  return a > b ? a : b;
}

}  // namespace

Convert2000Environment Convert2000Environment::Default() {
  Convert2000Environment env;
  env.readSetting = [](const char16_t* key, int def) { return KwGetProfileInt(kSection, key, def, nullptr); };
  env.programFolderFile = [](const char16_t* name) { return KwGetModulePath(name, u"", false); };
  env.settingsFolderFile = [](const char16_t* name) {
    KwString settings;
    KwGetProfileSiblingPath(settings, nullptr, nullptr);
    return settings.empty() ? KwString() : KwMakeFullPath(name, settings);
  };
  env.tickCount = [] {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  };
  return env;
}

Convert2000::Convert2000(Convert2000Environment environment) : m_env(std::move(environment)) {}

void Convert2000::LoadSettings() {
  m_coordQP = m_env.readSetting(u"CoordQP", 0);
  m_keta = m_env.readSetting(u"Keta", 6);
  m_degKeta = m_env.readSetting(u"DegKeta", 5);
}

KwString Convert2000::ChooseFile(const KwString& path) const {
  if (!path.empty()) return path;
  const KwString beside = m_env.programFolderFile(kGridFileName);
  if (FileExists(beside)) return beside;
  return m_env.settingsFolderFile(kGridFileName);
}

int Convert2000::Load(const KwString& path) {
  LoadSettings();
  const uint64_t now = m_env.tickCount();
  if (m_failTick != 0 && now <= m_failTick + kRetryDelayMs) return 0;
  const KwString chosen = ChooseFile(path);
  if (!m_grid.Empty() && chosen == m_gridPath && FileTime(chosen) == m_gridTime) return 1;
  TkyJgdGrid loaded;
  KwString version;
  if (chosen.empty() || ReadTky2JgdPar(chosen, loaded, &version) <= 0) {
    m_failTick = now == 0 ? 1 : now;
    return 0;
  }
  m_grid = std::move(loaded);
  m_versionText = version;
  m_gridPath = chosen;
  m_gridTime = FileTime(chosen);
  m_failTick = 0;
  return 1;
}

int Convert2000::TokyoToJgd(const _FPOINT& in, _FPOINT& out, int noSearch) {
  return TokyoToJgdByGrid(in, out, m_grid, noSearch);
}

int Convert2000::JgdToTokyo(const _FPOINT& in, _FPOINT& out, int noSearch) {
  return JgdToTokyoByGrid(in, out, m_grid, noSearch);
}

int Convert2000::PlaneTokyoToJgd(int zone, const _FPOINT& in, _FPOINT& out, int noSearch) {
  return ConvertPlane(zone, in, out, noSearch, true);
}

int Convert2000::PlaneJgdToTokyo(int zone, const _FPOINT& in, _FPOINT& out, int noSearch) {
  return ConvertPlane(zone, in, out, noSearch, false);
}

int Convert2000::ConvertPlane(int zone, const _FPOINT& in, _FPOINT& out, int noSearch, bool toJgd) {
  const PlaneRectProjection bessel(zone, 0), grs80(zone, 1);
  _FPOINT from, to;
  (toJgd ? bessel : grs80).XYToLonLat(in, from);
  const int result = toJgd ? TokyoToJgd(from, to, noSearch) : JgdToTokyo(from, to, noSearch);
  (toJgd ? grs80 : bessel).LonLatToXY(to, out);
  return result;
}

int Convert2000::ConvertCoordBlock(DatumFrame& frame) {
  if (frame.type == 3) return 0;
  const bool degrees = frame.type == 2;
  int worst = kGridFourCorners;
  for (_FPOINT& corner : frame.corners) {
    _FPOINT converted;
    const int r = degrees ? TokyoToJgd(corner, converted, 0) : PlaneTokyoToJgd(frame.planeZone, corner, converted, 0);
    worst = Worse(worst, r);
    corner = converted;
  }
  if (m_coordQP) {
    frame.rotated = 1;
  } else {
    const KwString format = KwFormat(u"%%.%df", m_keta);
    for (_FPOINT& corner : frame.corners) {
      for (double* v : {&corner.x, &corner.y}) {
        if (degrees) {
          *v = KwParseDegrees(KwFormatDms(*v, m_degKeta).c_str());
        } else {
          *v = KwParseDouble(KwFormat(format.c_str(), *v).c_str());
        }
      }
    }
  }
  frame.datum = 1;
  return worst;
}

Convert2000& Convert2000Shared() {
  if (Runtime* rt = Runtime::Current())
    if (Convert2000* s = rt->Find<Convert2000>()) return *s;
  static Convert2000 own;
  return own;
}
