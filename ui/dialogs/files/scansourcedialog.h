#pragma once
// Select Scanner Source (template "SCANSOURCE"): the scanners the scan
// helper found, one a line as "vendor model (name)", the one in use
// selected; Select (or a double click) takes the selected one.

#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/scan/scansession.h"

class CScanSourceDialog : public platform::Dialog {
 public:
  static constexpr int kSourceList = 100;

  CScanSourceDialog(platform::MessageLoop& loop, std::vector<platform::ScanDevice> devices, std::string current,
                    const platform::FrameWindow* owner = nullptr);

  // The device chosen (after the dialog ended with kIdOkButton).
  const std::string& Chosen() const { return chosen_; }
  // The line of a device in the list.
  static std::string DeviceLine(const platform::ScanDevice& device);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  std::vector<platform::ScanDevice> devices_;
  std::string current_;
  std::string chosen_;
};
