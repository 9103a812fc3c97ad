#pragma once
// One value of the pending-parameter list as the command table of the
// pending-parameter stage sees it (halvapp_paramstage*.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CHALVApp;
class CHALVDoc;

namespace paramstage {

struct PendingValue {
  CHALVApp& app;
  CHALVDoc* doc;      // the document the command starts in
  CHALVDoc* current;  // the application's current document (may differ)
  double unit;        // the drawing unit of doc
  std::uint16_t command;
  std::uint16_t param;
  const std::string& text;

  // The numbers of the text when it holds exactly `count` of them (1 to 3).
  bool Numbers(std::size_t count, std::array<double, 3>& out) const;
  // The one number of the text.
  std::optional<double> Number() const;
  // The one number truncated toward zero.
  std::optional<std::int32_t> Integer() const;
  // The one number as a flag: 1 when it is not 0.
  std::optional<std::int32_t> Flag() const;
  // 0/1 targets: a number other than 0 and 1 leaves the target.
  void ZeroOne(std::int32_t& target) const;
  void ZeroOne(bool& target) const;
};

// The rows of single commands; each returns whether the command has a row.
bool ApplyCommandParameter(const PendingValue& v);
bool ApplyTextParameter(const PendingValue& v);
bool ApplyDimensionParameter(const PendingValue& v);
bool ApplyFileParameter(const PendingValue& v);
bool ApplyDimensionStyleParameter(const PendingValue& v);

}  // namespace paramstage
