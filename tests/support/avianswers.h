#pragma once
// Answers the two dialogs the AVI export asks (AskAviOptions): the first
// step runs in the AVI Option dialog and closes it with OK, the second runs
// in the compression dialog and must close it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/dialogs/dialog.h"
#include "support/later.h"
#include "ui/dialogs/exchange/avioptiondialog.h"

namespace testsupport {

class AviDialogAnswers {
 public:
  AviDialogAnswers(platform::MessageLoop& loop, std::function<void(CAviOptionDialog&)> options,
                   std::function<void(CAviCompressionDialog&)> compression)
      : loop_(loop), compression_(std::move(compression)) {
    first_ = std::make_unique<Later>(loop_, [this, options] {
      auto* dialog = dynamic_cast<CAviOptionDialog*>(platform::Dialog::RunningModal());
      ASSERT_NE(dialog, nullptr);
      options(*dialog);
      second_ = std::make_unique<Later>(loop_, [this] {
        auto* next = dynamic_cast<CAviCompressionDialog*>(platform::Dialog::RunningModal());
        ASSERT_NE(next, nullptr);
        compression_(*next);
      });
      dialog->ClickButton(platform::kIdOkButton);
    });
  }

 private:
  platform::MessageLoop& loop_;
  std::function<void(CAviCompressionDialog&)> compression_;
  std::unique_ptr<Later> first_;
  std::unique_ptr<Later> second_;
};

}  // namespace testsupport
