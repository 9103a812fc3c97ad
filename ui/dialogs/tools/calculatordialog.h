#pragma once
// The on-screen calculator (command 10162): one field into which an
// expression is typed; Compute replaces it by its value, read as every
// numeric field of the program reads its text (units, feet and inches,
// angles, operators, brackets and the evaluator's functions) and kept
// within the field's range. Modeless; the main frame keeps at most one and
// remembers where the last one stood for the rest of the run.

#include <functional>

#include "platform/dialogs/dialog.h"

// Where the last calculator of the run stood (screen pixels); the first
// one opens at the screen's top left corner.
struct CalculatorPlace {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class CCalculatorDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8022;
  static constexpr int kField = 4099;
  static constexpr double kMinimum = 1e-10;
  static constexpr double kMaximum = 1e10;

  // closed runs once the calculator has closed (its window hidden and its
  // place kept): the owner then deletes it.
  CCalculatorDialog(platform::MessageLoop& loop, CalculatorPlace& place, const platform::FrameWindow* owner,
                    std::function<void()> closed);

  // The last value computed (0 until then; shown brought into the range).
  double value = 0.0;

  // Compute: the field's text evaluated; false when it was refused (the
  // range was shown and the previous value is back in the field).
  bool Compute();
  // Close: the place is kept, the window hidden, the owner told.
  void Close();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  CalculatorPlace& place_;
  std::function<void()> closed_;
  bool closing_ = false;
};
