#pragma once
// What a caller adds to the program's file dialog: check boxes shown below
// the dialog's own controls, and an answer to a change of the file type
// (a new text for the name box). A request carries them by pointer; the
// dialog keeps the boxes' states here while it runs, so the caller reads
// them afterwards, and a presenter (tests) clicks them through Click.

#include <string>
#include <vector>

namespace platform {

struct FileFilter;

struct FileDialogCheckBox {
  int id = 0;
  std::string text;  // "&" marks the mnemonic
  bool checked = false;
  bool enabled = true;
};

class FileDialogExtras {
 public:
  virtual ~FileDialogExtras() = default;

  // A click on an enabled box: flips it and tells CheckBoxChanged. False
  // when there is no such box or it is disabled.
  bool Click(int id);
  FileDialogCheckBox* Find(int id);

  // A box changed by the user; its new state is already in checkBoxes. The
  // handler may change any box's state or enabling: the dialog shows it.
  virtual void CheckBoxChanged(int /*id*/, bool /*checked*/) {}
  // The user chose another type: the name box's text becomes the result.
  virtual std::string TypeChanged(const std::string& name, const FileFilter& /*type*/) { return name; }

  std::vector<FileDialogCheckBox> checkBoxes;
};

}  // namespace platform
