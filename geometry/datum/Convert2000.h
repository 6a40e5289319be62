#pragma once
// The datum conversion service between the Tokyo datum and JGD2000 with the national
// parameter grid: loads "TKY2JGD.par" on demand (again only when the file changed),
// converts longitude/latitude positions both ways, and converts the frame of a
// coordinate descriptor from the Tokyo datum to JGD2000.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "foundation/KwTypes.h"
#include "geometry/datum/TkyJgdGrid.h"
#include "platform/KwString.h"

// What the service needs of its surroundings, replaceable for tests.
struct Convert2000Environment {
  // A setting of section "Convert2000" with its default.
  std::function<int(const char16_t* key, int def)> readSetting;
  // Full path of a file of that name in the program's folder, or empty when unknown.
  std::function<KwString(const char16_t* name)> programFolderFile;
  // The name resolved against the settings file's folder and the search folders, or
  // empty.
  std::function<KwString(const char16_t* name)> settingsFolderFile;
  // A millisecond tick count.
  std::function<uint64_t()> tickCount;

  // The settings store, the program's and the settings file's folders, the steady clock.
  static Convert2000Environment Default();
};

// The part of a coordinate descriptor that the frame conversion works on.
struct DatumFrame {
  int type = 0;        // 1 plane rectangular, 2 degrees, 3 paper
  int planeZone = 0;   // plane rectangular system of a plane frame
  _FPOINT corners[4];  // plane corners (metres) or degree corners (longitude, latitude)
  int rotated = 0;     // set to 1 when corners are kept unrounded ("CoordQP")
  int datum = 0;       // 0 Tokyo, 1 JGD2000, 2 JGD2011
};

class Convert2000 {
 public:
  static constexpr const char16_t* kGridFileName = u"TKY2JGD.par";
  static constexpr uint64_t kRetryDelayMs = 5000;

  explicit Convert2000(Convert2000Environment environment = Convert2000Environment::Default());
  virtual ~Convert2000() = default;

  // 1 when a grid is loaded (possibly an earlier one when this load failed), else 0.
  int Load(const KwString& path = KwString());
  // Result codes of the grid conversion: 1..4 from the grid, 0 three-parameter shift.
  virtual int TokyoToJgd(const _FPOINT& in, _FPOINT& out, int noSearch);
  virtual int JgdToTokyo(const _FPOINT& in, _FPOINT& out, int noSearch);
  // Plane coordinates of a system through longitude/latitude (Bessel in, GRS80 out and
  // the other way round).
  int PlaneTokyoToJgd(int zone, const _FPOINT& in, _FPOINT& out, int noSearch);
  int PlaneJgdToTokyo(int zone, const _FPOINT& in, _FPOINT& out, int noSearch);
  // Converts a Tokyo-datum frame to JGD2000 in place. 0 for paper (unchanged) or when any
  // corner took the three-parameter shift, else the worst corner's grid result.
  int ConvertCoordBlock(DatumFrame& frame);
  void LoadSettings();

  const TkyJgdGrid& Grid() const { return m_grid; }
  const KwString& VersionText() const { return m_versionText; }
  const KwString& GridPath() const { return m_gridPath; }
  int CoordQP() const { return m_coordQP; }
  int Keta() const { return m_keta; }
  int DegKeta() const { return m_degKeta; }

 private:
  KwString ChooseFile(const KwString& path) const;
  int ConvertPlane(int zone, const _FPOINT& in, _FPOINT& out, int noSearch, bool toJgd);

  Convert2000Environment m_env;
  TkyJgdGrid m_grid;
  KwString m_versionText;
  KwString m_gridPath;
  std::filesystem::file_time_type m_gridTime{};
  int m_coordQP = 0;
  int m_keta = 6;
  int m_degKeta = 5;
  // Tick of the last failed load, 0 after a success; each instance keeps its own so that
  // a failing import instance does not hold back the program's service.
  uint64_t m_failTick = 0;
};

// The process's datum service (a service of the runtime), or, when none runs, one of the
// program's own. Its grid is loaded by the caller (Load), which retries after a failure.
Convert2000& Convert2000Shared();
