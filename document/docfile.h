#pragma once
// The drawing's file life outside the document class: the document as the
// auto-save pass sees it, and the pass over a set of open drawings.

#include <span>

#include "app/apphelpers.h"

class CHALVDoc;
class CMainFrame;

// A drawing as auto-save sees it (a view on the document, not an owner).
class DocumentAutoSaveTarget final : public AutoSaveTarget {
 public:
  explicit DocumentAutoSaveTarget(CHALVDoc& doc) : m_doc(doc) {}
  bool IsModified() const override;
  int RunningCommand() const override;
  bool AutoSave() override;
  void MarkAutoSaved() override;

 private:
  CHALVDoc& m_doc;
};

// The main frame's auto-save step over the given drawings.
AutoSaveIdleResult RunDocumentAutoSave(CMainFrame& frame, std::span<CHALVDoc* const> documents);
