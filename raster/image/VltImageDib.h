#pragma once
// Helpers of the image code on packed DIBs, shared by its source files.
#include <cstdint>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"

// Colour-table entries between a valid DIB's header and its rows (the three masks of a
// bit-field DIB; the full table of a palette DIB that counts none but carries one).
uint32_t DibTableEntries(const PackedDib& dib);
// The colour table a device offers at a palette depth (1, 2, 4 or 8 bits): black and
// white, four greys, the sixteen classic colours, or 256 entries.
const std::vector<RGBQUAD>& SystemColorTable(int bits);
// The entry nearest to the colour (0x00BBGGRR) by 11 |blue| + 59 |green| + 30 |red|
// differences; the lowest index wins a tie.
int NearestTableIndex(const RGBQUAD* table, int count, uint32_t colour);
// The byte of a row whose every pixel is `index` at the depth.
uint8_t RepeatIndex(int index, int bits);
// A 24-bit copy of a 16-bit or bit-field DIB, the masks honoured; empty when memory is short.
PackedDib DibMasksTo24(const PackedDib& dib);
