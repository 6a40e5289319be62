#include "raster/image/GeoRefSidecar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "foundation/KwFile.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTextFile.h"
#include "geometry/core/VectorAngle.h"
#include "geometry/fit/KwTransform2D.h"
#include "geometry/georef/PlaneZoneLookup.h"
#include "geometry/projection/ConformalProjection.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "geometry/projection/TmProjection.h"
#include "graphics/image/EpsgProjection.h"
#include "model/base/CoordInfo.h"
#include "model/base/PrjInfo.h"
#include "raster/image/VltImage.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";
constexpr int32_t kLineLimit = 1000;

// The world-file extensions in the order of trial, and the image extensions they serve.
constexpr const char16_t* kWorldExtensions[] = {u".tfw", u".tifw", u".jpw",  u".jpgw", u".jgw",  u".pgw",  u".pngw",
                                                u".eww", u".ecww", u".jw2",  u".jp2w", u".jwk",  u".j2kw", u".sdw",
                                                u".sidw", u".bpw", u".bmpw", u".blw",  u".bilw", u".pfw",  u".pdfw"};
struct Candidates {
  const char16_t* image[2];
  const char16_t* world[3];
};
constexpr Candidates kCandidates[] = {
    {{u".tif", u".tiff"}, {u".tfw", u".tifw"}}, {{u".jpg", u".jpeg"}, {u".jpw", u".jpgw", u".jgw"}},
    {{u".png"}, {u".pgw", u".pngw"}},           {{u".ecw"}, {u".eww", u".ecww"}},
    {{u".jp2"}, {u".jw2", u".jp2w"}},           {{u".j2k"}, {u".jwk", u".j2kw"}},
    {{u".sid"}, {u".sdw", u".sidw"}},           {{u".bmp"}, {u".bpw", u".bmpw"}},
    {{u".bil"}, {u".blw", u".bilw"}},           {{u".pdf"}, {u".pfw", u".pdfw"}},
};

bool SameNoCase(KwStringView a, KwStringView b) { return KwAsciiEqualNoCase(a, b); }

bool HasUpper(KwStringView text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
}

KwString Upper(KwString text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return text;
}

// The six values of a world file, or false when the file cannot be opened or ends early.
bool ReadSixValues(const KwString& path, double v[6]) {
  std::unique_ptr<KwFile> file = KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return false;
  KwTextFile text(std::move(file));
  KwString line;
  for (int i = 0; i < 6; ++i) {
    if (!text.ReadValueLine(line, kLineLimit)) return false;
    v[i] = KwWtof(line);
  }
  return true;
}

// The paths to try for an image path: its own when it names a world file, else the
// candidates of its extension in order, then each with "x" appended.
std::vector<KwString> WorldFileCandidates(const KwString& path) {
  const KwSplitPath parts(path);
  const KwString stem = parts.drive + parts.folder + parts.name;
  for (const char16_t* e : kWorldExtensions)
    if (SameNoCase(parts.extension, e)) return {path};
  std::vector<KwString> out;
  for (const Candidates& row : kCandidates) {
    if (!std::any_of(std::begin(row.image), std::end(row.image),
                     [&](const char16_t* e) { return e && SameNoCase(parts.extension, e); }))
      continue;
    // Names on this file system keep their case: an upper-case image extension is tried
    // with upper-case world files first.
    for (const char16_t* suffix : {u"", u"x"})
      for (const char16_t* e : row.world) {
        if (!e) continue;
        const KwString lower = KwString(e) + suffix;
        if (HasUpper(parts.extension)) out.push_back(stem + Upper(lower));
        out.push_back(stem + lower);
      }
  }
  return out;
}

void SetAxisCorners(_FPOINT c[4], double left, double bottom, double right, double top) {
  c[0].x = left, c[0].y = bottom;
  c[1].x = left, c[1].y = top;
  c[2].x = right, c[2].y = top;
  c[3].x = right, c[3].y = bottom;
}

