#pragma once
// The workbook driver the geocoding table window loads sheets with and saves tables
// through. The workbook library installs a factory at start-up; until one is installed
// there is no driver and the window offers CSV files only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class KwProgress;
class VltDb;

class ExcelDriver {
 public:
  virtual ~ExcelDriver() = default;
  // Readies the driver; false when no workbook can be read or written here.
  virtual bool Start() = 0;
  virtual void Close() {}
  // The sheet names of a workbook; 0 (with the error text set) when it cannot be opened.
  virtual int32_t GetSheetNames(const KwString& path, const KwString& password, std::vector<KwString>& names) = 0;
  // A sheet's used range as a new table; with `header` its first row names the fields,
  // otherwise they are "Field01"...; null on failure.
  virtual std::unique_ptr<VltDb> ReadDb(const KwString& path, const KwString& sheet, const KwString& password,
                                        bool header, KwProgress* progress) = 0;
  // Writes the table as the named sheet of a new workbook at the path.
  virtual bool WriteDb(const KwString& path, const KwString& sheet, VltDb& db) = 0;
  virtual KwString GetErrorText() const = 0;
};

// The installed factory; empty while no workbook library is installed.
std::function<std::unique_ptr<ExcelDriver>()>& ExcelDriverFactory();
// A new driver from the factory, or null.
std::unique_ptr<ExcelDriver> MakeExcelDriver();
