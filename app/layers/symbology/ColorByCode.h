#pragma once
// Colouring the lines or polygons of a layer by the values of one attribute field: each
// distinct value is a class with a colour and a hidden flag; applying writes the class
// numbers into the hidden field "@Render@" and installs one line or fill style per class
// under the layer's render name. The dialog (wx/CMakeColorCDDlg.h) binds controls to this.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class KwProgress;
class RenderParams;
class VltDb;
class VltLayer;
class VltMgr;

inline constexpr char16_t kColorByCodeSection[] = u"MakeColorCDDlg";
inline constexpr char16_t kRenderFieldName[] = u"@Render@";
inline constexpr uint32_t kHiddenColorBit = 0x80000000u;

class ColorByCodeLogic {
 public:
  KwString caption;
  VltDb* table = nullptr;
  int32_t keyField = 0;           // "Cur"
  int32_t transparencyIndex = 0;  // "TpMode", 0-10
  int32_t lineWidthIndex = 0;     // "WMode", 0-10
  std::vector<KwString> classTexts;
  std::vector<int32_t> classColors;
  std::vector<int32_t> storedColors;  // by position: COLORREF, bit 31 hidden
  std::vector<int32_t> classHidden;

  // Reads "Cur", "TpMode" and "WMode" from the program settings.
  ColorByCodeLogic();

  // Alpha of a transparency index: 255 for 0, else (10 - t) * 255 / 10.
  static int Alpha(int transparencyIndex);
  static double LineWidthMm(int lineWidthIndex) { return lineWidthIndex / 5.0; }
  bool IsArcs() const;

  // The table's "COLORCD" blob, when whole and consistent, sets the key field, both indices
  // and the stored colours.
  void ReadColorBlob();
  void WriteColorBlob() const;
  // "Cur", "TpMode" and, for arcs, "WMode" to the program settings (or to `path`).
  void WriteSettings(const char16_t* path = nullptr) const;
  // A colour set file: the keys above and "COLLIST%d".
  void LoadSettings(const KwString& path);
  void SaveSettings(const KwString& path) const;
  // The data exchange's save: settings, then the blob.
  void SaveData() const;

  // The key field given by a field's RenderMainKey flag, when any.
  void TakeRenderMainKey();
  // Reads current rules back: stored colours, line width and transparency from the styles
  // of the classes' codes.
  void ReadBackRules(RenderParams& rules, int32_t kind);
  // The classes of the key field with their colours; the number of classes (0: none or
  // too many).
  int CollectClasses(KwProgress* progress);
  // Class colours and hidden flags from the stored colours, then named colours.
  void RebuildColors();

  // Builds and installs the rules, writes the class numbers; 0 when there are no classes or
  // the table is of another item kind.
  int ApplyToLayer(VltMgr* project, VltLayer* layer, KwProgress* progress);

 private:
  int Apply(VltMgr* project, VltLayer* layer, int32_t kind);
};

// The command's steps around the dialog: the layer's table of the item kind, the key field
// from RenderMainKey and the current rules read back (false without a table); after OK the
// rules applied and the project's display mode marked as changed (1 when applied).
bool PrepareColorByCode(ColorByCodeLogic& dialog, VltLayer& layer, int32_t kind);
int FinishColorByCode(ColorByCodeLogic& dialog, VltLayer& layer);

// The render field of a table: found by name or appended as a hidden integer field; null
// when it cannot be added. RenderMainKey moves to it.
int32_t EnsureRenderField(VltDb& table, bool hide);
// Installs `rules` (owned) as the layer's set for the item kind under `name`: a set of the
// same name is replaced in the folder of the current set when that stands in a folder, else
// at the project's top; the layer's render name then names it.
void InstallLayerRules(VltMgr& project, VltLayer& layer, int32_t kind, RenderParams* rules, const KwString& name);
