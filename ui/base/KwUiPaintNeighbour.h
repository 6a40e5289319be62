#pragma once
// What the user interface lends the painter (VltPaintUi): the Escape key with its safe event
// pump, through the one cancel poller of the interface, so a long redraw stops on the same
// Escape press the progress display sees. The QR encoder joins here when it lands.
#include "render/paint/VltPaintNeighbours.h"
#include "ui/base/KwUiSystem.h"

class KwUiPaintNeighbour : public VltPaintUi {
 public:
  gfx::CancelPoller* CancelPoller() override { return &m_poller; }

 private:
  KwUiCancelPoller m_poller;
};
