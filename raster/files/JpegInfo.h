#pragma once
// A photo's capture time, GPS position and orientation from its EXIF tags, turned into
// key lines on an image, and written back into a JPEG. One directory walker serves both
// readers: ReadGdiplus (every directory; orientation, copyright, the digitised date, the
// altitude reference 1) and ParseExif (the first directory's EXIF and GPS directories;
// the original date, any non-zero altitude reference). Every marker, offset and count is
// checked against the EXIF segment (or the TIFF file) before it is used; rationals with a
// zero denominator are skipped.
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class VltImage;

struct ExifGpsRecord {
  enum : uint32_t { kDate = 1, kGps = 2, kDirection = 4 };
  uint32_t flags = 0;
  double latitude = 0, longitude = 0, altitude = 0, direction = 0;
  uint8_t hour = 0, minute = 0, second = 0;
  uint8_t gpsVersion[4] = {};
  char16_t mapDatum[32] = {};
  char16_t dateTime[32] = {};
  int32_t orientation = 0;
};

class JpegInfo {
 public:
  // The property-item reader: 1 when a GPS position or a copyright was read.
  int ReadGdiplus(const KwString& path);
  // The directory reader on a file (JPEG or TIFF); 0 when it cannot be opened.
  int ReadFile(const KwString& path);
  // The directory reader on a file's bytes: 1 when a GPS position was read; without GPS
  // directory 1 when the date was read; else 0.
  int ParseExif(std::span<const uint8_t> bytes);
  // The property-item reader on a file's bytes.
  int ParseGdiplus(std::span<const uint8_t> bytes);

  // Copies the record; returns the GPS-position flag.
  int GetRecord(ExifGpsRecord& out) const {
    out = m_record;
    return m_hasPosition;
  }
  KwString GetCopyright() const { return m_copyright; }
  const char16_t* GetDateTimeOriginal() const { return m_dateTimeOriginal; }
  int GetFocalLength35() const { return m_focal35; }

 private:
  ExifGpsRecord m_record;
  int m_bigEndian = 0;
  int m_hasPosition = 0;
  char16_t m_dateTimeOriginal[128] = {};
  KwString m_copyright;
  uint16_t m_focal35 = 0;
};

// The TIFF header inside JPEG bytes (the APP1 "Exif" segment, checked) or at the start of
// TIFF bytes; the bytes from there to the segment's (or file's) end. Empty when none.
std::span<const uint8_t> ExifTiffBlock(std::span<const uint8_t> bytes);

// Runs the property-item reader and copies its record: 1 with a GPS position, else 2
// when `allow`, else 0.
int ReadJpegExifInfo(const KwString& path, ExifGpsRecord& out, int allow);
// Writes the record's key lines on the image; the number of lines written.
int SetExifKeys(VltImage& image, const ExifGpsRecord& record);

// The APP1 "Exif" segment (marker included) holding the tags JpegWriteGpsExif writes.
std::vector<uint8_t> BuildGpsExifSegment(const _FPOINT* position, double direction, KwStringView time,
                                         KwStringView date, KwStringView copyright);
// JPEG bytes with their EXIF segments replaced by `segment` (after SOI and a JFIF APP0);
// empty when the bytes are no JPEG.
std::vector<uint8_t> SpliceExifSegment(std::span<const uint8_t> jpeg, std::span<const uint8_t> segment);
// Writes position (z: altitude), direction, GPS time, capture date and copyright into the
// JPEG at the path without decoding it again; the photo is replaced only by a complete
// new file. 1 on success, 0 on failure.
int JpegWriteGpsExif(const KwString& path, const _FPOINT* position, double direction, KwStringView time,
                     KwStringView date, KwStringView copyright);
