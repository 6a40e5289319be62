#pragma once
// The document's commands for drawing data as a whole: importing drawing files (GeoJSON,
// TopoJSON, KML, KMZ) and map-sheet Excel files into drawing shapes, exporting them as
// KML, KMZ or GeoJSON, saving them in any of these forms, the icon-label and attribute
// pop-up switches, clearing every drawing shape and starting the first drawing tool. The
// document's dispatcher reaches them through the entries "OnDrawingData" (with a type) and
// "OnImportDrawingData"; the layers panel calls the first with a shape index or "all".
//
// Results: 1 done, 9 cancelled by the user, -3 failed or nothing to do, 0 for a type the
// command does not know.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class CTrHoundDoc;
class Runtime;
class TRShape;
class VltMgr;

// The two switches of the drawing-option byte of a display mode.
inline constexpr uint8_t kDrawingOptionLabels = 0x02;
inline constexpr uint8_t kDrawingOptionPopup = 0x04;

// The map-sheet Excel reader, installed by the interchange import when the program has one:
// a new shape read from the file, or null with a message; `cancelled` when the user stopped
// it through the progress display.
struct MapSheetImportResult {
  std::unique_ptr<TRShape> shape;
  KwString message;
  bool cancelled = false;
};
using MapSheetReader = std::function<MapSheetImportResult(const KwString& path)>;
void SetMapSheetReader(Runtime& runtime, MapSheetReader reader);

// The drawing shape whose index is argument 0 read as an integer ("all" reads as 0), or
// null when the list is empty or the project has no shape there. Argument 0 is removed.
TRShape* GetDrawingShapeFromArgs(std::vector<KwString>& args, VltMgr* project);
// A visible marker circle among the shape's elements.
bool HasCircleMarker(const TRShape& shape);
// A visible point without an icon whose HTML text is not empty.
bool HasText(const TRShape& shape);

int32_t OnDrawingData(CTrHoundDoc& doc, int32_t type, std::vector<KwString> args);
int32_t OnDrawingDialog(CTrHoundDoc& doc);
int32_t OnImportDrawingData(CTrHoundDoc& doc, std::vector<KwString> args);
int32_t ExportDrawingKml(CTrHoundDoc& doc, std::vector<KwString> args);
int32_t ExportDrawingGeoJson(CTrHoundDoc& doc, std::vector<KwString> args);
int32_t SaveDrawingData(CTrHoundDoc& doc, std::vector<KwString> args);
int32_t ConfirmClearDrawings(CTrHoundDoc& doc);
// Flips one switch and writes the byte into the current display mode of the document's
// project and of the system project; the new byte.
uint8_t ToggleDrawingOption(CTrHoundDoc& doc, uint8_t value);

// Writes the shape as KML at `path`, packed into a KMZ archive when the path ends in
// ".kmz" (the KML is written in the private temporary folder first, so that nothing beside
// the archive is touched); false after a failed write, which leaves an existing file as it was.
bool WriteDrawingKml(TRShape& shape, const KwString& path);

// Registers the two document entries.
void DrawingDataCommandsStartup(Runtime& runtime);
