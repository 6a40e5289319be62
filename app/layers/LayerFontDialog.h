#pragma once
// Which attribute fields of a layer's points, lines and polygons are written on the map, in
// which font and colour, and whether the text follows the display scale: the data of the
// label font dialog, how it is prepared from a layer and applied back, apart from the
// window (wx/CLayerFontDlg.h), which RunLayerFontDialog is handed as a function.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltDb;
class VltDbField;
class VltLayer;

// One section of the dialog: the points (kind 4), lines (1) or polygons (3).
struct LayerFontSection {
  int32_t kind = 0;
  VltDb* table = nullptr;  // null: the section is not offered
  int32_t dynamicSize = 0;
  LOGFONTW font{};
  COLORREF color = 0;
};

// One entry of a section's field list.
struct LayerFontListEntry {
  KwString name;
  bool ticked = false;
  int32_t field = -1;
};

struct LayerFontData {
  std::array<LayerFontSection, 3> sections{};  // points, lines, polygons
};

// A field the lists offer: not hidden from windows, its name not beginning with "@".
bool LayerFontOffersField(const VltDbField& field);
// Whether the layer has a live item kind whose table offers a field.
bool LayerHasLabelFields(VltLayer* layer);
// The offered fields of a section in field order, ticked when their label flag is set.
std::vector<LayerFontListEntry> LayerFontList(const LayerFontSection& section);
// A section can be used when its list has entries and its table's view has a row.
bool LayerFontSectionUsable(const LayerFontSection& section);
// Sets the label flag of the section's offered fields to the list's ticks.
void LayerFontStoreTicks(const LayerFontSection& section, const std::vector<LayerFontListEntry>& list);
// " <face> <points> Point" of a font at `dpi` pixels per inch; empty without a table.
KwString LayerFontLabel(const LayerFontSection& section, int32_t dpi);

// Prepares the sections from the layer, runs `show` (true on OK) and stores the changed fonts,
// colours and size modes: 1 when something changed, else 0 (no field to offer, cancelled or
// unchanged).
int32_t RunLayerFontDialog(VltLayer* layer, const std::function<bool(LayerFontData&)>& show);
