#include "app/view/PrintQuickLogic.h"

#include <algorithm>
#include <cmath>

#include "app/shell/PrinterHandles.h"
#include "foundation/KwDecimalRound.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "model/base/CoordInfo.h"
#include "online/tiles/CJTileMath.h"
#include "platform/KwFormat.h"
#include "ui/dialogs/KwPrintDialog.h"

namespace {
const char16_t kSection[] = u"PrintQuickDlg";

struct Paper {
  const char16_t* name;
  int32_t shortSide, longSide;
};
constexpr Paper kPapers[] = {{u"A3", 297, 420}, {u"A2", 420, 594}, {u"A1", 594, 841},  {u"A0", 841, 1189},
                             {u"B4", 250, 353}, {u"B3", 353, 500}, {u"B2", 500, 707}, {u"B1", 707, 1000},
                             {u"B0", 1000, 1414}};
}  // namespace

double PrintDialogScaleFor(double s) {
  KwString text;
  if (s >= 99.5) {
    KwFormatDouble(text, s, 0);
    for (size_t i = 2; i < text.size(); ++i)
      if (text[i] >= u'0' && text[i] <= u'9') text[i] = u'0';
  } else if (s >= 10) {
    KwFormatDouble(text, s, 1);
  } else if (s >= 1) {
    text = KwFormat(u"%.2f", s);
  } else {
    return 0;
  }
  return KwWtof(text);
}

double RoundPreviewScale(double q) {
  if (q >= 100) return RoundDecimal(q, 0);
  if (q >= 10) return RoundDecimal(q, 2);
  return RoundDecimal(q, 3);
}

void UpdateScaleHistory(std::vector<int32_t>& history, double scale) {
  auto near = std::find_if(history.begin(), history.end(), [&](int32_t h) { return std::fabs(h - scale) < 2; });
  if (near != history.end()) history.erase(near);
  if (scale >= 1) history.insert(history.begin(), int32_t(RoundDecimal(scale, 0)));
}

std::vector<PaperMenuEntry> PaperMenuEntries() {
  std::vector<PaperMenuEntry> out;
  for (size_t i = 0; i < std::size(kPapers); ++i) {
    const Paper& p = kPapers[i];
    const int32_t s = int32_t(RoundDecimal(p.shortSide * 0.97, 0)), l = int32_t(RoundDecimal(p.longSide * 0.97, 0));
    const bool sep = KwStringView(p.name) == u"B4";
    out.push_back({uint32_t(31000 + 2 * i), KwFormat(u"%s縦（少し小さめ）%4d X %4d mm", p.name, s, l), s, l, sep});
    out.push_back({uint32_t(31001 + 2 * i), KwFormat(u"%s横（少し小さめ）%4d X %4d mm", p.name, l, s), l, s, false});
  }
  return out;
}

void ApplyOutputClick(PrintOutputControls& c, int32_t id) {
  auto imageRules = [&] {
    c.imageEnabled = !c.clipboard && !c.file;
    c.resoEnabled = c.clipboard || c.file;
  };
  auto fileClicked = [&] {
    imageRules();
    if (c.file) c.clipboard = c.poster = false;
    c.fileEnabled = c.file;
  };
  auto posterClicked = [&] {
    if (c.poster) {
      c.clipboard = c.file = false;
      c.resoEnabled = c.fileEnabled = false;
      c.imageEnabled = true;
    }
    c.posterSizeEnabled = c.poster;
  };
  if (id == 2602) {
    imageRules();
    if (c.clipboard) {
      c.file = c.poster = false;
      fileClicked();
    }
    posterClicked();
  } else if (id == 2603) {
    fileClicked();
    posterClicked();
  } else if (id == 2606) {
    posterClicked();
  }
}

