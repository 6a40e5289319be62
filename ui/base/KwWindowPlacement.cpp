#include "ui/base/KwWindowPlacement.h"

#include "foundation/KwProfile.h"

KwWindowPlacement KwWindowPlacement::Read(const char16_t* section) {
  KwWindowPlacement p;
  p.x = KwGetProfileInt(section, u"XPos", -1);
  p.y = KwGetProfileInt(section, u"YPos", -1);
  p.width = KwGetProfileInt(section, u"XSize", -1);
  p.height = KwGetProfileInt(section, u"YSize", -1);
  p.zoom = KwGetProfileInt(section, u"Zoom", 0);
  return p;
}

void KwWindowPlacement::Write(const char16_t* section, uint32_t parts) const {
  if (parts & kPosition) {
    KwWriteProfileInt(section, u"XPos", x);
    KwWriteProfileInt(section, u"YPos", y);
  }
  if (parts & kSize) {
    KwWriteProfileInt(section, u"XSize", width);
    KwWriteProfileInt(section, u"YSize", height);
  }
  if (parts & kZoom) KwWriteProfileInt(section, u"Zoom", zoom);
}
