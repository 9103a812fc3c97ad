#pragma once
// The boxes of the view runs: Set View (10301, a strip with OK and Cancel)
// and Walk-Through (10657). While a run moves the viewer, every view of the
// drawing may change; OK keeps the changed views (Set View) and Cancel puts
// every changed view back as it was when the run started.

#include <cstdint>

#include "frame/commandoptiondialog.h"

class CHALVDoc;

class CSetViewDialog : public CCommandOptionDialog {
 public:
  explicit CSetViewDialog(CMainFrame* parent = nullptr);
  // Every view of the drawing: its changed flag cleared and its viewing
  // state kept as the run's backup.
  static void SaveViewStates(CHALVDoc* doc);

 protected:
  int OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
};

// check[0] Move target point, check[1] Run walk-through avi after creation.
class CWalkThroughDialog : public CCommandOptionDialog {
 public:
  explicit CWalkThroughDialog(CMainFrame* parent = nullptr);
  // Ends a run: every view of the drawing that the run changed gets its
  // backup back, its projection entry and transform, and is redrawn unless
  // a cancel request came meanwhile.
  static void RestoreViewStates(CHALVDoc* doc);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
};
