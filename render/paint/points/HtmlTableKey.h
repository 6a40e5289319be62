#pragma once
// The attribute-table key of point labels as the point painter hands it on (the key itself
// is parsed and written by model/base/HtmlTableKey.h).
#include "model/base/HtmlTableKey.h"
#include "platform/KwString.h"

// The "@HtmlAttr" text a label step hands on: with a width part and `sizeFix` off, the
// width is scaled by the layer's reference scale over the symbol reference scale
// (truncated) and the text rewritten; otherwise the text as it is.
KwString ScaleHtmlTableText(KwStringView text, bool sizeFix, double layerScale, double symbolScale);