PrintLayoutResult ComputePrintLayout(CoordInfo& d, const PrintLayoutInput& in) {
  PrintLayoutResult r;
  const double k0 = d.GetScaleDenominator();
  const double s = in.scale;
  r.ex = in.area.width;
  r.ey = in.area.height;
  _FPOINT c{in.area.cx, in.area.cy, 0};
  if (in.reference.x > 0 && in.reference.y > 0) c = in.reference;
  double gx = 0, gy = 0, dummy = 0;
  d.NativeLengthToPaper(r.ex, &gx, &dummy, &c);
  d.NativeLengthToPaper(r.ey, &dummy, &gy, &c);
  double W = in.pW, H = in.pH;
  if (in.mode == 0) {
    W = gx * k0 / s;
    H = gy * k0 / s;
  } else if (in.mode == 1) {
    const double e = (in.pW / gx) / (in.pH / gy);
    if (e >= 1)
      W = in.pW / e;
    else
      H = in.pH * e;
  } else {
    double px = 0, py = 0;
    d.PaperLengthToNativeXY(in.pW, &px, &dummy, &c);
    d.PaperLengthToNativeXY(in.pH, &dummy, &py, &c);
    r.ex = px / k0 * s;
    r.ey = py / k0 * s;
    for (int i = 0; i < 10; ++i) {
      double m = 0;
      d.NativeLengthToMetres(r.ex, &m, &dummy, &c);
      const double a = m / (in.pW / 1000);
      const double f = a > 0 ? s / a : 1;
      const double k = f > 1 ? (f - 1) * 0.85 : -(1 - f) * 0.85;
      r.ex += r.ex * k;
      r.ey += r.ey * k;
    }
  }
  if (!(in.pageW >= W && in.pageH >= H)) {
    r.fits = false;
    if (in.mode == 0) {
      W = in.pageW;
      H = in.pageH;
      double px = 0, py = 0;
      d.PaperLengthToNativeXY(W * s / k0, &px, &dummy, &c);
      d.PaperLengthToNativeXY(H * s / k0, &dummy, &py, &c);
      r.ex = px;
      r.ey = py;
    }
  }
  r.tooLarge = W > 10 * in.pageW || H > 10 * in.pageH;
  r.sizeX = W;
  r.sizeY = H;
  double paper = 0;
  d.NativeLengthToPaperAxis(r.ex, &paper, true);
  const double q = W > 0 ? paper * k0 / W : 0;
  r.scale = in.mode == 1 ? RoundPreviewScale(q) : s;
  return r;
}

int64_t PrintTileCount(const _FRECT& ll, int32_t z) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  LonLatToTile(ll.minx, ll.miny, z, &x0, &y0);
  LonLatToTile(ll.maxx, ll.maxy, z, &x1, &y1);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  return (int64_t(std::floor(x1)) + 1 - int64_t(std::floor(x0))) * (int64_t(std::floor(y1)) + 1 - int64_t(std::floor(y0)));
}

int32_t PrintResolution(int32_t index) {
  static constexpr int32_t kReso[] = {100, 200, 300, 400, 600, 1000};
  return index >= 0 && index < 6 ? kReso[index] : 100;
}

void PrintQuickState::Load() {
  maxTiles = KwGetProfileInt64(u"AppEnv", u"MaxTileNum", 10000);
  warnTiles = KwGetProfileInt64(u"AppEnv", u"WarnTileNum", 1000);
  scale = std::max(KwGetProfileDouble(kSection, u"Scale", 25000), 0.01);
  mode = KwGetProfileInt(kSection, u"Mode", 0);
  image = KwGetProfileInt(kSection, u"Image", 1);
  fileOut = KwGetProfileInt(kSection, u"sFileSave", 0);
  clipboard = KwGetProfileInt(kSection, u"Clipboard", 0);
  resoIndex = KwGetProfileInt(kSection, u"ResoIndex", 0);
  KwGetProfileString(imageFile, kSection, u"ImageFile", u"");
  imageFrame = KwGetProfileInt(kSection, u"ImageFrame", 0);
  compass = KwGetProfileInt(kSection, u"Compass", 1);
  scaleBar = KwGetProfileInt(kSection, u"ScaleBar", 1);
  ftTitle = KwGetProfileInt(kSection, u"FtTitle", 1);
  ftDate = KwGetProfileInt(kSection, u"FttDate", 1);
  ftTime = KwGetProfileInt(kSection, u"FtTime", 1);
  ftScale = KwGetProfileInt(kSection, u"FtScale", 1);
  qrCode = KwGetProfileInt(kSection, u"QRCode", 0);
  qrMap = KwGetProfileInt(kSection, u"QRMap", 1);
  zoomChoice = 0;
  poster = KwGetProfileInt(kSection, u"Poster", 0);
  posterX = KwGetProfileDouble(kSection, u"PosterX", 800);
  posterY = KwGetProfileDouble(kSection, u"PosterY", 600);
  history.clear();
  for (int i = 1; i <= 10; ++i) {
    const int32_t h = KwGetProfileInt(kSection, KwFormat(u"ScaleHist%d", i).c_str(), 0);
    if (h > 0) history.push_back(h);
  }
}

