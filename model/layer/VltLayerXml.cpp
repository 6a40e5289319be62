// The XML form of a vector layer.
#include "model/layer/VltLayer.h"

bool VltLayer::WriteXmlElement(KwXmlWrite&, int32_t, KwProgress*) { return false; }
int32_t VltLayer::ReadXmlElement(const COXParserElement*, VltBaseParser*) { return 0; }
void VltLayer::XmlBeginChild(const COXParserElement*, VltBaseParser*) {}
void VltLayer::XmlEndChild(const COXParserElement*, VltBaseParser*) {}
void VltLayer::XmlEndObject(VltBaseParser*) {}
