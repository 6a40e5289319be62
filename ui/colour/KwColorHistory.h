#pragma once
// The remembered colours every colour popup and colour bar shows as its document-colours
// group: the custom colours ("ColorCustom"/"Color1" to "Color1000", titled by "Title") and the
// history of colours last chosen through the colour dialogs ("History1" to "History<n>", most
// recent first, n = "AutoHistory", default 20, at most 1000). Both are read and written under
// the settings store's lock.
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

inline constexpr int kKwColorCustomMax = 1000;
inline constexpr int kKwColorHistoryMax = 1000;

// The group: custom colours in key order, then the history; the title is the custom title,
// joined with " と " to "最近使ったカラー" when there is history. Answers 1 when the list is
// not empty. A missing custom key is skipped up to key 101; the first missing key from 102 on
// ends the scan.
int KwLoadCustomColors(KwString& title, std::vector<COLORREF>& colors);
// Puts a colour at the front of the history (removing it where it stood), keeps the first
// "AutoHistory" entries and removes the keys beyond them.
void KwAddColorHistory(COLORREF color);
// "AutoHistory" kept to 0..1000 (0 or less keeps none).
int KwColorHistoryLength();
