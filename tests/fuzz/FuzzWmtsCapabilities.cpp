// A WMTS capabilities document as a service sends it, read into layers and tile matrix
// sets; every record kept must be one the client can store and read back.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/ogc/WMTSParser.h"
#include "platform/CFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const KwString path = trh_fuzz::Env().WriteFile("caps.xml", data, size);
  WMTSParser parser;
  parser.ParseFile(path);
  VltWMTSclient client;
  client.layers = parser.layers;
  client.tileSets = parser.tileSets;
  client.PrepareTileSet();
  if (client.SelectTileMatrix(360, 256) < -1) __builtin_trap();
  CMemFile file;
  client.WriteXml(file);
  file.SeekToBegin();
  VltWMTSclient again;
  if (!again.ReadXml(file, 0)) __builtin_trap();
  if (again.layers.size() != client.layers.size() || again.tileSets.size() != client.tileSets.size()) __builtin_trap();
  return 0;
}
