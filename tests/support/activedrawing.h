#pragma once
// A fresh drawing with one view, made the frame's active drawing while the
// scope lives, as a child frame's activation makes it.

#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace testsupport {

class ActiveDrawingScope {
 private:
  CMainFrame& frame_;

 public:
  explicit ActiveDrawingScope(CMainFrame& frame) : frame_(frame), view(&doc) {
    doc.ResetDocument();
    doc.AddView(&view);
    frame_.SetActiveChildDocument(&doc);
    frame_.SetActiveChildView(&view);
  }
  ~ActiveDrawingScope() {
    frame_.SetActiveChildView(nullptr);
    frame_.SetActiveChildDocument(nullptr);
    doc.RemoveView(&view);
  }
  ActiveDrawingScope(const ActiveDrawingScope&) = delete;
  ActiveDrawingScope& operator=(const ActiveDrawingScope&) = delete;

  CHALVDoc doc;
  CHALVView view;
};

}  // namespace testsupport
