#include "app/tools/drawing/DrawingDataCommands.h"

#include <algorithm>

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/DocCommands.h"
#include "app/doc/DocSmallCommands.h"
#include "app/shell/AppMessages.h"
#include "app/tools/KwTrack.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwJson.h"
#include "foundation/KwPath.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUnzip.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "model/shapes/TRShape.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40;
constexpr int32_t kDone = 1, kCancelled = 9, kFailed = -3;

struct MapSheetReaderHolder {
  MapSheetReader reader;
};

bool IsAll(const std::vector<KwString>& args) { return !args.empty() && KwAsciiLower(args[0]) == u"all"; }

// The lower-case extension with its dot ("" without one).
KwString ExtensionOf(const KwString& path) {
  KwString extension;
  KwSplitPathW(path, nullptr, nullptr, nullptr, &extension);
  return KwAsciiLower(extension);
}
KwString StemOf(const KwString& path) {
  KwString name;
  KwSplitPathW(path, nullptr, nullptr, &name, nullptr);
  return name;
}

int32_t ShapeCount(VltMgr& project) {
  int32_t count = 0;
  while (project.FindShape(count, true)) ++count;
  return count;
}

void RefreshPanel(CTrHoundDoc& doc) {
  if (CTrHoundDocFrame* frame = doc.GetFrame()) frame->RebuildLayerTree();
}

// A shape of every visible element of every shown drawing shape, each taken through a
// duplicate of its shape as the stored form keeps it.
std::unique_ptr<TRShape> CollectShown(VltMgr& project) {
  auto all = std::make_unique<TRShape>();
  for (int32_t i = 0; VltBase* base = project.FindShape(i, true); ++i) {
    auto* shape = dynamic_cast<TRShape*>(base);
    if (!shape || shape->GetStatus() == 0) continue;
    std::unique_ptr<TRShape> copy = shape->Dup();
    all->AppendShape(copy ? *copy : *shape);
  }
  return all;
}

// Reads one drawing file into a new shape; null (reported) when it yields nothing visible.
std::unique_ptr<TRShape> ReadDrawingFile(const KwString& path) {
  KwString source = path;
  const KwString ext = ExtensionOf(path);
  // Extracted entries live in the private temporary folder until the archive object goes.
  KwUnzip archive;
  if (ext == u".kmz") {
    std::vector<KwString> names;
    if (archive.Open(path) > 0) archive.GetEntryNames(names);
    source.clear();
    for (const KwString& name : names) {
      KwString extracted;
      if (archive.ExtractEntryToTemp(name, extracted) && ExtensionOf(extracted) == u".kml") source = extracted;
    }
  }
  auto shape = std::make_unique<TRShape>();
  int32_t error = 0;
  bool read = false;
  if (ext == u".json" || ext == u".geojson" || ext == u".topojson") read = shape->LoadFile(path, &error, nullptr);
  else read = !source.empty() && shape->ImportKml(source) != 0;
  _FRECT bounds;
  if (!read || shape->GetVisibleBounds(bounds) == 0) {
    ReportLoadError(path, error);
    return nullptr;
  }
  return shape;
}

// The path the KML of a KMZ archive is written to: a free name in the private temporary
// folder, so that no file or folder beside the archive is overwritten or removed.
KwString TemporaryKmlPath() {
  KwString name;
  KwMakeTempName(name, nullptr, u"kmz", u".kml");
  return name;
}

// The notice about what KML cannot hold.
KwString KmlNotice(bool markers, bool texts) {
  if (markers && texts) return u"\r\n 「マーカー(円)」「テキスト」で作図した内容はKML/KMZ形式では保存できません。";
  if (markers) return u"\r\n 「マーカー(円)」で作図した内容はKML/KMZ形式では保存できません。";
  if (texts) return u"\r\n 「テキスト」で作図した内容はKML/KMZ形式では保存できません。";
  return u"";
}

// Writes the shape (or, with "all", the shown ones) as GeoJSON; -3 after a reported failure.
int32_t SaveGeoJson(VltMgr& project, TRShape& shape, bool all, const KwString& path) {
  std::unique_ptr<TRShape> collected;
  TRShape* target = &shape;
  if (all && ShapeCount(project) != 1) {
    collected = CollectShown(project);
    target = collected.get();
  }
  int32_t error = 0;
  if (!target->SaveFile(path, &error, nullptr)) {
    ReportSaveError(path, error);
    return kFailed;
  }
  return kDone;
}

// Writes the KML or KMZ; the set written is left in `written` for the notice.
int32_t SaveKml(VltMgr& project, TRShape& shape, bool all, bool allowDirectSingle, const KwString& path,
                bool& markers, bool& texts) {
  std::unique_ptr<TRShape> collected;
  TRShape* target = &shape;
  if (all && !(allowDirectSingle && ShapeCount(project) == 1)) {
    collected = CollectShown(project);
    target = collected.get();
  }
  if (!WriteDrawingKml(*target, path)) {
    ReportSaveError(path, 0);
    return kFailed;
  }
  markers = HasCircleMarker(*target);
  texts = HasText(*target);
  return kDone;
}

}  // namespace

