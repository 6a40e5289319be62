#pragma once
// What the user interface lends the painter (VltPaintUi): the Escape key with its safe event
// pump, through the one cancel poller of the interface, so a long redraw stops on the same
// Escape press the progress display sees; and the QR encoder for QR captions and the print
// layout.
#include <memory>
#include <vector>

#include "render/paint/VltPaintNeighbours.h"
#include "ui/base/KwUiSystem.h"
#include "ui/qr/KwQrCode.h"

class KwUiPaintNeighbour : public VltPaintUi {
 public:
  gfx::CancelPoller* CancelPoller() override { return &m_poller; }
  std::shared_ptr<std::vector<uint8_t>> MakeQRCodeDib(KwStringView text, int32_t level, int32_t margin) override {
    PackedDib dib = ::MakeQRCodeDib(text, level, margin);
    if (dib.empty()) return nullptr;
    return std::make_shared<std::vector<uint8_t>>(std::move(dib));
  }

 private:
  KwUiCancelPoller m_poller;
};
