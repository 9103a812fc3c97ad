#pragma once
// The named views of the program (at most 16, kept for the whole run, in
// the order they were added) and their settings ("View Setting").

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>


#pragma pack(push, 1)
struct StoredView {
  static constexpr std::size_t kNameSize = 21;  // 20 characters and the terminator
  std::int32_t projection = 1;  // 1 parallel, 0 perspective
  double zoom = 1.0;
  double xAngle = 0.0;
  double yAngle = 0.0;
  double zAngle = 0.0;
  double viewReference[4] = {0.0, 0.0, 0.0, 1.0};
  double projectionReference[4] = {0.0, 0.0, 0.0, 1.0};  // the viewer position
  double back = 0.0;
  double front = 0.0;
  char name[kNameSize] = {};
};
#pragma pack(pop)
static_assert(sizeof(StoredView) == 4 + 8 * 14 + 21);

// The name a record carries (up to its terminator, at most 20 characters).
std::string StoredViewName(const StoredView& view);
void SetStoredViewName(StoredView& view, const std::string& name);

class StoredViewTable {
 public:
  static constexpr int kCapacity = 16;

  int Count() const { return count_; }
  // 1 with the record copied, 0 for an index out of range.
  int Get(int index, StoredView& out) const;
  // 1 appended; 0 when full or when the name is taken (case-sensitive).
  // nameTaken (when given) tells the second refusal apart.
  int Add(const StoredView& view, bool* nameTaken = nullptr);
  // 1 removed (the later records move down), 0 out of range.
  int Delete(int index);
  // The name is emptied first; 1 with it filled, 0 out of range.
  int GetName(int index, std::string& out) const;

  // Writes "nViewRec" and the keys of each record (numbered from 1); false
  // when a write failed.
  bool WriteSettings() const;

 private:
  std::array<StoredView, kCapacity> records_{};
  int count_ = 0;
};

// The records of the settings, in their order (the fourth components of
// the points stay 1).
std::vector<StoredView> ReadStoredViewSettings();
