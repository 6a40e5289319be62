#include "raster/image/VltImageState.h"

#include "platform/Runtime.h"
#include "raster/image/VltImageClipboard.h"

namespace {

struct ImageState {
  bool hasDefault = false;
  CoordInfoData defaultCoord;
  VltClipboardSink* clipboard = nullptr;  // not owned
};

ImageState* State() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<ImageState>() : nullptr;
}

}  // namespace

bool VltImageDefaultCoord(CoordInfoData& out) {
  ImageState* state = State();
  if (!state || !state->hasDefault) return false;
  out = state->defaultCoord;
  return true;
}

void VltImageSetDefaultCoord(const CoordInfoData& data) {
  if (ImageState* state = State()) {
    state->defaultCoord = data;
    state->hasDefault = true;
  }
}

VltClipboardSink* VltSetClipboardSink(VltClipboardSink* sink) {
  ImageState* state = State();
  if (!state) return nullptr;
  VltClipboardSink* previous = state->clipboard;
  state->clipboard = sink;
  return previous;
}

VltClipboardSink* VltGetClipboardSink() {
  ImageState* state = State();
  return state ? state->clipboard : nullptr;
}