void SetMapSheetReader(Runtime& runtime, MapSheetReader reader) {
  runtime.Get<MapSheetReaderHolder>().reader = std::move(reader);
}

TRShape* GetDrawingShapeFromArgs(std::vector<KwString>& args, VltMgr* project) {
  if (args.empty()) return nullptr;
  int32_t index = 0;
  if (!IsAll(args)) index = KwLeadingInt(args[0]);
  args.erase(args.begin());
  return project ? dynamic_cast<TRShape*>(project->FindShape(index, true)) : nullptr;
}

bool HasCircleMarker(const TRShape& shape) {
  for (int32_t i = 1; i <= shape.GetElementCount(); ++i)
    if (const TRShape::TRElm* e = shape.GetVisibleElement(i); e && e->type == TRShape::kCircleMarker) return true;
  return false;
}

bool HasText(const TRShape& shape) {
  for (int32_t i = 1; i <= shape.GetElementCount(); ++i) {
    const TRShape::TRElm* e = shape.GetVisibleElement(i);
    if (!e || e->type != TRShape::kPoint) continue;
    const auto* point = static_cast<const TRShape::TRPoint*>(e);
    if (point->iconUrl.empty() && !point->html.empty()) return true;
  }
  return false;
}

bool WriteDrawingKml(TRShape& shape, const KwString& path) {
  if (ExtensionOf(path) != u".kmz") return shape.ExportKml(path) != 0;
  // The drawing-shape KML names its icons by URL, so nothing but the KML goes into the
  // archive; its entry bears the archive's own name.
  const KwString kml = TemporaryKmlPath();
  if (kml.empty() || shape.ExportKml(kml) == 0) return false;
  const bool packed = KwZipFileAs(kml, path, StemOf(path) + u".kml") != 0;
  if (!packed) KwDeleteFile(kml, kKwDeleteOutright);
  return packed;
}

uint8_t ToggleDrawingOption(CTrHoundDoc& doc, uint8_t value) {
  VltMgr* project = doc.GetMgr();
  VltDispMode* mode = project ? project->GetDispMode() : nullptr;
  VltMgr* system = VltMgr::GetSystemProject();
  VltDispMode* systemMode = system ? system->GetDispMode() : nullptr;
  uint8_t bits = mode ? mode->Block()[DispModeBlockAt::ShapeFlags]
                      : systemMode ? systemMode->Block()[DispModeBlockAt::ShapeFlags] : 0;
  bits = (bits & value) ? uint8_t(bits & ~value) : uint8_t(bits | value);
  for (VltDispMode* m : {mode, systemMode}) {
    if (!m) continue;
    m->Block()[DispModeBlockAt::ShapeFlags] = bits;
    m->SetModified(1);
  }
  return bits;
}

int32_t OnDrawingDialog(CTrHoundDoc& doc) {
  KwTrack::EndAll();
  doc.SetTrackTool(u"VltTrackTRShape", {}, 0);
  return kDone;
}

int32_t OnImportDrawingData(CTrHoundDoc& doc, std::vector<KwString> args) {
  std::vector<KwString> paths;
  AskOpenFileNames(paths, u"kml",
                   u"地理院地図 作図データファイル|*.geojson;*.kml;*.kmz;*.json|マップシートExcelファイル|*.xls;*.xlsx||",
                   u"KMP", nullptr);
  if (paths.empty()) return kCancelled;
  VltMgr* project = doc.GetMgr();
  if (!project) return kFailed;
  // A shape named by the arguments takes the data; without one (or when it is gone) the
  // files become shapes of their own.
  TRShape* target = GetDrawingShapeFromArgs(args, project);
  const MapSheetReader* mapSheet = nullptr;
  if (Runtime* runtime = Runtime::Current()) mapSheet = &runtime->Get<MapSheetReaderHolder>().reader;

  _FRECT extent{};
  int32_t imported = 0;
  for (const KwString& path : paths) {
    const KwString ext = ExtensionOf(path);
    std::unique_ptr<TRShape> shape;
    if (ext == u".xls" || ext == u".xlsx") {
      MapSheetImportResult result;
      if (mapSheet && *mapSheet) result = (*mapSheet)(path);
      else result.message = u"この機能は現在利用できません。";
      if (result.cancelled) break;
      if (!result.shape) {
        ShowPopupMessage(path + u" インポートできません\r\n" + result.message, kInfoIcon, 4);
        continue;
      }
      if (!result.message.empty()) ShowPopupMessage(result.message, kInfoIcon, 30);
      _FRECT b;
      if (result.shape->GetVisibleBounds(b) == 0) continue;
      shape = std::move(result.shape);
    } else {
      shape = ReadDrawingFile(path);
      if (!shape) continue;
    }
    shape->SetName(StemOf(path).c_str());
    _FRECT bounds;
    shape->GetVisibleBounds(bounds);
    if (imported++ == 0) extent = bounds;
    else extent.Union(bounds);
    if (target) {
      target->AppendShape(*shape);
      target->SetModified(1);
      continue;
    }
    // The first drawing shape is the drawing tools' own: imported data never becomes it.
    if (ShapeCount(*project) == 0) {
      auto first = std::make_unique<TRShape>();
      first->SetName(u"作図情報");
      project->AddShape(first.release());
    }
    project->AddShape(shape.release());
  }
  if (imported == 0) return kFailed;
  RefreshPanel(doc);
  WidenToAMinute(extent);
  _FRECT shown{};
  if (CTrHoundView* view = doc.GetActiveView(); view && LonLatRectToView(*view, extent, shown)) view->ZoomToRect(shown, false);
  doc.RedrawViews(0);
  return kDone;
}