void PrintQuickState::Save() const {
  KwWriteProfileInt(kSection, u"Mode", mode);
  KwWriteProfileInt(kSection, u"Image", image);
  KwWriteProfileInt(kSection, u"sFileSave", fileOut);
  KwWriteProfileInt(kSection, u"Clipboard", clipboard);
  KwWriteProfileInt(kSection, u"ResoIndex", resoIndex);
  KwWriteProfileString(kSection, u"ImageFile", imageFile.c_str());
  KwWriteProfileInt(kSection, u"FttDate", ftDate);
  KwWriteProfileInt(kSection, u"FtTime", ftTime);
  KwWriteProfileInt(kSection, u"FtScale", ftScale);
  KwWriteProfileInt(kSection, u"QRCode", qrCode);
  KwWriteProfileInt(kSection, u"Compass", compass);
  KwWriteProfileInt(kSection, u"ScaleBar", scaleBar);
  KwWriteProfileInt(kSection, u"ZoomLevel", zoomChoice);
  KwWriteProfileDouble(kSection, u"Scale", scale);
  KwWriteProfileInt(kSection, u"Poster", poster);
  KwWriteProfileDouble(kSection, u"PosterX", posterX);
  KwWriteProfileDouble(kSection, u"PosterY", posterY);
}

void PrintQuickState::SetupPrintInfo(WinPrintInfo& t, bool final) {
  t = working;
  t.ImageOut = image;
  t.ImageMode = 0;
  const int32_t r = PrintResolution(resoIndex);
  if (fileOut || clipboard) {
    t.FileOut = 1;
    t.BitmapPrinter = 1;
    t.PathName = fileOut ? imageFile : KwString(u"@Clipboard@");
    t.PrinterSizeX = int32_t(t.SizeX / 25.4 * r);
    t.PrinterSizeY = int32_t(t.SizeY / 25.4 * r);
    t.PrinterReso = r;
    if (final && imageFrame)
      if (auto dc = GetAppPrinters().CreatePrinterDC()) {
        const SIZE page = dc->PageSize();
        t.PrinterSizeX = int32_t(page.cx * 25.4 / dc->Dpi() / 25.4 * r);
        t.PrinterSizeY = int32_t(page.cy * 25.4 / dc->Dpi() / 25.4 * r);
      }
  } else {
    t.BitmapPrinter = 0;
    t.PathName.clear();
  }
  if (mode == 0 || mode == 2) {
    scale = std::max(scale, 0.01);
    KwWriteProfileDouble(kSection, u"Scale", scale);
    UpdateScaleHistory(history, scale);
    for (int i = 0; i < 10; ++i)
      KwWriteProfileInt(kSection, KwFormat(u"ScaleHist%d", i + 1).c_str(), i < int(history.size()) ? history[size_t(i)] : 0);
  }
  t.ScaleDenomi = scale;
  t.Title = ftTitle;
  t.Date = ftDate;
  t.Time = ftTime;
  t.Scale = ftScale;
  t.Comment = 0;
  t.sz.clear();
  t.QRCode = qrCode ? qrMap : 0;
}

PrintJobOptions PrintQuickState::JobOptions() const {
  PrintJobOptions o;
  o.scaleBar = scaleBar;
  o.zoomChoice = zoomChoice;
  o.poster = posterState > 0 ? 1 : 0;
  o.posterX = posterX;
  o.posterY = posterY;
  return o;
}