// The words of a .tab line: blanks, brackets, tabs, commas and line ends separate them; a
// double-quoted word is one word without its quotes.
std::vector<KwString> TabWords(const KwString& line) {
  std::vector<KwString> words;
  KwString word;
  bool quoted = false;
  auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (char16_t c : line) {
    if (quoted) {
      if (c == u'"') {
        quoted = false;
        words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    } else if (c == u'"') {
      flush();
      quoted = true;
    } else if (c == u' ' || c == u'(' || c == u')' || c == u'\t' || c == u',' || c == u'\r' || c == u'\n') {
      flush();
    } else {
      word += c;
    }
  }
  if (quoted) words.push_back(word), word.clear();
  flush();
  return words;
}

}  // namespace

// ---- numbers -------------------------------------------------------------------------------------

bool IsDegreeExtent(double left, double bottom, double right, double top) {
  const bool inRange = left >= -180.1 && left <= 180.1 && right >= -180.1 && right <= 180.1 && bottom > -90 &&
                       bottom < 90 && top > -90 && top < 90;
  return inRange && KwGetProfileInt(kSection, u"CoordChangeFromXY", 1) != 0;
}

double RoundDecimals(double value, int digits) {
  const double magnitude = std::fabs(value);
  if (digits < 0 || !std::isfinite(value) || magnitude > 1e15 || (magnitude > 1e-100 && magnitude < 1e-10)) return value;
  char buffer[64];
  const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  if (printed.ec != std::errc()) return value;
  double back = value;
  std::from_chars(buffer, printed.ptr, back);
  return back;
}

// ---- world files ---------------------------------------------------------------------------------

bool ReadWorldFile(const KwString& path, VltImage* image, int32_t epsg) {
  if (path.empty() || !image) return false;
  const int32_t width = image->GetWidth(), height = image->GetHeight();
  if (width <= 0 || height <= 0) return false;
  double v[6] = {};
  bool found = false;
  for (const KwString& candidate : WorldFileCandidates(path))
    if ((found = ReadSixValues(candidate, v))) break;
  if (!found) return false;
  const double a = v[0], d = v[1], b = v[2], e = v[3], c = v[4], f = v[5];
  const double w = width, h = height;
  double left = c - std::fabs(a) / 2 - b / 2;
  double top = f + std::fabs(e) / 2 + d / 2;
  double right = left + a * w + b * h;
  double bottom = top + e * h + d * w;
  const double angle = DirectionAngle2Pi(a, b);

  CoordInfoData data;
  image->GetData(data);
  const int32_t code = epsg >= 1 ? epsg : KwGetProfileInt(kSection, u"WorldFileEPSG", 0);
  bool system = false;
  if (code > 0 && EpsgProjection().FromCode(code).ToCoordBlock(data) == EpsgProjection::kSupported) {
    system = true;
    if (code == 3857 || code == 900913) {
      left = WebMercatorXToLon(left), right = WebMercatorXToLon(right);
      top = WebMercatorYToLat(top), bottom = WebMercatorYToLat(bottom);
      data.Projection = 1;
    }
  }
  const bool rotated = b != 0 || d != 0;
  if (!system || rotated) {
    const bool degrees = IsDegreeExtent(left, bottom, right, top);
    data.Type = degrees ? CoordInfoData::kTypeDegrees : CoordInfoData::kTypePlane;
    const int digits = degrees ? 10 : 8;
    _FPOINT* corners = degrees ? data.DegCorners : data.RectCorners;
    SetAxisCorners(corners, RoundDecimals(left, digits), RoundDecimals(bottom, digits), RoundDecimals(right, digits),
                   RoundDecimals(top, digits));
    if (rotated) {
      // C and F place the centre of the top-left pixel: the frame's corners lie half a
      // pixel further out, as they do for a north-up file (and as the writer takes them).
      const double px[4] = {0, 0, w, w}, py[4] = {h, 0, 0, h};
      for (int i = 0; i < 4; ++i) {
        corners[i].x = c + a * (px[i] - 0.5) + b * (py[i] - 0.5);
        corners[i].y = f + d * (px[i] - 0.5) + e * (py[i] - 0.5);
      }
      data.FreeCorners = 1;
    } else {
      data.FreeCorners = 0;
      (degrees ? data.DegFrameMode : data.RectFrameMode) = 0;
      image->SetRotation(angle);
    }
  } else {
    const bool degrees = data.Type == CoordInfoData::kTypeDegrees;
    SetAxisCorners(degrees ? data.DegCorners : data.RectCorners, left, bottom, right, top);
    (degrees ? data.DegFrameMode : data.RectFrameMode) = 0;
    data.FreeCorners = 0;
  }
  image->SetCoordParam(data);
  if (image->IsUtm()) {
    // Southern frames written with the false northing are brought to signed northings.
    _FPOINT corners[4];
    image->GetCorners(corners);
    double top = corners[0].y;
    for (const _FPOINT& p : corners) top = std::max(top, p.y);
    if (top >= 9500000) {
      for (_FPOINT& p : image->Data().RectCorners) p.y -= 10000000;
      image->Recalc();
    }
  }
  image->ResetGeoCache();
  return true;
}

