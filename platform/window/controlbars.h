#pragma once
// The frame's dock areas for control bars: each bar sits in a tool bar of
// its own, docked along one of the main window's four sides (in rows from
// the edge inwards) or floating in a small window of its own. The layout of
// every bar (side, row, order in its row, floating rectangle, visibility)
// can be read, applied and kept per bar id in the per-user settings store.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/system/usersettings.h"
#include "platform/window/window.h"

namespace platform {

enum class DockSide : int { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
// Sides a bar may be docked at (or-ed).
inline constexpr unsigned kDockTop = 1;
inline constexpr unsigned kDockBottom = 2;
inline constexpr unsigned kDockLeft = 4;
inline constexpr unsigned kDockRight = 8;
inline constexpr unsigned kDockAny = 15;

inline bool IsVerticalSide(DockSide side) { return side == DockSide::kLeft || side == DockSide::kRight; }

struct BarPlacement {
  int id = 0;
  bool visible = true;
  bool floating = false;
  DockSide side = DockSide::kTop;  // docked: its side; floating: where it docked last
  int row = 0;                     // docked: rows counted from the window's edge
  int order = 0;                   // docked: place in its row, from the left or top
  Rect floatRect;                  // floating: the window's rectangle on the screen
  bool operator==(const BarPlacement&) const = default;
};

// The layout under a name ("General"): sections "<name>-Summary" (key
// "Bars", the count) and "<name>-Bar<i>" per bar (keys "BarID", "Visible",
// "Floating", "Side", "Row", "Order", "Left", "Top", "Right", "Bottom").
// Writing replaces what was kept under the name before.
bool WriteBarPlacements(UserSettings& store, std::string_view name, const std::vector<BarPlacement>& bars);
// What is kept under the name; empty when nothing is. Sides out of range
// read as the top.
std::vector<BarPlacement> ReadBarPlacements(const UserSettings& store, std::string_view name);

class BarDocks {
 public:
  // While one lives, the window's layout is not redone for every bar that
  // is docked, floated, shown or hidden (with many bars each redo lays out
  // all of them), but once at its end. Placements still see every bar where
  // it is. Pauses may nest.
  class LayoutPause {
   public:
    explicit LayoutPause(BarDocks& docks);
    ~LayoutPause();
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

   private:
    BarDocks& docks_;
  };

  explicit BarDocks(FrameWindow& frame);
  ~BarDocks();
  BarDocks(const BarDocks&) = delete;
  BarDocks& operator=(const BarDocks&) = delete;

  // Docks the bar at the end of the innermost row of the side (a bar new to
  // the docks starts a new row there), allowed on the given sides from now.
  void Dock(ControlBarWindow& bar, DockSide side, unsigned allowedSides = kDockAny);
  // Floats the bar with its window's top left at the screen point.
  void Float(ControlBarWindow& bar, int x, int y);
  void Show(ControlBarWindow& bar, bool show);
  // Takes the bar out of the docks (it stands alone again).
  void Remove(ControlBarWindow& bar);
  bool Holds(const ControlBarWindow& bar) const;
  bool IsFloating(const ControlBarWindow& bar) const;
  bool IsVisible(const ControlBarWindow& bar) const;
  // The side a docked bar is on (floating: where it docked last).
  DockSide SideOf(const ControlBarWindow& bar) const;
  // The bar's window rectangle on the screen (floating or docked).
  Rect WindowRectOf(const ControlBarWindow& bar) const;

  // Called with true when a bar goes to a left or right side (or floats in
  // a column) and false when it goes back to a row, so that it can lay its
  // buttons out for the new orientation.
  void SetOrientationHandler(ControlBarWindow& bar, std::function<void(bool vertical)> handler);

  std::optional<BarPlacement> Placement(const ControlBarWindow& bar) const;
  std::vector<BarPlacement> Placements() const;
  // Puts every bar the list names (by id) where the list says; bars not
  // named stay as they are.
  void Apply(const std::vector<BarPlacement>& placements);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
