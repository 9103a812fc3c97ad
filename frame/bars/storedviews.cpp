// The table of named views and its settings.

#include "frame/bars/storedviews.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "app/coresettings.h"
#include "core/entitytypes.h"

namespace {

constexpr std::string_view kSection = "View Setting";

std::string Key(const char* stem, int number) { return std::string(stem) + std::to_string(number); }

std::string FormatDouble(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// The first number of the key's text; a missing key or a text that starts
// with no number reads as 0.
double ReadDouble(const char* stem, int number) {
  double value = 0.0;
  ParseDoubleList(ReadIniString(kSection, Key(stem, number)), std::span<double>(&value, 1));
  return value;
}

// A record with every field 0 (a new record starts parallel, at zoom 1,
// with points of weight 1).
StoredView ZeroedStoredView() {
  StoredView v;
  v.projection = 0;
  v.zoom = 0.0;
  v.viewReference[3] = 0.0;
  v.projectionReference[3] = 0.0;
  return v;
}

double* ViewReference(StoredView& v) { return v.viewReference; }
double* ProjectionReference(StoredView& v) { return v.projectionReference; }

// Each key of a record's doubles and where it goes: a field, or a
// component of one of the two points.
struct DoubleSlot {
  const char* stem;
  double& (*at)(StoredView&);
};
constexpr DoubleSlot kDoubleSlots[] = {
    {"viewZoom", [](StoredView& v) -> double& { return v.zoom; }},
    {"viewXAngle", [](StoredView& v) -> double& { return v.xAngle; }},
    {"viewYAngle", [](StoredView& v) -> double& { return v.yAngle; }},
    {"viewZAngle", [](StoredView& v) -> double& { return v.zAngle; }},
    {"viewVRPX", [](StoredView& v) -> double& { return ViewReference(v)[0]; }},
    {"viewVRPY", [](StoredView& v) -> double& { return ViewReference(v)[1]; }},
    {"viewVRPZ", [](StoredView& v) -> double& { return ViewReference(v)[2]; }},
    {"viewPRPX", [](StoredView& v) -> double& { return ProjectionReference(v)[0]; }},
    {"viewPRPY", [](StoredView& v) -> double& { return ProjectionReference(v)[1]; }},
    {"viewPRPZ", [](StoredView& v) -> double& { return ProjectionReference(v)[2]; }},
    {"viewBack", [](StoredView& v) -> double& { return v.back; }},
    {"viewFront", [](StoredView& v) -> double& { return v.front; }},
};

}  // namespace

std::string StoredViewName(const StoredView& view) {
  return std::string(view.name, strnlen(view.name, StoredView::kNameSize - 1));
}

void SetStoredViewName(StoredView& view, const std::string& name) {
  std::memset(view.name, 0, sizeof view.name);
  std::memcpy(view.name, name.data(), std::min(name.size(), StoredView::kNameSize - 1));
}

int StoredViewTable::Get(int index, StoredView& out) const {
  if (index < 0 || index >= count_) return 0;
  out = records_[static_cast<std::size_t>(index)];
  return 1;
}

int StoredViewTable::Add(const StoredView& view, bool* nameTaken) {
  if (nameTaken) *nameTaken = false;
  if (count_ >= kCapacity) return 0;
  const std::string name = StoredViewName(view);
  for (int i = 0; i < count_; ++i) {
    if (StoredViewName(records_[static_cast<std::size_t>(i)]) == name) {
      if (nameTaken) *nameTaken = true;
      return 0;
    }
  }
  StoredView& slot = records_[static_cast<std::size_t>(count_)];
  slot = view;
  slot.name[StoredView::kNameSize - 1] = '\0';
  ++count_;
  return 1;
}

int StoredViewTable::Delete(int index) {
  if (index < 0 || index >= count_) return 0;
  for (int i = index; i + 1 < count_; ++i)
    records_[static_cast<std::size_t>(i)] = records_[static_cast<std::size_t>(i + 1)];
  --count_;
  records_[static_cast<std::size_t>(count_)] = StoredView{};
  return 1;
}

int StoredViewTable::GetName(int index, std::string& out) const {
  out.clear();
  if (index < 0 || index >= count_) return 0;
  out = StoredViewName(records_[static_cast<std::size_t>(index)]);
  return 1;
}

bool StoredViewTable::WriteSettings() const {
  IniBatch batch;
  bool ok = WriteIniInt(kSection, "nViewRec", count_);
  for (int i = 0; i < count_; ++i) {
    StoredView view = records_[static_cast<std::size_t>(i)];
    const int number = i + 1;
    ok = WriteIniInt(kSection, Key("viewProj", number), view.projection) && ok;
    for (const DoubleSlot& slot : kDoubleSlots)
      ok = WriteIniString(kSection, Key(slot.stem, number), FormatDouble(slot.at(view))) && ok;
    ok = WriteIniString(kSection, Key("viewName", number), StoredViewName(view)) && ok;
  }
  // Keys of records deleted since an earlier write would come back.
  for (int number = count_ + 1; number <= kCapacity; ++number) {
    RemoveIniKey(kSection, Key("viewProj", number));
    for (const DoubleSlot& slot : kDoubleSlots) RemoveIniKey(kSection, Key(slot.stem, number));
    RemoveIniKey(kSection, Key("viewName", number));
  }
  return batch.Commit() && ok;
}

std::vector<StoredView> ReadStoredViewSettings() {
  std::vector<StoredView> views;
  const IniBatch batch;
  const int count = ReadIniInt(kSection, "nViewRec", 0);
  for (int number = 1; number <= count; ++number) {
    // What the record's keys do not give is 0, not the defaults of a new
    // record: a view saved without its zoom comes back as it was saved.
    StoredView view = ZeroedStoredView();
    view.projection = ReadIniInt(kSection, Key("viewProj", number), 0);
    for (const DoubleSlot& slot : kDoubleSlots) slot.at(view) = ReadDouble(slot.stem, number);
    SetStoredViewName(view, ReadIniString(kSection, Key("viewName", number)));
    views.push_back(view);
  }
  return views;
}
