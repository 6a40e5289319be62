#include "app/attrdb/ExcelDriver.h"


std::function<std::unique_ptr<ExcelDriver>()>& ExcelDriverFactory() {
  static std::function<std::unique_ptr<ExcelDriver>()> factory;
  return factory;
}

std::unique_ptr<ExcelDriver> MakeExcelDriver() {
  auto& factory = ExcelDriverFactory();
  return factory ? factory() : nullptr;
}
