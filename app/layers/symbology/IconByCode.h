#pragma once
// Giving the points of a layer icons by the values of one attribute field. In code mode the
// key field already holds icon codes (one row per code); in class mode each distinct value
// is a row proposing the rules' icons in turn. Saving writes every record's icon id into
// "@Render@"; the command then moves the ids into the layer's icon field. The dialog
// (wx/CMakeSymbolCDDlg.h) binds controls to IconByCodeLogic.
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class KwProgress;
class RenderParams;
class VltDb;
class VltLayer;
class VltMgr;

inline constexpr char16_t kIconByCodeSection[] = u"MakeSymbolCDDlg";
inline constexpr char16_t kIconFieldName[] = u"@アイコン";
inline constexpr char16_t kIconFactorFieldName[] = u"@アイコンファクター";
inline constexpr int kMaxStoredIcons = 4096;

class IconByCodeLogic {
 public:
  KwString targetField = u"@Render@";
  KwString caption;
  VltDb* table = nullptr;
  int32_t keyField = 0;  // "Cur"
  int factorIndex = 1;   // 0.5, 1.0, 1.5, 2.0
  int sizeCheck = 0;     // "FSS"
  double iconSize = 3.0; // "FS"
  RenderParams* rules = nullptr;
  int codeMode = 0;
  std::vector<int32_t> rowCodes;
  std::vector<KwString> rowTexts;
  std::vector<int32_t> rowIcons;     // the rows' icon ids (-1 none)
  std::vector<int32_t> storedIcons;  // by row position

  // Reads "Cur", "FS", "FSS" and the SYMLIST list from the program settings.
  IconByCodeLogic();
  static double FactorOf(int index) { return 0.5 * (index + 1); }

  // The key field: the last field carrying RenderMainKey, when any.
  void TakeRenderMainKey();
  void ReadSymbolBlob();
  void WriteSymbolBlob() const;
  bool IsCodeField(int32_t field) const;
  // The rows of the key field; 0 when there are none (the list is then disabled).
  int BuildRows(KwProgress* progress);
  // The data exchange's save: settings, blob, then the icon id of every record.
  void SaveData();
  // Icon set files.
  void LoadSettings(const KwString& path);
  void SaveSettings(const KwString& path) const;
};

// What the icons-by-code command works with, from the layer and the system project.
struct IconByCodeRun {
  VltLayer* layer = nullptr;
  int32_t kind = 4;
  VltDb* table = nullptr;
  RenderParams* own = nullptr;       // the layer's own rules (a project's), or null
  RenderParams* standard = nullptr;  // "TrHound2" of the system project
  RenderParams* rules = nullptr;     // what the dialog offers
  int32_t iconField = -1;
  bool merged = false;
  int factorIndex = 1;
};

// Steps before the dialog: the rules (the standard icons merged once into the layer's own,
// whose codes move up by 10000, records too), the icon field and the factor index. False
// when there are no rules or no table.
bool PrepareIconByCode(IconByCodeRun& run);
// Steps after OK: the ids moved from the target field into the icon field, the URL base,
// the render name, the factor field and the icon URLs.
void FinishIconByCode(IconByCodeRun& run, const IconByCodeLogic& dialog);
// An icon URL in the scheme of the URL base: "http" -> "https" for a secure base, "https" ->
// "http" for a plain one; anything else unchanged.
KwString MatchUrlScheme(KwStringView base, KwStringView url);
