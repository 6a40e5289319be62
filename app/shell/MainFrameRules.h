#pragma once
// The main frame's decisions as plain code, free of window code so they run headless: which
// saved window rectangle is accepted, how dropped files are opened or imported, what an
// update-check result does, the scale presets and coordinate formats behind the status-bar
// commands, the status and tooltip texts of commands, and the proportional resize of the
// split view. The wx frame (CMainFrame) only applies what these answer.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "ui/base/KwWindowPlacement.h"

// ---- placement

// Whether a saved rectangle may be restored on a virtual screen whose right and bottom are
// inclusive: it starts on the screen, keeps 32 pixels clear of the right and bottom edge, and
// reaches at most 32 pixels beyond the screen's width and height.
bool AcceptFramePlacement(const KwWindowPlacement& placement, const RECT& virtualScreen);

// ---- dropped files

struct DropPlan {
  // One file of the document type: handed whole to the unified open/import.
  std::vector<KwString> openOrImport;
  // Otherwise, with an open project: files imported by the document, in drop order.
  std::vector<KwString> imports;
  // And the ".jpg" files, in drop order, imported as GPS-tagged photos at the drop point.
  std::vector<KwString> photos;
};
// `docExtension` with its dot (".trh"); extensions compare without regard to case.
DropPlan PlanDroppedFiles(const std::vector<KwString>& files, KwStringView docExtension, bool hasProject);
// The layer the photos go into.
inline constexpr char16_t kDroppedPhotoLayerTitle[] = u"GPS座標付き画像";
inline constexpr int kDroppedPhotoFlags = 18;

// ---- update-check result (message 0x454)

enum class UpdateCheckAction {
  kNothing,
  kReapplyLocalMode,  // the tile layers take their local folder again, the views redraw
  kPostSilentCheck,   // command 40123 is posted to the frame
  kLocalModePopup,    // the "running in local mode" notice
};
// `quiet` is bit 0 of lParam; `stillLocalMode` whether the system project's tile layer is in
// local mode now.
UpdateCheckAction DecideUpdateCheckResult(int wParam, int64_t lParam, bool stillLocalMode);
inline constexpr char16_t kLocalModeNotice[] = u"ローカルモードで実行中です．．．";
inline constexpr int kLocalModeNoticeSeconds = 4;
inline constexpr int kIdUpdateCheckSilent = 40123;

// ---- scale presets and coordinate formats

inline constexpr int kIdScalePresetFirst = 30001;
inline constexpr int kIdScalePresetLast = 30019;
// The scale denominator at 96 dpi of a preset command, 0 for 30019 and any other id.
int ScalePresetDenominator(int command);
// The scale a preset sets on a screen of `dpi` pixels per inch; nothing for 30019 and ids
// outside the presets.
std::optional<double> ScaleOfPreset(int command, int dpi);

inline constexpr int kIdCoordGeoDecimal = 30100;
inline constexpr int kIdCoordGeoDms = 30101;
inline constexpr int kIdCoordPlane = 30102;
inline constexpr int kIdCoordUtm = 30103;
inline constexpr int kIdCoordUtmPoint = 30104;
inline constexpr int kIdIndicatorFirst = 33301;
inline constexpr int kIdIndicatorLast = 33305;

// What a format command sets; -1 leaves a field as it is.
struct CoordFormatChange {
  int geoFormat = -1;
  int geoDecimals = -1;
  int projFormat = -1;
};
std::optional<CoordFormatChange> CoordFormatOfCommand(int command);

struct CoordMenuItem {
  int command;
  KwString text;
  bool checked;
};
// The popup of a status-pane click: 33301 the geographic formats, 33302 the projected ones;
// empty for the other panes.
std::vector<CoordMenuItem> CoordFormatMenu(int paneCommand, int geoFormat, int projFormat);

// ---- prompts and tooltips

// "\\r" (a backslash and an r) becomes a carriage return.
KwString UnescapeCr(KwStringView text);
// A line feed is inserted after every carriage return.
KwString ExpandLineBreaks(KwStringView text);

// Where GetCommandPrompt finds the entries of the two definition lists: each answers the
// description and title of an id, or false when it has none.
struct CommandPromptLists {
  int vectorTileCount = 0;  // entries of the vector-tile definition list (ids 41111...)
  std::function<bool(uint32_t id, KwString& description, KwString& title)> vectorTile;
  std::function<bool(uint32_t id, KwString& description, KwString& title)> backgroundMap;  // 41241-41249
};
// A command's prompt "status prompt\ntooltip": from the two lists for their ids, else the
// command table; nothing when none is known.
std::optional<KwString> GetCommandPrompt(uint32_t id, const CommandPromptLists& lists);

// The status-line message of a prompt: nothing when tips are off gives empty; the part before
// the first line feed when it differs from the part after it (line breaks expanded); else empty.
KwString CommandStatusMessage(const KwString& prompt, bool showTooltips);
// The tooltip of a prompt (the part after the first line feed, the whole prompt without one).
KwString CommandTooltip(const KwString& prompt, bool expandBreaks);

// ---- split view

// The columns' new widths after a resize from widths w0, w1 (total before T = w0 + w1) to a
// total T': each wi * T' / T, at least 100; nothing when T is not positive.
std::optional<std::pair<int, int>> ProportionalColumns(int w0, int w1, int newTotal);
// Where a new split falls: half the client width less 3 pixels (scaled to the screen).
int SplitPosition(int clientWidth);

// ---- workspace

// The workspace serial a saved workspace must carry; older ones are reset.
inline constexpr int kWorkspaceSerial = 29;
// What the start does with the workspace: 0 load the saved one, 1 reset to the built-in one
// (and the system project), 2 or more reset only the system project and start from an empty
// tree. `resetWks` is MainFrame/ResetWks, `serial` MainFrame/WksSerial.
int DecideWorkspaceReset(int resetWks, int serial, bool shiftAndControlDown);
