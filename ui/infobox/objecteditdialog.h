#pragma once
// "Halvorine 97: Object Edit" (template 8196): the modeless dialog in which
// the user picks a named group or solid of the active drawing, sees its
// members, selects them in the drawing through their lines, adds the
// selected entities, takes members out, and renames the object or makes a
// new group; and the object name dialog (8198) in which a name is typed.
// The work on the drawing is ObjectEditModel's (document/objectedit.h);
// this is its window.
//
// Enter hands the current object's name back to the drawing under the
// object's id and hides the dialog; Close, Esc and the close box close it
// (the frame deletes it afterwards). Either ends the hold on the input
// that the dialog's command took.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/objectedit.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"

class CHALVDoc;

class CObjectNameDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8198;
  static constexpr int kNameField = 3509;
  CObjectNameDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  void SetName(const std::string& name) { name_ = name; }
  const std::string& GetName() const { return name_; }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  std::string name_;
};

class CObjectEditDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8196;
  static constexpr int kNamesBox = 3514;
  static constexpr int kMemberList = 3510;
  static constexpr int kRenameButton = 3515;
  static constexpr int kAddButton = 3512;
  static constexpr int kDeleteButton = 3513;

  using DocumentSource = std::function<CHALVDoc*()>;
  // The name typed for a rename: the name dialog, run modally (what a
  // test answers instead); none when cancelled.
  using NameAsker = std::function<std::optional<std::string>(const std::string& start)>;
  // closed: told when Close ends the dialog (the frame deletes it later).
  // releaseHold: ends the hold on the input the dialog's command took.
  CObjectEditDialog(platform::MessageLoop& loop, DocumentSource activeDocument, std::function<void()> closed,
                    std::function<void()> releaseHold, const platform::FrameWindow* owner = nullptr);

  void SetNameAsker(NameAsker asker) { asker_ = std::move(asker); }
  // Messages for the user (a rename refused); the application's box when
  // not set.
  void SetMessageSink(std::function<void(const std::string&)> sink) { message_ = std::move(sink); }

  // Brings the names and the member list in step and enables the buttons.
  void UpdateButtons();
  // The line of the entity, -1 when it has none.
  int FindEntity(std::int32_t entity) const { return model_.FindEntity(entity); }
  // An entity's selection changed in the drawing: its line follows (a
  // group's lines all at once).
  void FollowSelection(std::int32_t entity, bool selected, bool groupMember);

  const ObjectEditModel& Model() const { return model_; }

  void OnObjectChosen();
  void OnMemberSelChange();
  void OnAddItem();
  void OnDeleteItem();
  void OnRenameObject();
  void OnOK();
  void OnCancel();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  CHALVDoc* Document() const { return activeDocument_ ? activeDocument_() : nullptr; }
  void RefreshObjectNames();
  void ShowNames();
  void ShowLines();
  void Redraw(CHALVDoc& doc, const std::vector<std::int32_t>& entities);
  void Tell(const std::string& text);
  std::vector<int> SelectedLines() const;
  bool HasChosenName() const;

  DocumentSource activeDocument_;
  std::function<void()> closed_;
  std::function<void()> releaseHold_;
  NameAsker asker_;
  std::function<void(const std::string&)> message_;
  ObjectEditModel model_;
  const CHALVDoc* started_ = nullptr;
  // A refresh runs (the drawing's refresh of its named objects, which a
  // refresh may start, does not start another).
  bool refreshing_ = false;
  // The member lines selected when the list was last read or set.
  std::vector<int> shownSelection_;
};