bool VltImage::ApplyWorldFile(VltImage* image, const char16_t* path, int32_t epsg) {
  if (!image) return false;
  return ReadWorldFile(path ? KwString(path) : image->GetPathName(), image, epsg);
}

bool WriteWorldFile(const KwString& path, const CoordInfoData& descriptor, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || path.empty()) return false;
  CoordInfo frame;
  frame.SetCoordParam(descriptor);
  _FPOINT corners[4];
  if (!frame.GetCorners(corners)) return false;
  const double w = width, h = height;
  double values[6];
  if (descriptor.FreeCorners) {
    KwArray<_FPOINT> pixels, map;
    const double px[4] = {0, 0, w, w}, py[4] = {h, 0, 0, h};
    for (int i = 0; i < 4; ++i) {
      pixels.Add(_FPOINT(px[i], py[i]));
      map.Add(corners[i]);
    }
    KwTransform2D fit;
    // A frame that cannot be fitted has no world file: none is written.
    if (!fit.FitAffine(pixels, map, nullptr, 0)) return false;
    for (double v : {fit.a, fit.b, fit.c, fit.d, fit.e, fit.f})
      if (!std::isfinite(v)) return false;
    const double bb = std::fabs(fit.b) < 1e-15 ? 0 : fit.b, dd = std::fabs(fit.d) < 1e-15 ? 0 : fit.d;
    values[0] = fit.a, values[1] = dd, values[2] = bb, values[3] = fit.e;
    values[4] = fit.c + fit.a / 2 + bb / 2;
    values[5] = fit.f + fit.e / 2 + dd / 2;
  } else {
    double x0 = corners[0].x, y0 = corners[0].y, x1 = corners[2].x, y1 = corners[2].y;
    if (descriptor.Type == CoordInfoData::kTypePlane && descriptor.UtmZone != 0 && y0 < 0) y0 += 10000000, y1 += 10000000;
    const double a = (x1 - x0) / w, ey = (y1 - y0) / h;
    values[0] = a, values[1] = 0, values[2] = 0, values[3] = -ey, values[4] = x0 + a / 2, values[5] = y1 - ey / 2;
  }
  std::string text;
  for (double value : values) text += KwUtf16ToUtf8(KwFormatDouble(value, 14)) + "\r\n";
  const int32_t written = KwWriteFileReplacing(path, [&](KwFile& file) {
    file.Write(text.data(), uint32_t(text.size()));
    return true;
  });
  if (written != 1) return false;
  if (KwGetProfileInt(kSection, u"PrjWithWorldFile", 0) != 0) {
    const KwSplitPath parts(path);
    WritePrjFile(parts.drive + parts.folder + parts.name + u".prj", &frame);
  }
  return true;
}

bool VltImage::WriteWorldFile(VltImage* image, const KwString& path) {
  if (!image) return false;
  CoordInfoData data;
  image->GetData(data);
  return ::WriteWorldFile(path, data, image->GetWidth(), image->GetHeight());
}

// ---- .tab files ----------------------------------------------------------------------------------

