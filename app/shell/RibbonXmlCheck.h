#pragma once
// The check a "ribbon.xml" override passes before the window kit builds a ribbon from it. The
// kit trusts the document's structure (a button outside a button bar, a page outside the bar
// or an abstract control class would bring the program down), so only the shape the program
// itself writes is let through: one wxRibbonBar of pages, panels, button bars with buttons
// (or galleries with items), every button named by its numeric command id, no document type
// declaration and no subclasses.
#include <cstddef>
#include <cstdint>

#include "platform/KwString.h"

// Documents larger than this are refused unread.
inline constexpr size_t kRibbonXmlMaxBytes = 4u << 20;

// True when the document may be loaded; otherwise `error` says why (for the log).
bool CheckRibbonXml(const uint8_t* bytes, size_t length, KwString& error);
