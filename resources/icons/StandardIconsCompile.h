#pragma once
// Builds the standard icon set "TrHound2" from its sources: the vector icons of
// StandardIcons.vltpex, then the bitmap icons of BitmapIcons.h. Shared by the generator of
// resources/data/RenderParams-CPZ/TrHound2 and the test that checks the stored resource
// against its sources.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/KwFile.h"
#include "graphics/KwDib.h"
#include "model/render/RenderParams.h"
#include "resources/icons/BitmapIcons.h"

inline constexpr char16_t kStandardIconSetName[] = u"TrHound2";

// An 8-bit DIB of one bitmap icon (bottom-up rows), the key colour see-through.
inline PackedDib MakeBitmapIconDib(const BitmapIconSource& icon) {
  constexpr uint32_t n = sizeof(kBitmapIconColors) / sizeof(kBitmapIconColors[0]);
  uint8_t quads[4 * n];
  for (uint32_t i = 0; i < n; ++i) {
    quads[4 * i] = kBitmapIconColors[i].b;
    quads[4 * i + 1] = kBitmapIconColors[i].g;
    quads[4 * i + 2] = kBitmapIconColors[i].r;
    quads[4 * i + 3] = 0;
  }
  PackedDib dib = NewDib(nullptr, 16, 16, 8, quads, n, 0);
  if (dib.empty()) return dib;
  for (int y = 0; y < 16; ++y) {
    uint8_t* row = DibRow(dib, 15 - y);
    for (int x = 0; x < 16; ++x) {
      uint8_t index = 0;
      for (uint32_t i = 0; i < n; ++i)
        if (kBitmapIconColors[i].key == icon.rows[y][x]) index = static_cast<uint8_t>(i);
      row[x] = index;
    }
  }
  return dib;
}

inline void AddBitmapIcons(RenderParams& set) {
  for (const BitmapIconSource& icon : kBitmapIcons) {
    PntPat pat;
    pat.SetCaption(icon.caption);
    pat.Range0 = pat.Range1 = icon.code;
    pat.Factor = 1.0f;
    pat.Spot = {icon.spotX, icon.spotY};
    pat.tpMode = 1;
    pat.ColorTP = RGB(kBitmapIconColors[0].r, kBitmapIconColors[0].g, kBitmapIconColors[0].b);
    PntPat::SetImage(&pat, std::make_shared<std::vector<uint8_t>>(MakeBitmapIconDib(icon)));
    set.AddPntPats(&pat, 1, 0);
  }
}

// The whole set, or null when the vector source cannot be read or holds no icon.
inline std::unique_ptr<RenderParams> CompileStandardIcons(const KwString& vectorSource) {
  auto set = std::make_unique<RenderParams>();
  if (!set->ReadXmlFilePath(vectorSource, nullptr, nullptr, nullptr) || set->GetPntPatCount() == 0) return nullptr;
  AddBitmapIcons(*set);
  set->SortPntPats(1);
  set->SetName(kStandardIconSetName);
  return set;
}

// The stored body of the set (point table only), or empty.
inline std::vector<uint8_t> StandardIconsBody(RenderParams& set) {
  KwMemFile body;
  int32_t error = 0;
  if (!set.WriteBinary(body, &error, nullptr, RenderParams::kMaskPntPats)) return {};
  return std::vector<uint8_t>(body.GetBuffer(), body.GetBuffer() + body.GetLength());
}

inline std::vector<uint8_t> CompileStandardIconsBody(const KwString& vectorSource) {
  std::unique_ptr<RenderParams> set = CompileStandardIcons(vectorSource);
  return set ? StandardIconsBody(*set) : std::vector<uint8_t>{};
}
