#pragma once
// The main frame: the program's one top-level window object. It owns the
// flags that modal boxes and long operations share and the work arrays that
// curve expansion borrows. Its window and control bars come with the window
// layer; this object can live without them.

#include <array>
#include <cstdint>
#include <optional>

#include "core/curves.h"
#include "core/pointbuffer.h"
#include "frame/hatchpatterns.h"
#include "platform/memory.h"
#include "view/draw/entitydrawstate.h"

class CHALVDoc;

class CMainFrame {
 public:
  // Number and size of the shared work blocks (5000 doubles each).
  static constexpr int kWorkBlockCount = 13;
  static constexpr std::size_t kWorkBlockBytes = 40000;
  static constexpr int kWorkDoubles = 5000;

  CMainFrame();
  ~CMainFrame();
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // True when every work block could be allocated.
  bool HasWorkBlocks() const;
  platform::MemHandle WorkBlock(int index) const { return m_workBlocks[static_cast<std::size_t>(index)]; }

  // The document of the active drawing window; null while no drawing window
  // is active (always so until the frame has child windows).
  CHALVDoc* GetActiveChildDocument() const { return m_pActiveDocument; }
  void SetActiveChildDocument(CHALVDoc* doc) { m_pActiveDocument = doc; }

  // Raised (1) while a modal dialog or message box is shown through the frame.
  std::int32_t m_nModal = 0;
  // Cancel request of long operations.
  std::int32_t m_nBreak = 0;
  // Stop request set by the view bar's repeat timer.
  std::int32_t m_nPendingStop = 0;
  // Input origin of the current command (0 menu, 1 accelerator, 4 macro, ...).
  std::uint16_t m_nInputOrigin = 0;
  // Set when the current command came from a file assigned to a key or menu item.
  std::int32_t m_bAssignedFile = 0;
  // Curve expansion state kept between calls (continuation, chain segment).
  CurveExpansionState m_curveState;
  // Hatch patterns from HVHATCH.SYS and the line-style dash patterns.
  PatternTables m_patternTables;
  // Program-wide drawing state of the entity drawers.
  EntityDrawState m_entityDrawState;
  // Point work buffer that entity drawing uses when its caller lends none
  // (made at its first use), and whether a drawing call holds it.
  std::optional<PointWorkBuffer> m_drawPointBuffer;
  bool m_bDrawPointBufferBusy = false;

 private:
  std::array<platform::MemHandle, kWorkBlockCount> m_workBlocks{};
  CHALVDoc* m_pActiveDocument = nullptr;
};

// Raises the frame's modal flag for a scope and restores its previous value.
class ModalScope {
 public:
  explicit ModalScope(CMainFrame* frame) : frame_(frame), saved_(frame ? frame->m_nModal : 0) {
    if (frame_) frame_->m_nModal = 1;
  }
  ~ModalScope() {
    if (frame_) frame_->m_nModal = saved_;
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  CMainFrame* frame_;
  std::int32_t saved_;
};
