#include "app/tiles/TileAreaDownload.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"

namespace {
constexpr char16_t kSection[] = u"CJBKV4TileToWaiDlg";
}

void TileToWaiSettings::Load() {
  KwGetProfileString(outDir, kSection, u"OutDir", u"");
  for (int k = 4; k <= 17; ++k) checks[size_t(k - 4)] = KwGetProfileInt(kSection, KwFormat(u"CHK%d", k).c_str(), 0);
  tmax = KwGetProfileInt(kSection, u"TMAX", 1024);
  multi = KwGetProfileInt(kSection, u"Multi", 16);
  fnFix = KwGetProfileInt(kSection, u"FnFix", 1);
  tiff = KwGetProfileInt(kSection, u"Tiff", 0);
  KwGetProfileString(tiffPath, kSection, u"TiffPath", u"");
}

void TileToWaiSettings::Save() const {
  KwWriteProfileString(kSection, u"OutDir", outDir.c_str());
  for (int k = 4; k <= 17; ++k) KwWriteProfileInt(kSection, KwFormat(u"CHK%d", k).c_str(), checks[size_t(k - 4)]);
  KwWriteProfileInt(kSection, u"TMAX", tmax);
  KwWriteProfileInt(kSection, u"Tiff", tiff);
  KwWriteProfileString(kSection, u"TiffPath", tiffPath.c_str());
}

int32_t TileToWaiThreads(int32_t multi) {
  const int64_t threads = int64_t(1) << (uint32_t(multi) % 32);
  if (threads > 16) return 16;
  return threads < 1 ? 1 : int32_t(threads);
}

int32_t TiffPyramidLevels(int32_t w, int32_t h, int32_t zmin, int32_t zmax) {
  int32_t halvings = 0;
  while (w >= 32 && h >= 32) {
    w /= 2, h /= 2;
    ++halvings;
  }
  int32_t levels = zmax - zmin + 1;
  return levels > halvings ? halvings : levels;
}
