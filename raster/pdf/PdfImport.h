#pragma once
// PDF pages as raster images: the outside Ghostscript program renders them into 24-bit BMP
// files, which are loaded and georeferenced from the PDF's geospatial dictionaries.
// Ghostscript is the program named by "PDFImport"/"PdfConv", else "gs" on the PATH; it is
// started with an argument list (no shell) and -dSAFER, and killed when it runs past the
// wait time.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class VltImage;

// True when the program was found (the path is then set; empty otherwise).
bool FindGhostscript(KwString& path);
bool IsGhostscriptAvailable();

// The first page of the PDF as a georeferenced image owned by the caller; null when
// Ghostscript is missing, fails, runs past the wait or leaves no loadable rendering. dpi 0:
// "PDFImport"/"PdfConvDPI" (300); wait 0: "PDFImport"/"PdfConvWait" seconds (120).
std::unique_ptr<VltImage> ImportPdfAsImage(const KwString& pdfPath, int32_t dpi, int32_t waitSeconds);

// Every page rendered into a numbered BMP file ("_001" ...); `files` receives their full
// paths sorted by name, and the caller owns (and deletes) them. The number of files; 0 when
// Ghostscript is missing or fails.
int32_t ImportPdfPages(const KwString& pdfPath, std::vector<KwString>& files, int32_t dpi, int32_t waitSeconds);
