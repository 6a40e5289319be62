#include "app/shell/MainFrameRules.h"

#include <algorithm>
#include <iterator>

#include "foundation/KwWinApi.h"
#include "resources/ribbon/TrhCommands.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualNoCase(KwStringView a, KwStringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

KwStringView ExtensionOf(KwStringView path) {
  const size_t slash = path.find_last_of(u"/\\");
  const size_t dot = path.rfind(u'.');
  if (dot == KwStringView::npos || (slash != KwStringView::npos && dot < slash)) return {};
  return path.substr(dot);
}

}  // namespace

bool AcceptFramePlacement(const KwWindowPlacement& p, const RECT& screen) {
  const int width = screen.right - screen.left + 1;
  const int height = screen.bottom - screen.top + 1;
  return p.x >= screen.left && p.y >= screen.top && p.width > 0 && p.height > 0 && p.x < screen.right - 32 &&
         p.y < screen.bottom - 32 && p.x + p.width <= width + 32 && p.y + p.height <= height + 32;
}

DropPlan PlanDroppedFiles(const std::vector<KwString>& files, KwStringView docExtension, bool hasProject) {
  DropPlan plan;
  if (files.size() == 1 && EqualNoCase(ExtensionOf(files[0]), docExtension)) {
    plan.openOrImport = files;
    return plan;
  }
  if (!hasProject) return plan;
  for (const KwString& file : files) (EqualNoCase(ExtensionOf(file), u".jpg") ? plan.photos : plan.imports).push_back(file);
  return plan;
}

UpdateCheckAction DecideUpdateCheckResult(int wParam, int64_t lParam, bool stillLocalMode) {
  const bool quiet = (lParam & 1) != 0;
  switch (wParam) {
    case 0: return UpdateCheckAction::kReapplyLocalMode;
    case 2: return quiet ? UpdateCheckAction::kNothing : UpdateCheckAction::kPostSilentCheck;
    case 3: return !quiet && stillLocalMode ? UpdateCheckAction::kLocalModePopup : UpdateCheckAction::kNothing;
    default: return UpdateCheckAction::kNothing;
  }
}

int ScalePresetDenominator(int command) {
  static constexpr int kDenominators[] = {1800,    3600,    7300,     14000,    29000,    58000,
                                          110000,  230000,  460000,   930000,   1800000,  3700000,
                                          7400000, 14000000, 28000000, 56000000, 110000000, 240000000};
  const int index = command - kIdScalePresetFirst;
  if (index < 0 || index >= static_cast<int>(std::size(kDenominators))) return 0;
  return kDenominators[index];
}

std::optional<double> ScaleOfPreset(int command, int dpi) {
  const int d = ScalePresetDenominator(command);
  if (d <= 0) return std::nullopt;
  return static_cast<double>(d) * dpi / 96.0;
}

std::optional<CoordFormatChange> CoordFormatOfCommand(int command) {
  switch (command) {
    case kIdCoordGeoDecimal: return CoordFormatChange{23, 7, -1};
    case kIdCoordGeoDms: return CoordFormatChange{0, 1, -1};
    case kIdCoordPlane: return CoordFormatChange{-1, -1, 2};
    case kIdCoordUtm: return CoordFormatChange{-1, -1, 3};
    case kIdCoordUtmPoint: return CoordFormatChange{-1, -1, 24};
    default: return std::nullopt;
  }
}

std::vector<CoordMenuItem> CoordFormatMenu(int paneCommand, int geoFormat, int projFormat) {
  if (paneCommand == kIdIndicatorFirst)
    return {{kIdCoordGeoDecimal, u"緯度経度 10進数表記", geoFormat == 23}, {kIdCoordGeoDms, u"緯度経度 60進数表記", geoFormat != 23}};
  if (paneCommand == kIdIndicatorFirst + 1)
    return {{kIdCoordPlane, u"直角座標", projFormat == 2},
            {kIdCoordUtm, u"UTM座標", projFormat == 3},
            {kIdCoordUtmPoint, u"UTMポイント", projFormat == 24}};
  return {};
}

KwString UnescapeCr(KwStringView text) {
  KwString out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'r') {
      out += u'\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

KwString ExpandLineBreaks(KwStringView text) {
  KwString out;
  for (char16_t c : text) {
    out += c;
    if (c == u'\r') out += u'\n';
  }
  return out;
}

std::optional<KwString> GetCommandPrompt(uint32_t id, const CommandPromptLists& lists) {
  KwString description, title;
  if (id > 41110 && id <= 41110u + static_cast<uint32_t>(std::max(lists.vectorTileCount, 0))) {
    if (lists.vectorTile && lists.vectorTile(id, description, title)) return UnescapeCr(description + u'\n' + title);
  } else if (id >= 41241 && id <= 41249) {
    if (lists.backgroundMap && lists.backgroundMap(id, description, title))
      return UnescapeCr(description + u'\n' + title);
  }
  const TrhCommandRow* row = TrhFindCommand(id);
  if (!row) return std::nullopt;
  KwString prompt = KwUtf8ToUtf16(row->tip) + u'\n' + KwUtf8ToUtf16(row->label);
  // The same limit as a string-table entry.
  if (prompt.size() > 256) prompt.resize(256);
  return prompt;
}

KwString CommandStatusMessage(const KwString& prompt, bool showTooltips) {
  if (!showTooltips) return {};
  const size_t lf = prompt.find(u'\n');
  const KwString a = prompt.substr(0, lf);
  const KwString b = lf == KwString::npos ? prompt : prompt.substr(lf + 1);
  return a != b ? ExpandLineBreaks(a) : KwString();
}

KwString CommandTooltip(const KwString& prompt, bool expandBreaks) {
  const size_t lf = prompt.find(u'\n');
  const KwString b = lf == KwString::npos ? prompt : prompt.substr(lf + 1);
  return expandBreaks ? ExpandLineBreaks(b) : b;
}

std::optional<std::pair<int, int>> ProportionalColumns(int w0, int w1, int newTotal) {
  const int64_t total = static_cast<int64_t>(w0) + w1;
  if (total <= 0) return std::nullopt;
  const auto scale = [&](int w) { return static_cast<int>(std::max<int64_t>(100, w * static_cast<int64_t>(newTotal) / total)); };
  return std::make_pair(scale(w0), scale(w1));
}

int SplitPosition(int clientWidth) { return clientWidth / 2 - KwScaleByDpi(3); }

int DecideWorkspaceReset(int resetWks, int serial, bool shiftAndControlDown) {
  int r = resetWks;
  if (r == 0 && shiftAndControlDown) r = 1;
  if (serial < kWorkspaceSerial) r = std::max(r, 1);
  return r;
}
