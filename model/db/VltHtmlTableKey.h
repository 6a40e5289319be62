#pragma once
// The popup table key of a point table: the format of the HTML attribute table the map shows
// for a point, taken from the user's defaults.
#include "model/base/VltBase.h"

// Gives the object the key "@HtmlAttr" with the user's default popup table format; the
// settings are read at every call and never written.
void SetHtmlTableAttr(VltBase& object);
