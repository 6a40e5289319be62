// A downloaded vector tile as the tile loader reads it: outside GeoJSON text (read into a
// layer by the test reader, the importer's stand-in) prepared by the data set the first
// byte chooses. Any text must give a layer or null, never a crash; a road, railway or
// river tile that loads ends its arc table with the render key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDbField.h"
#include "model/project/VltModelStartup.h"
#include "online/OnlineStartup.h"
#include "online/tiles/CJVectorTile.h"
#include "support/GeoJsonTileReaderDouble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  static const bool started = [] {
    KwFoundationStartup(*Runtime::Current());
    VltModelStartup(*Runtime::Current());
    VltOnlineStartup(*Runtime::Current());
    CJSetVectorTileReader(std::make_shared<trh_test::GeoJsonTileReaderDouble>());
    return true;
  }();
  (void)started;
  if (size < 1) return 0;
  static const char* const kSets[] = {"rdcl",   "railcl", "rvrcl",   "gcp",    "pphoto",
                                      "anno",   "nrpt",   "landformclassification1", "zk25000",
                                      "skhb01", "disaster_lore", "fgd",  "jhj"};
  const size_t set = data[0] % (sizeof(kSets) / sizeof(kSets[0]));
  const std::string name = std::string(kSets[set]) + "_16_1_1.geojson";
  const KwString path = trh_fuzz::Env().WriteFile(name.c_str(), data + 1, size - 1);
  std::unique_ptr<VltLayer> layer = CJLoadVectorTile(path);
  if (layer && set < 3) {
    VltDb& db = *layer->GetDb(kVltKindArc);
    if (db.GetFieldCount() < 1 || db.GetField(db.GetFieldCount() - 1)->Name != u"@Render") __builtin_trap();
  }
  return 0;
}
