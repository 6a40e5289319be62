// PDF import through Ghostscript: find the program, render into BMP files in the private
// temporary folder, load the rendering and give it the PDF's georeference.
#include "raster/pdf/PdfImport.h"

#include <cmath>
#include <numbers>

#include "foundation/KwDirectory.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "geometry/fit/QuadWarp.h"
#include "geometry/projection/ConformalProjection.h"
#include "geometry/projection/TmProjection.h"
#include "platform/KwProcess.h"
#include "platform/KwReplaceFile.h"
#include "raster/image/VltImage.h"
#include "raster/pdf/VltPdfInfo.h"
#include "raster/rectify/VltImageRectifier.h"

namespace {

constexpr const char16_t* kSection = u"PDFImport";

struct RunSettings {
  int32_t dpi = 300;
  int32_t waitSeconds = 120;
};

RunSettings SettingsFor(int32_t dpi, int32_t waitSeconds) {
  RunSettings s;
  s.dpi = dpi > 0 ? dpi : KwGetProfileInt(kSection, u"PdfConvDPI", 300);
  s.waitSeconds = waitSeconds > 0 ? waitSeconds : KwGetProfileInt(kSection, u"PdfConvWait", 120);
  if (s.dpi <= 0) s.dpi = 300;
  if (s.waitSeconds <= 0) s.waitSeconds = 120;
  return s;
}

// Ghostscript reads "%d" in an output name as the page number: a literal "%" is doubled.
std::string OutputName(const std::string& path) {
  std::string out;
  for (char c : path) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// An input path is never taken for an option.
std::string InputName(const std::string& path) { return path.empty() || path[0] == '/' ? path : "./" + path; }

std::string CommandText(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + ("\"" + a + "\"");
  return text;
}

// Runs Ghostscript to the end or the wait; true only for a run that finished with status 0.
bool RunGhostscript(const KwString& program, const std::vector<std::string>& options, const std::string& output,
                    const std::string& input, const RunSettings& s) {
  const std::string exe = KwToNativePath(program);
  std::vector<std::string> args = {exe, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bmp16m",
                                   "-r" + std::to_string(s.dpi)};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("-sOutputFile=" + output);
  args.push_back(InputName(input));
  KwString folder, drive;
  KwSplitPathW(program, &drive, &folder, nullptr, nullptr);
  const KwProcessRunResult run =
      KwProcessRun(args, KwToNativePath(drive + folder), {}, int64_t(s.waitSeconds) * 1000);
  const KwString line = KwUtf8ToUtf16(CommandText(args));
  if (!run.started) {
    KwLogPrint(u"{%s}", line);
    return false;
  }
  KwLogPrint(u"[%s]", line);
  if (run.timedOut) KwLogPrint(u"Ghostscript stopped after %d s", s.waitSeconds);
  else if (run.exitCode != 0) KwLogPrint(u"Ghostscript ended with status %d", run.exitCode);
  return run.Succeeded();
}

void ScaleControlPoints(std::vector<_BPOS>& points, int32_t width, int32_t height) {
  for (_BPOS& p : points) p.pos.x *= width, p.pos.y *= height;
}

void SetDegreeFrame(VltImage& image, const _FPOINT corners[4]) {
  image.SetCoordType(CoordInfoData::kTypeDegrees);
  image.SetCorners(corners);
  image.Recalc();
  image.ResetGeoCache();
}

// A Lambert conformal conic page: a degree frame from the corners, then the pixels
// resampled into the unrotated bounding rectangle of the corners.
std::unique_ptr<VltImage> RectifyLambert(std::unique_ptr<VltImage> image, const _FPOINT corners[4],
                                         std::vector<_BPOS> points, const std::vector<double>& params) {
  SetDegreeFrame(*image, corners);
  ScaleControlPoints(points, image->GetWidth(), image->GetHeight());
  if (!points.empty()) image->SetCtrlPoints(points);
  if (params.size() < 3) return image;
  CoordInfo target;
  target.SetCoordParam(image->Data());
  double w = corners[0].x, e = w, s = corners[0].y, n = s;
  for (int i = 1; i < 4; ++i)
    w = std::min(w, corners[i].x), e = std::max(e, corners[i].x), s = std::min(s, corners[i].y),
    n = std::max(n, corners[i].y);
  const _FPOINT box[4] = {{w, s, 0}, {w, n, 0}, {e, n, 0}, {e, s, 0}};
  target.SetCorners(box);
  target.Data().FreeCorners = 0;
  target.Recalc();
  LambertConicProjection lcc;
  lcc.Setup(params[0], params[1], _FPOINT(params[2], corners[0].y, 0), image->GetScaleDenominator(), 6378137.0,
            6356752.314140356, 0, 0);
  VltImageRectifier rectifier;
  rectifier.SetMethod(1);
  rectifier.SetCornerMode(1);
  rectifier.SetCornerProjection(&lcc);
  rectifier.SetCoordInfo(target.Data());
  rectifier.SetOutputSize(image->GetWidth(), image->GetHeight());
  rectifier.SetBilinear(1);
  rectifier.SetTransformVariant(0);
  rectifier.SetMargins(0, 0, 0, 0);
  int32_t err = 0;
  if (auto rectified = rectifier.Execute(image.get(), &err, nullptr)) return rectified;
  return image;
}

// A transverse Mercator page with control points: the frame fitted in UTM, kept as UTM or
// turned back into degrees.
void SetTransverseFrame(VltImage& image, const std::vector<_BPOS>& points, const std::vector<double>& params,
                        int32_t system, bool utm) {
  const int zone = std::clamp(int(std::lround((params[0] + 183) / 6)), 1, 60);
  TmProjection tm;
  const double rad = std::numbers::pi / 180;
  tm.Setup(6378137.0, kGrs80F, 0, UtmZoneCentralMeridian(zone) * rad, 500000, 0, 0.9996);
  _FPOINT source[4], target[4];
  for (int i = 0; i < 4; ++i) {
    source[i] = {points[size_t(i)].pos.x, points[size_t(i)].pos.y, 0};
    double east = 0, north = 0;
    tm.Forward(points[size_t(i)].ref.y * rad, points[size_t(i)].ref.x * rad, east, north);
    target[i] = {east, north, 0};
  }
  QuadWarp warp;
  warp.Setup(source);
  static const _FPOINT kUnit[4] = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  _FPOINT frame[4];
  for (int i = 0; i < 4; ++i) {
    warp.MapPoint(kUnit[i], target, frame[i]);
    frame[i].z = 0;
  }
  if (utm) {
    image.SetCoordType(CoordInfoData::kTypePlane);
    image.Data().RectKei = 0;
    image.Data().UtmZone = system > 100 ? system - 100 : zone;
    image.SetCorners(frame);
    image.Recalc();
    image.ResetGeoCache();
    return;
  }
  _FPOINT degrees[4];
  for (int i = 0; i < 4; ++i) {
    double lat = 0, lon = 0;
    tm.Inverse(frame[i].x, frame[i].y, lat, lon);
    degrees[i] = {lon / rad, lat / rad, 0};
  }
  SetDegreeFrame(image, degrees);
}

}  // namespace

bool FindGhostscript(KwString& path) {
  path.clear();
  KwString configured;
  KwGetProfileString(configured, kSection, u"PdfConv", u"");
  if (!configured.empty()) {
    if (KwFileExists(configured)) path = configured;
    return !path.empty();
  }
  const std::string found = KwFindProgram("gs");
  if (!found.empty() && KwFileExists(KwUtf8ToUtf16(found))) path = KwUtf8ToUtf16(found);
  return !path.empty();
}

bool IsGhostscriptAvailable() {
  KwString scratch;
  return FindGhostscript(scratch);
}

std::unique_ptr<VltImage> ImportPdfAsImage(const KwString& pdfPath, int32_t dpi, int32_t waitSeconds) {
  KwString program;
  if (!FindGhostscript(program)) return nullptr;
  const RunSettings s = SettingsFor(dpi, waitSeconds);
  bool utm = KwGetProfileInt(kSection, u"PdfConvUtm", 0) != 0;
  KwString bmp, copy;
  KwMakeTempName(bmp, nullptr, u"vltpdf", u".bmp");
  KwMakeTempName(copy, nullptr, u"vltpdf", u".pdf");
  if (bmp.empty()) return nullptr;
  KwString input = pdfPath;
  const bool copied = !copy.empty() && KwReplaceFileCopy(KwToNativePath(pdfPath), KwToNativePath(copy));
  if (copied) input = copy;
  auto cleanup = [&] {
    KwDeleteFile(bmp, kKwDeleteOutright);
    if (copied) KwDeleteFile(copy, kKwDeleteOutright);
  };
  // One page: the first.
  if (!RunGhostscript(program, {"-dFirstPage=1", "-dLastPage=1"}, OutputName(KwToNativePath(bmp)),
                      KwToNativePath(input), s)) {
    cleanup();
    return nullptr;
  }
  auto image = std::make_unique<VltImage>();
  const bool loaded = image->LoadFile(bmp, nullptr, nullptr);
  KwDeleteFile(bmp, kKwDeleteOutright);
  if (!loaded) {
    cleanup();
    return nullptr;
  }
  image->SetResolution(s.dpi);
  image->SetPathName(u"");
  image->SetSourceFile(u"");

  _FPOINT corners[4];
  int32_t system = 0;
  std::vector<_BPOS> points;
  std::vector<double> params;
  const int32_t result = PdfReadGeoreferenceFileEx(input, corners, system, &points, &params);
  if (system > 100) utm = true;
  // The frame's longitudes and latitudes are on the datum the coordinate system names.
  if (result > 0) image->SetJGD(std::max(0, PdfReadDatumFile(input)));
  const int32_t width = image->GetWidth(), height = image->GetHeight();
  if (result == kPdfGeoLambert) {
    image = RectifyLambert(std::move(image), corners, points, params);
  } else if (result == kPdfGeoTransverse && points.size() >= 4 && !params.empty()) {
    SetTransverseFrame(*image, points, params, system, utm);
  } else if (result == kPdfGeoFound || result == kPdfGeoTransverse) {
    SetDegreeFrame(*image, corners);
    if (system >= 1 && system <= 19) {
      image->ConvertToRect(system);
      image->Data().FreeCorners = 0;
      image->Recalc();
      image->ResetGeoCache();
    }
    ScaleControlPoints(points, width, height);
    if (!points.empty()) image->SetCtrlPoints(points);
  }
  if (copied) KwDeleteFile(copy, kKwDeleteOutright);
  return image;
}

int32_t ImportPdfPages(const KwString& pdfPath, std::vector<KwString>& files, int32_t dpi, int32_t waitSeconds) {
  files.clear();
  KwString program;
  if (!FindGhostscript(program)) return 0;
  const RunSettings s = SettingsFor(dpi, waitSeconds);
  KwString name;
  KwMakeTempName(name, nullptr, u"vltpdf", u".bmp");
  if (name.empty()) return 0;
  KwString drive, folder, title, ext;
  KwSplitPathW(name, &drive, &folder, &title, &ext);
  const std::string pattern = OutputName(KwToNativePath(drive + folder + title + u"_")) + "%03d" + KwToNativePath(ext);
  const KwString listing = drive + folder + title + u"_*" + ext;
  const bool ok = RunGhostscript(program, {}, pattern, KwToNativePath(pdfPath), s);
  KwFindFiles(listing, files, false);
  std::sort(files.begin(), files.end());
  if (!ok) {
    // A stopped or failed run may have left a page half written: none is handed out.
    for (const KwString& f : files) KwDeleteFile(f, kKwDeleteOutright);
    files.clear();
  }
  return int32_t(files.size());
}
