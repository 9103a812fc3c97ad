#pragma once
// The Keyboard page (template 8089): binds keys with Alt, Ctrl and Shift to
// the commands of the menus or to files (programs, macros, symbols). Every
// change acts at once on the frame's key table and HV97KEY.INI; Save As
// Default writes HV97KEY.SYS, Reset All returns to the built-in keys.
// Neither OK nor Cancel undoes a change.
//
// Map: kNewKeys (the 98 keys of New Key), the category, command and key
// lists with their mirrors (m_categories, m_commandIds, m_commandTexts,
// m_files, m_currentKeys), UpdateNewKey, OnAssign, OnRemove, OnResetAll,
// OnDirectory, OnSaveAsDefault.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "ui/options/optionspage.h"

class CKeyboardPage : public COptionsPage {
 public:
  static constexpr int kCategories = 3264;
  static constexpr int kCommandsCaption = 3296;
  static constexpr int kCommands = 3265;
  static constexpr int kCurrentKeys = 3271;
  static constexpr int kNewKeyText = 3275;
  static constexpr int kNewKey = 3270;
  static constexpr int kAlt = 3272;
  static constexpr int kCtrl = 3273;
  static constexpr int kShift = 3274;
  static constexpr int kDirectoryLabel = 3295;
  static constexpr int kDirectoryText = 3294;
  static constexpr int kAssign = 3267;
  static constexpr int kRemove = 3268;
  static constexpr int kResetAll = 3269;
  static constexpr int kDirectory = 3293;
  static constexpr int kMaxCommands = 200;
  static constexpr int kMaxCurrentKeys = 20;

  // One key of New Key: its code and whether it is a virtual key.
  struct NewKey {
    std::uint16_t key;
    bool isVirtual;
  };
  static const std::array<NewKey, 98> kNewKeys;

  CKeyboardPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  void OnCancel() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // What the lists hold, in list order.
  std::vector<std::string> m_categories;
  std::vector<std::uint16_t> m_commandIds;
  std::vector<std::string> m_commandTexts;
  std::vector<std::string> m_files;
  std::vector<platform::AcceleratorEntry> m_currentKeys;
  std::vector<std::string> m_currentKeyTexts;
  std::vector<std::string> m_newKeyTexts;
  bool m_bAlt = false;
  bool m_bCtrl = false;
  bool m_bShift = false;
  int m_nChosenKey = -1;  // index into kNewKeys + 1; -1 none
  std::uint16_t m_wNewFlags = 0;
  int m_nFileBase = 0;    // index of "Executable" in Categories
  int m_nCategory = 0;
  // The folder chooser's answer (tests answer it; unset runs the chooser):
  // the folder taken, nullopt after Cancel.
  std::function<std::optional<std::string>(const std::string& start)> m_askFolder;

  // The file category chosen (0 to 2), or -1 for a menu or the rule.
  int FileCategory() const;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool /*save*/) override {}

 private:
  // Menu positions of the listed menus, in Categories order.
  std::vector<int> menuOfCategory_;
  void FillCategories();
  void FillCommandList(int menuPosition);
  void FillFiles();
  void ChooseCategory(int index);
  void ShowCommandKeys(int index);
  void ShowFileKeys();
  void ShowKeysOf(std::uint16_t command);
  void RefreshCurrentKeys();
  void UpdateNewKey();
  std::optional<std::uint16_t> FindKeyAssignment() const;
  void OnAssign();
  void OnRemove();
  void OnResetAll();
  void OnDirectory();
  void OnSaveAsDefault();
  // When a key moves from a file's id to another command: the file's
  // entries go unless another key still runs that id.
  void ReleaseFileOf(std::uint16_t oldCommand);
  std::string CategoryFolder() const;
  void Fill(int id, const std::vector<std::string>& texts);
};
