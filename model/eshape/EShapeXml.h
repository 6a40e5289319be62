#pragma once
// Walking a parsed element of the free-drawing elements' XML: its child elements and its
// attributes (with their names, which the readers compare without regard to case).
#include "platform/KwString.h"
#include "xml/COXParser.h"

template <class F>
void EShapeForEachChild(const COXParserElement* element, F f) {
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* o = element->GetObject(i);
    if (o && o->GetType() == kOxElement) f(static_cast<const COXParserElement*>(o));
  }
}

template <class F>
void EShapeForEachAttribute(const COXParserElement* element, F f) {
  for (size_t i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* a = element->GetAttribute(i);
    f(a->GetName(), a);
  }
}
