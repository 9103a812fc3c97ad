#pragma once
// The XYZ Import Options dialog (template 8078): how the points of a
// coordinate file become entities, and the size of the marks or circles,
// whose field is enabled only for those two choices. The import fills the
// members before DoModal and reads them back after OK.
#include "platform/dialogs/dialog.h"

class CXyzImportOptionsDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8078;
  static constexpr int kVectors = 3002;
  static constexpr int kCurve = 3003;
  static constexpr int kMarks = 3004;
  static constexpr int kCircles = 3005;
  static constexpr int kSizeLabel = 3936;
  static constexpr int kSizeField = 3987;
  static constexpr double kMinimumSize = 0.00001;
  static constexpr double kMaximumSize = 1e10;

  CXyzImportOptionsDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  // The checked radio button (3002 to 3005) and the size in drawing units.
  int choice = kVectors;
  double size = 1.0;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void EnableSize(bool enable);
  // Reads the size field; false when it holds no size in range (the
  // range message was shown and the size kept).
  bool ReadSize();
  bool m_reading = false;
};

// The connect mode (1 to 4) of a radio id, 2 for any other; and the radio
// id of a mode, 3002 for any other.
int XyzModeOfChoice(int choice);
int XyzChoiceOfMode(int mode);
