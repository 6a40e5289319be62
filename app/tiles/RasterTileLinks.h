#pragma once
// The user's tile-format image sources (records of the web tile layer's link list): the
// fields of the link dialogs and the records built from them, the texts of the list's rows,
// the editing of the working list, and the reading of a KML link file's href.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/tiles/TileCommands.h"
#include "online/tiles/CJKmlLink.h"
#include "platform/KwString.h"

inline constexpr uint32_t kLinkTransparentBit = 0x80000000u;
// The longest decoded href a link is taken from.
inline constexpr size_t kKmlHrefLimit = 4095;

// Transparency steps of the dialogs: 0 none, 1-10 for 10 % to 100 %.
int32_t AlphaFromStep(int32_t step);
int32_t StepFromAlpha(int32_t alpha);
const std::vector<KwString>& TransparencyStepItems();
const std::vector<KwString>& BlendItems();

// The name of a source: the last component of its base URL or folder.
KwString TitleFromUrl(const KwString& url);

// The fields of the link dialogs.
struct RasterLinkFields {
  KwString url;
  int32_t jpeg = 0;  // extension list: 0 PNG, 1 JPG
  int32_t step = 0;
  int32_t blend = 1;
  int32_t zoomMin = 5, zoomMax = 18;
  int32_t limitMin = 5, limitMax = 18;
  int32_t transparent = 0;
  uint32_t colour = 0xFFFFFF;
};
CJKmlLink LinkFromFields(const RasterLinkFields& fields);
// The fields showing a record (an extension other than ".jpg" shows PNG).
void FieldsFromLink(const CJKmlLink& link, RasterLinkFields& fields);
// The settings of the list dialog ("RasterTileUrlDlg") or of the single-source dialog
// ("RasterUrlDlg", which has no blend, limits or transparent colour).
void ReadLinkFieldSettings(const char16_t* section, RasterLinkFields& fields);
void WriteLinkFieldSettings(const char16_t* section, const RasterLinkFields& fields);

// The text of a list row's column (0-7).
KwString LinkColumnText(const CJKmlLink& link, int32_t column);
const std::vector<KwString>& LinkColumnHeaders();
const std::vector<double>& LinkColumnWidths();

// The list dialog's working list and selection.
class RasterLinkList {
 public:
  std::vector<CJKmlLink> links;
  std::vector<bool> selected;

  void Reset(std::vector<CJKmlLink> list);
  void Select(std::vector<int32_t> rows);
  std::vector<int32_t> Selection() const;
  // The single selected row, or nullopt.
  std::optional<int32_t> Single() const;
  bool CanUpdate() const { return Single().has_value(); }
  bool CanDelete() const { return !Selection().empty(); }
  bool CanUp() const;
  bool CanDown() const;
  void Add(const CJKmlLink& link);
  bool Update(const CJKmlLink& link);
  void Delete();
  // Moves the single selected record; false when it cannot move.
  bool Move(int32_t delta);
};

// What a KML link's href gives.
struct KmlLinkParams {
  KwString baseUrl;
  KwString imageType;
  KwString zoomMin;  // empty when the key is missing
  KwString zoomMax;
};
// Percent-decodes an href; nullopt when the result is longer than kKmlHrefLimit. A "%"
// without two characters after it is copied as it stands.
std::optional<KwString> DecodeKmlHref(KwStringView href);
// The value of `key` (case-insensitive, first occurrence) up to the next "&"; empty when
// missing.
KwString KmlHrefValue(const KwString& decoded, KwStringView key);
// The first pair whose href holds "http" and decodes within the limit; false when none.
bool PickKmlLink(const std::vector<KmlLinkPair>& pairs, KmlLinkParams& out);
// The record the KML command appends: defaults, the file's name as its title.
CJKmlLink LinkFromKmlFile(const KwString& path, const KmlLinkParams& params);
// A decimal number as the C library reads it (leading blanks, a sign, digits); 0 for none.
int32_t LeadingInt(const KwString& text);
