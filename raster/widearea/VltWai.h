#pragma once
// The project's wide-area raster set: an ordered list of layers (VltWaiLayer), each a
// mosaic of placed image files, and the shared service behind them. It keeps one cache of
// decoded images for all layers (whole images and regions, keyed by path and, for regions,
// by normalised scale factor and containing rectangle), keeps the tiled images and TIFF
// readers it has opened so that each file is opened once, and tells the painter which
// layers to draw at a scale.
//
// Cached DIBs are handed out as shared handles: trimming the cache drops the set's hold,
// never pixels a caller still holds. All use is on the thread that paints and edits the
// project; the set takes no locks (a tiled image guards its own tile cache).
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "model/base/VltBase.h"
#include "raster/widearea/VltWaiLayer.h"

class CoordInfo;
class Runtime;
class VltWImage;
class VltWTiff;

struct WaiCacheEntry {
  std::shared_ptr<PackedDib> dib;
  KwString path;     // as the request gave it
  double scale = 0;  // 0 for a whole image
  _LRECT region{};   // all zero for a whole image
};

class VltWai : public VltBase {
 public:
  VltWai();
  ~VltWai() override;

  static const KwRuntimeClass& ClassVltWai();
  static std::unique_ptr<KwObject> CreateObject();
  const KwRuntimeClass& GetRuntimeClass() const override;
  // The set a project holds, or null.
  static VltWai* FromProject(const VltMgr* project);

  // ---- layers ----
  int GetLayerCount() const { return int(m_layers.size()); }
  VltWaiLayer* GetLayer(int index) const;
  // Takes ownership; returns the new layer's index.
  int AddLayer(VltWaiLayer* layer);
  int AddLayer(std::unique_ptr<VltWaiLayer> layer) { return AddLayer(layer.release()); }
  // Cuts the list to n layers (n >= 0) or appends empty ones up to n.
  void SetLayerCount(int n);
  void SetOwner(const VltBase* owner) override;
  bool IsModified() const override;
  void ClearModified() override;

  // ---- options ----
  int32_t GetCacheLimit() const { return m_cacheLimit; }
  void SetCacheLimit(int32_t megabytes) { m_cacheLimit = megabytes; }
  int32_t GetDrawAllLayer() const { return m_drawAll; }
  void SetDrawAllLayer(int32_t v) { m_drawAll = v; }
  // Process-wide options, read from "SystemEnvMgr" when the first set is made.
  static int32_t TiffPartialLoad();
  static int32_t AbsPathFirst();
  // Forgets the process-wide options so that the next set reads them again (tests).
  static void ResetProcessOptions();

  // ---- loads (the DIB is shared with the cache; null on failure) ----
  std::shared_ptr<PackedDib> LoadImageCached(const KwString& path);
  std::shared_ptr<PackedDib> LoadDecoderRegion(const KwString& path, _LRECT& rect, double scale);
  std::shared_ptr<PackedDib> LoadTiffRegion(const KwString& path, _LRECT& rect, double scale, uint32_t colour);
  // The tiled image's output buffer, valid until that image's next read; not cached here.
  const PackedDib* ReadTiledRegion(const KwString& path, _LRECT& rect, double scale, uint32_t colour);
  VltWImage* OpenTiledImage(const KwString& path);
  VltWTiff* OpenTiff(const KwString& path);
  bool DropCache(const KwString& path);
  // Deletes the first kept tiled image / TIFF reader of the path; true when one went.
  bool CloseTiledImage(const KwString& path);
  bool CloseTiff(const KwString& path);
  const std::list<WaiCacheEntry>& GetCache() const { return m_cache; }
  int GetTiledImageCount() const { return int(m_tiled.size()); }
  int GetTiffCount() const { return int(m_tiffs.size()); }

  static double NormalizeDecoderFactor(double factor);
  static double NormalizeTiffFactor(double factor);

  // ---- the painter's layer choice ----
  // Visibility overrides: layer index -> value (negative or absent: the layer's Hide
  // decides; 0 hidden; positive shown). Project-layer overrides: layer id -> shown.
  using Overrides = std::map<int32_t, int32_t>;
  bool IsLayerShown(int index, const Overrides* overrides) const;
  int SelectLayerForScale(CoordInfo& view, const RECT& device, const _FRECT& viewRect, double scale,
                          const Overrides* overrides, const std::map<uint32_t, int32_t>* projectLayers);
  int SelectLayerForView(CoordInfo& view, const _FRECT& viewRect, const RECT& device, double scale,
                         const Overrides* overrides, int32_t /*kind*/, const std::map<uint32_t, int32_t>* projectLayers) {
    return SelectLayerForScale(view, device, viewRect, scale, overrides, projectLayers);
  }
  int ListDrawLayers(double scale, const Overrides* overrides, std::vector<int32_t>& out, int32_t flags);
  int CollectLayers(double scale, const Overrides* overrides, std::vector<int32_t>& out, int32_t flags) {
    return ListDrawLayers(scale, overrides, out, flags);
  }

  // ---- stored forms ----
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool ReadBodyV6(CFile& file);
  bool ReadBodyV5(CFile& file);
  bool ReadBodyV1(CFile& file);
  void XmlBeginChild(const COXParserElement* element, VltBaseParser* parser) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  void XmlEndObject(VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

 private:
  std::shared_ptr<PackedDib> Lookup(const KwString& path, double scale, _LRECT* rect);
  void Append(std::shared_ptr<PackedDib> dib, const KwString& path, double scale, const _LRECT* rect);
  PackedDib LoadNet(VltMgr& project, const KwString& path);
  PackedDib LoadLocal(const KwString& path);

  std::list<WaiCacheEntry> m_cache;
  std::vector<std::unique_ptr<VltWaiLayer>> m_layers;
  std::vector<std::unique_ptr<VltWImage>> m_tiled;
  std::vector<std::unique_ptr<VltWTiff>> m_tiffs;
  int32_t m_cacheLimit = 128;
  int32_t m_drawAll = 0;
  int32_t m_xmlLayer = 0;  // the next <VltWaiLayer> of an XML read fills this layer
};

// Registers the set and layer classes (files and the project's held slot) and the image
// files' ".wnai" header reader; called from the raster library's start-up.
void VltWideAreaStartup(Runtime& runtime);