int32_t ExportDrawingKml(CTrHoundDoc& doc, std::vector<KwString> args) {
  const bool all = IsAll(args);
  TRShape* shape = GetDrawingShapeFromArgs(args, doc.GetMgr());
  if (!shape) return kFailed;
  const KwString path = AskSaveFileName(u"", u"kml", u"地理院地図 作図データ(*.kml)|*.kml|地理院地図 作図データ圧縮(*.kmz)|*.kmz||",
                                        u"TRSHAPE", nullptr);
  if (path.empty()) return kCancelled;
  bool markers = false, texts = false;
  if (SaveKml(*doc.GetMgr(), *shape, all, false, path, markers, texts) != kDone) return kFailed;
  ShowPopupMessage(path + u" へ出力しました" + KmlNotice(markers, texts), kInfoIcon, 4);
  return kDone;
}

int32_t ExportDrawingGeoJson(CTrHoundDoc& doc, std::vector<KwString> args) {
  const bool all = IsAll(args);
  TRShape* shape = GetDrawingShapeFromArgs(args, doc.GetMgr());
  if (!shape) return kFailed;
  const KwString path =
      AskSaveFileName(u"", u"geojson", u"地理院地図 作図データ(geojson)|*.geojson||", u"TRSHAPE_GEOJSON", nullptr);
  if (path.empty()) return kCancelled;
  if (SaveGeoJson(*doc.GetMgr(), *shape, all, path) != kDone) return kFailed;
  ShowPopupMessage(path + u" へ出力しました", kInfoIcon, 4);
  return kDone;
}

int32_t SaveDrawingData(CTrHoundDoc& doc, std::vector<KwString> args) {
  const bool all = IsAll(args);
  TRShape* shape = GetDrawingShapeFromArgs(args, doc.GetMgr());
  if (!shape) return kFailed;
  const KwString path = AskSaveFileName(u"", u"geojson",
                                        u"地理院地図 作図データgeojson|*.geojson|"
                                        u"地理院地図 作図データkml|*.kml|地理院地図 作図データkml圧縮|*.kmz||",
                                        u"TRSHAPE_SAVE", nullptr);
  if (path.empty()) return kCancelled;
  if (ExtensionOf(path) == u".geojson") return SaveGeoJson(*doc.GetMgr(), *shape, all, path);
  bool markers = false, texts = false;
  return SaveKml(*doc.GetMgr(), *shape, all, true, path, markers, texts);
}

int32_t ConfirmClearDrawings(CTrHoundDoc& doc) {
  if (AppMessageBox(u"作図された全データを削除します（取り消し処理はできません）\r\nよろしいですか？", 4 | 0x100, 0) !=
      IDYES)
    return kCancelled;
  if (VltMgr* project = doc.GetMgr())
    for (int32_t i = ShapeCount(*project) - 1; i >= 0; --i) project->RemoveShape(i, true, true);
  RefreshPanel(doc);
  doc.RedrawViews(0);
  return kDone;
}

int32_t OnDrawingData(CTrHoundDoc& doc, int32_t type, std::vector<KwString> args) {
  switch (type & 0xFF) {
    case 1: return OnDrawingDialog(doc);
    case 2:
      ToggleDrawingOption(doc, kDrawingOptionLabels);
      doc.RedrawViews(0);
      return kDone;
    case 3: ToggleDrawingOption(doc, kDrawingOptionPopup); return kDone;
    case 6: return OnImportDrawingData(doc, std::move(args));
    case 71: args.push_back(u"all"); [[fallthrough]];
    case 7: return ExportDrawingKml(doc, std::move(args));
    case 73: args.push_back(u"all"); [[fallthrough]];
    case 72: return ExportDrawingGeoJson(doc, std::move(args));
    case 8: return ConfirmClearDrawings(doc);
    case 9: args.push_back(u"all"); return SaveDrawingData(doc, std::move(args));
    default: return 0;
  }
}

void DrawingDataCommandsStartup(Runtime&) {
  RegisterDocCommandHandler(u"OnDrawingData", [](CTrHoundDoc& doc, DocCommandCall& call) {
    return OnDrawingData(doc, call.value, std::move(call.args));
  });
  RegisterDocCommandHandler(u"OnImportDrawingData", [](CTrHoundDoc& doc, DocCommandCall& call) {
    return OnImportDrawingData(doc, std::move(call.args));
  });
}
