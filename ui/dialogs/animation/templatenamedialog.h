#pragma once
// The template name dialog (template 8203): the name of an animation
// template, picked from the templates the drawing holds (a sorted list) or
// typed; Save and Apply Animation Template ask it.

#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

class CTemplateNameDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8203;
  static constexpr int kNameEdit = 3556;
  static constexpr int kNameList = 3555;
  // The longest name the edit takes.
  static constexpr std::size_t kMostNameBytes = 260;

  // The names stored in the drawing and the template last applied.
  CTemplateNameDialog(platform::MessageLoop& loop, std::vector<std::string> storedNames, std::string currentName,
                      const platform::FrameWindow* owner = nullptr);

  // After OK: the chosen name.
  std::string m_strName;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  // A typed name becomes the chosen one and joins the list, selected.
  void TakeTypedName();
  std::vector<std::string> m_names;
  std::string m_current;
  bool m_bEditFocused = false;
};