bool ReadTabFile(const KwString& path, KwString& rasterName, CoordInfoData& descriptor, std::vector<_FPOINT>& mapPoints,
                 std::vector<_FPOINT>& pixelPoints) {
  const KwSplitPath parts(path);
  std::unique_ptr<KwFile> file = KwOpenFileEx(parts.drive + parts.folder + parts.name + u".tab", KwFile::kBuffered);
  if (!file) return false;
  KwTextFile text(std::move(file));
  mapPoints.clear();
  pixelPoints.clear();
  int pointLines = 0;
  bool pointsRead = false;
  KwString line;
  while (text.ReadLine(line, kLineLimit)) {
    const std::vector<KwString> words = TabWords(line);
    if (words.empty()) continue;
    if (pointLines > 0) {
      if (words.size() >= 4) {
        mapPoints.push_back(_FPOINT(KwWtof(words[0]), KwWtof(words[1])));
        pixelPoints.push_back(_FPOINT(KwWtof(words[2]), KwWtof(words[3])));
      }
      if (--pointLines == 0) pointsRead = true;
      continue;
    }
    if (SameNoCase(words[0], u"File")) {
      if (words.size() > 1) rasterName = words[1];
    } else if (SameNoCase(words[0], u"Type")) {
      pointLines = 4;
    } else if (pointsRead && SameNoCase(words[0], u"CoordSys") && words.size() >= 5 && SameNoCase(words[1], u"Earth") &&
               SameNoCase(words[2], u"Projection")) {
      const int projection = KwWtol(words[3]);
      const int datum = KwWtol(words[4]);
      if (projection == 1) {
        descriptor.Type = CoordInfoData::kTypeDegrees;
      } else if (projection == 8) {
        descriptor.Type = CoordInfoData::kTypePlane;
        const double lon = words.size() > 6 ? KwWtof(words[6]) : 0, lat = words.size() > 7 ? KwWtof(words[7]) : 0;
        if (std::fabs(lat) < 0.1) {
          descriptor.UtmZone = UtmZoneOfLon(lon);
          descriptor.RectKei = 0;
        } else {
          const int zone = FindPlaneZoneByOrigin(lon, lat);
          descriptor.RectKei = zone ? zone : FindPlaneZone(_FPOINT(lon, lat), nullptr, kFindZoneByArea);
          descriptor.UtmZone = 0;
        }
      }
      if (projection == 1 || projection == 8)
        descriptor.JGD = (datum == 152 || datum == 104 || datum == 33) ? CoordInfoData::kDatumJgd2000
                                                                       : CoordInfoData::kDatumTokyo;
      return true;
    }
  }
  return false;
}

bool ApplyTabFile(const KwString& path, KwString& rasterName, VltImage* image) {
  if (!image) return false;
  CoordInfoData data;
  image->GetData(data);
  std::vector<_FPOINT> map, pixel;
  if (!ReadTabFile(path, rasterName, data, map, pixel)) return false;
  const double w = image->GetWidth(), h = image->GetHeight();
  const _FPOINT corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  const bool atCorners = pixel.size() == 4 && std::equal(pixel.begin(), pixel.end(), corners, [](const _FPOINT& p, const _FPOINT& q) {
                           return p.x == q.x && p.y == q.y;
                         });
  if (atCorners) {
    // Point 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left; into the corner set of
    // the system the file names.
    CoordInfo frame;
    frame.SetCoordParam(data);
    const _FPOINT ordered[4] = {map[3], map[0], map[1], map[2]};
    frame.SetCorners(ordered);
    image->SetCoordParam(frame.Data());
    image->ResetGeoCache();
    return true;
  }
  static constexpr int kSlots[4] = {0, 3, 2, 1};
  for (size_t i = 0; i < map.size(); ++i) {
    _BPOS point;
    point.status = 1;
    point.coordType = data.Type;
    point.pos = pixel[i];
    point.ref = map[i];
    if (i < 4)
      image->SetCtrlPoint(kSlots[i], point);
    else
      image->AddCtrlPoint(point);
  }
  image->SetCoordParam(data);
  image->ResetGeoCache();
  return true;
}

// ---- sheet codes in names ------------------------------------------------------------------------

bool CoordFromFileName(const KwString& path, VltImage* image) {
  if (!image || KwGetProfileInt(kSection, u"NoCoordFromName", 1) != 0) return false;
  const KwSplitPath parts(path);
  if (!image->SetFromSheetName(parts.name)) return false;
  image->ResetGeoCache();
  return true;
}
