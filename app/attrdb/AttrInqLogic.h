#pragma once
// The point inquiry window without a window: the rows of its two-column list (label, value,
// colours, link and cell references), the item report from an attribute table, the two
// position reports, the texts it copies, the marker it leaves as quick shapes, the cell
// commands (alignment, edit, dropped path) and the placement test. The wx window
// (app/attrdb/wx/CAttrInqDlg.h) only shows the rows and forwards the user's commands.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltDb;
class VltMgr;
struct KwAlignMenuItem;
namespace gfx {
class DC;
}
class QShapePat;
class QShapeT;

// One listed cell. The table is held by its registry id and resolved before every use, so a
// list refilled meanwhile or a table deleted meanwhile never leads to a dangling write.
struct CAttrCellRef {
  uint32_t tableId = 0;
  int32_t item = 0;
  int32_t field = -1;
  int32_t row = -1;
  KwString text;  // link rows: the cell's display text
  // The table while it still exists, else null.
  VltDb* Table() const;
};

// Colour classes of the rows; kNone keeps the list's own colours.
enum class AttrRowClass { kNone, kLayerName, kCoordinate, kIcon, kOtherField, kZone, kGrid, kPoint };

struct AttrRowColors {
  COLORREF labelText, labelBack, valueText, valueBack;
};
// The four colours of a class (null for kNone); link rows show their value in blue.
std::optional<AttrRowColors> AttrRowColorsOf(AttrRowClass cls, bool link);

struct AttrRow {
  KwString label, value;
  AttrRowClass cls = AttrRowClass::kNone;
  bool link = false;  // value underlined and blue; a click opens it
};

// What CAttrListCtrl shows: the rows with their per-row colours and fonts, and the cell and
// link maps by row.
struct AttrListData {
  std::vector<AttrRow> rows;
  std::map<int32_t, CAttrCellRef> cells;
  std::map<int32_t, CAttrCellRef> links;
  void Clear() { rows.clear(), cells.clear(), links.clear(); }
  int32_t Add(const KwString& label, const KwString& value, AttrRowClass cls = AttrRowClass::kNone);
  std::optional<AttrRowColors> ColorsOf(int32_t row) const;
};

// A value that a click may hand to the desktop's launcher: a whole http or https address, or
// a local file that exists. Anything else (a text that merely mentions "http") opens nothing.
bool AttrIsLaunchable(const KwString& text);
// The test that turns a field into a link field: "http" anywhere, or ".png", ".jpg" or ".tif"
// (as written) in a text that names an existing file or folder.
bool AttrLooksLikeLink(const KwString& text);

// A published second-order approximation of the magnetic declination over Japan, degrees.
double MagneticDeclinationApprox(double lon, double lat);
// The UTM zones a position report shows: the point's own, then a neighbour within 1/12 degree
// of the edge toward it.
std::vector<int> AttrZonesShown(double lon);
// The elevation row's text for a query result: "*****" for no elevation (0) and for a failed
// request (-1), else "%5.1f m" or "%5.1f m (水平解像度 %s)".
KwString AttrElevationText(intptr_t result, double z, const KwString& source);
// The saved placement fits the virtual screen (inclusive right and bottom).
bool AttrPlacementAcceptable(int x, int y, int w, int h, const RECT& screen);

// The alignment menu of a cell: items dpi x 112 / 96 wide and dpi x 24 / 96 high, each a frame
// two and a half times as wide as high with a dot at the anchor, then the name.
SIZE AttrAlignMenuItemSize(int dpi);
RECT AttrAlignMenuFrame(const RECT& item);
void DrawAttrAlignMenuItem(gfx::DC& dc, const RECT& item, const KwAlignMenuItem& state);

class AttrInqLogic {
 public:
  // The cell menu a right click offers.
  enum class CellMenu { kNone, kAlign, kEdit };
  static constexpr int32_t kElevationMessage = 0x44D;
  static constexpr int32_t kCellMenuMessage = 0x611;
  static constexpr int32_t kAlignFirst = 20000, kEditCommand = 20100, kDropCommand = 20900;
  static constexpr int32_t kCopyAll = 10001, kCopySelected = 10002, kMarker = 10003;

  VltMgr* project = nullptr;
  int32_t mode = 0;
  AttrListData list;
  _ITEMID item{};
  bool wideArea = false;
  CAttrCellRef current;
  _FPOINT inquiryPoint{};
  _FPOINT elevationPoint{};
  int32_t elevationRow = -1;
  bool elevationPending = false;  // a position report waits for its elevation
  std::vector<KwString> dropped;

  // The item of a hit: clearing replaces the list, otherwise it is appended after an empty
  // row. False (list unchanged) when its layer or table cannot be found.
  bool ShowItem(const _ITEMID& ref, bool isWideArea, bool clear);
  void FillItemRows(VltDb& table, int32_t itemId, bool clear);
  // The address report (texts 0..7: whole address, prefecture .. house number) and the
  // position report with UTM zones and grid references.
  void ShowPositionInfo(const std::vector<KwString>& texts, const _FPOINT& lonLat);
  void ShowPositionInfo2(const _FPOINT& lonLat);
  // Writes the elevation answer into the elevation row.
  void OnElevationResult(intptr_t result, double z, const KwString& source);

  // "label TAB value CR LF" of every row; the values of the selected rows, each with CR LF.
  KwString RowsText() const;
  KwString SelectedValuesText(const std::vector<int32_t>& selected) const;
  // The marker at the inquiry point: the pattern with every row as its memo, and the text of
  // the selected values when there are any.
  void MakeMarker(const std::vector<int32_t>& selected, int32_t symbol, COLORREF textColor, QShapePat& pattern,
                  std::optional<QShapeT>& text) const;
  // Adds the marker to the project's quick shapes; false without a project.
  bool ShowMarker(const std::vector<int32_t>& selected, int32_t symbol, COLORREF textColor);

  // The menu for a right-clicked row (the row's cell becomes current unless kNone), and the
  // list index checked in the alignment menu.
  CellMenu OnCellMenu(int32_t row, int32_t& checkedIndex);
  // Cell commands on the current cell; false when there is none or its table is gone.
  bool ApplyAlignment(int32_t index);
  bool CurrentText(KwString& out, bool& browse) const;
  bool ApplyEditedText(const KwString& oldText, const KwString& newText);
  bool ApplyDropped();

 private:
  void StartElevation(const _FPOINT& lonLat);
  void AddCoordinateRows(const _FPOINT& lonLat);
  void SetCurrentValue(const KwString& text);
};
