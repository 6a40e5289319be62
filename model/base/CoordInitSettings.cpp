#include "model/base/CoordInitSettings.h"

#include <atomic>
#include <climits>

#include "foundation/KwProfile.h"
#include "model/base/CoordInfo.h"
#include "model/base/CoordInfoData.h"

namespace {

std::atomic<CoordDefaultReceiver> g_layerReceiver{nullptr};
std::atomic<CoordDefaultReceiver> g_imageReceiver{nullptr};

// A key that is absent keeps the value: the default handed to the reader is a marker no
// stored setting can hold.
constexpr int32_t kAbsentInt = INT32_MIN;
constexpr double kAbsentDouble = -1.7976931348623157e308;

bool ReadInt(const char16_t* section, const char16_t* key, int32_t& out) {
  const int32_t v = KwGetProfileInt(section, key, kAbsentInt);
  if (v == kAbsentInt) return false;
  out = v;
  return true;
}

bool ReadDouble(const char16_t* section, const char16_t* key, double& out) {
  const double v = KwGetProfileDouble(section, key, kAbsentDouble);
  if (v == kAbsentDouble) return false;
  out = v;
  return true;
}

// "Scale" first, then the specific key, which wins when both are there.
void ReadScale(const char16_t* section, const char16_t* key, double& out) {
  ReadDouble(section, u"Scale", out);
  ReadDouble(section, key, out);
}

}  // namespace

void SetCoordDefaultReceivers(CoordDefaultReceiver layers, CoordDefaultReceiver images) {
  g_layerReceiver.store(layers);
  g_imageReceiver.store(images);
}

void SetCoordImageDefaultReceiver(CoordDefaultReceiver images) { g_imageReceiver.store(images); }

void ReadCoordInitSection(const char16_t* section, CoordInfoData& data) {
  int32_t v = 0;
  if (ReadInt(section, u"Type", v)) data.Type = static_cast<uint8_t>(v);
  if (ReadInt(section, u"Std", v)) data.JGD = static_cast<uint8_t>(v);
  ReadInt(section, u"Kei", data.RectKei);
  ReadInt(section, u"Zone", data.UtmZone);
  if (ReadDouble(section, u"RectReso", data.RectResolution[0])) data.RectResolution[1] = data.RectResolution[0];
  ReadScale(section, u"RectScale", data.RectScaleDenomi);
  if (ReadDouble(section, u"DegReso", data.DegPixelsPerDegree[0])) {
    // The descriptor derives pixels per degree from pixels per unit angle: keep the two
    // in step so that the next recalculation holds the value.
    data.DegPixelsPerDegree[1] = data.DegPixelsPerDegree[0];
    data.HorizontalPixel = data.DegPixelsPerDegree[0] * data.HorizontalUnit;
    data.VerticalPixel = data.DegPixelsPerDegree[1] * data.VerticalUnit;
  }
  ReadScale(section, u"DegScale", data.DegScaleDenomi);
  ReadDouble(section, u"PaperSizeX", data.PaperSize[0]);
  ReadDouble(section, u"PaperSizeY", data.PaperSize[1]);
  if (ReadDouble(section, u"PaperReso", data.PaperResolution[0])) data.PaperResolution[1] = data.PaperResolution[0];
  ReadScale(section, u"PaperScale", data.PaperScaleDenomi);
  ReadDouble(section, u"ZOffset", data.ZOffset);
  ReadDouble(section, u"ZFactor", data.ZFactor);
}

void LoadCoordInitSettings() {
  CoordInfoData base;
  CoordInfo().GetData(base);
  base.JGD = CoordInfoData::kDatumJgd2000;
  ReadCoordInitSection(u"CoordInit", base);
  SetDefaultDescriptor(base);

  CoordInfoData layers = base;
  ReadCoordInitSection(u"LayerCoordInit", layers);
  if (CoordDefaultReceiver receiver = g_layerReceiver.load()) receiver(layers);

  CoordInfoData images = base;
  ReadCoordInitSection(u"ImageCoordInit", images);
  if (CoordDefaultReceiver receiver = g_imageReceiver.load()) receiver(images);

  SetDegLengthMethod(KwGetProfileInt(u"CoordInit", u"CalcDegLengthEx", 1));
}
