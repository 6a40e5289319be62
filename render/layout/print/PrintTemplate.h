#pragma once
// Print templates: project files drawn in paper millimetres that make up the sheet round a
// printed map. They are loaded, measured for the page margins, and filled in memory from
// the document being printed (texts, pictures, keys, view pictures, a QR code of the place,
// degree ticks and north marks); the template file itself is never written.
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class VltDb;
class VltMgr;
class VltPrintInfo;

// The template named by `fileName`, made full against the document's folder; null when it
// does not load, has no current layer or is not in paper coordinates.
std::unique_ptr<VltMgr> LoadPrintTemplateProject(KwStringView fileName, KwStringView documentPath);
// The template table with record `index` copied onto its working record 0; the name is made
// full against the template's folder, else the document's. Null when it does not load or
// the index lies outside 0..count.
std::unique_ptr<VltDb> LoadPrintTemplateDb(KwStringView fileName, int32_t index, KwStringView templatePath,
                                           KwStringView documentPath);
// Bit 0 of flags: keep the template's native units instead of paper millimetres.
int TemplateContentExtent(VltMgr* templ, _FRECT& out, int32_t flags);
// How far the template's content reaches beyond its paper frame, in millimetres (minx left,
// maxx right, miny bottom, maxy top), with the template's margin keys applied. 0 (all zero)
// without content; 2 when "MarginFIX" is set, else 1.
int GetPrintMargins(VltMgr* templ, _FRECT& margins);
// Fills the loaded template from the document being printed at `scale` over `viewFrame`
// (document current-layer coordinates). `table` and `printInfo` may be null. 1, or 0 for
// a null template or one without a current layer.
int ApplyPrintTemplate(VltMgr* templ, VltMgr* document, double scale, const _ROTRECT& viewFrame, VltDb* table,
                       VltPrintInfo* printInfo);
// The zoom of a template QR code for a print scale: 18 at large scales, one less per doubling above 1:1,000, never below 5.
int QRCodeZoom(double scale);
// The printed frame's corners (lower-left, upper-left, upper-right, lower-right) in the
// document's current-layer coordinates; a turned frame on a degree document is turned in
// the plane of its UTM zone.
void ComputePrintCorners(VltMgr& document, const _ROTRECT& frame, _FPOINT corners[4]);
