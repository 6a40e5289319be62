#include "model/db/VltHtmlTableKey.h"

#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"

void SetHtmlTableAttr(VltBase& object) {
  const int32_t kind = KwGetProfileInt(u"AppEnv", u"NumOfPopupImage", 1);
  const int32_t width = KwGetProfileInt(u"AppEnv", u"HtmlTableWidth", 200);
  KwString colour;
  KwGetProfileString(colour, u"AppEnv", u"HtmlTableBGColor", u"80FFFFE0");
  const KwString text = KwFormat(u"@HtmlTable%d@Size=%d@BG=%s", kind, width, colour);
  object.SetKey(u"@HtmlAttr", text.c_str());
}
