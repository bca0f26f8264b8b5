#pragma once
// A printer whose failures are said of its name ("out.pdf", "printer
// '|lp'"), so that a message names the printer and not the source printed.

#include <string>
#include <string_view>
#include <utility>

#include "console/condition.h"
#include "console/ports.h"

namespace strata {

class NamedPrinter : public PrinterPort {
 public:
  NamedPrinter(PrinterPort& printer, std::string name)
      : printer_(printer), name_(std::move(name)) {}
  void Send(std::string_view bytes) override {
    Concerning(name_, [&] { printer_.Send(bytes); });
  }
  void EndJob() override {
    Concerning(name_, [&] { printer_.EndJob(); });
  }
  bool Writes(const FileIdentity& file) const override { return printer_.Writes(file); }

 private:
  PrinterPort& printer_;
  std::string name_;
};

}  // namespace strata
