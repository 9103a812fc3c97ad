#pragma once
// The material list: every distinct attribute text of a drawing with the
// number of attributes carrying it (attributes inside symbols included),
// in byte order of the texts; saved as a .lst file or printed.
//
// Map:
// - MaterialCountEntry: one entry as the table keeps it (260 bytes).
// - CHALVMat: gathers the list of a document and saves it.
// - PrintMaterialList: the list on a print job, page by page.
// - MaterialListLines: the lines the list dialog shows.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CHALVDoc;
class CHALVView;
namespace platform {
class PrintJob;
}

#pragma pack(push, 1)
struct MaterialCountEntry {
  std::int32_t count;
  char text[256];  // NUL-terminated; attribute texts have at most 255 characters
};
#pragma pack(pop)
static_assert(sizeof(MaterialCountEntry) == 260);

class CHALVMat {
 public:
  static constexpr std::int32_t kInitialCapacity = 200;
  static constexpr std::int32_t kGrowth = 50;

  explicit CHALVMat(CHALVDoc* document);

  // The symbols' contents appended for the count, the list gathered, the
  // appended entities removed again; 1 when the list was built.
  int BuildMaterialList();
  // The list built and shown in its window over the main frame; 1 when the
  // window was shown, 0 when the list could not be built.
  int ShowMaterialList();
  // Counts every attribute of the drawing; 1, or 0 when memory ran out.
  int CollectMaterials();
  // Counts one attribute text (cut at its text-font suffix and trimmed);
  // 0 when the table could not grow.
  int AddMaterialName(std::string& text);
  int GrowTable();
  // Writes the .lst file: "%6d,%s" lines ending in CR LF; false when the
  // file cannot be written.
  bool SaveList(const std::string& path) const;

  const std::vector<MaterialCountEntry>& Entries() const { return table_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(table_.size()); }
  std::int32_t Capacity() const { return capacity_; }

 private:
  CHALVDoc* document_;
  CHALVView* view_;  // the active view when the list was made
  std::vector<MaterialCountEntry> table_;
  std::int32_t capacity_ = kInitialCapacity;
};

// The dialog's lines: the header, its rule of '-' and one line per entry.
std::vector<std::string> MaterialListLines(const std::vector<MaterialCountEntry>& entries);

// Prints the list `copies` times on an open job, pages numbered from 1 for
// each copy; `keepGoing` is asked after every entry (false cancels: the
// job is aborted). An entry whose pieces do not fit below the last line
// starts a new page. False when cancelled or a page failed.
bool PrintMaterialList(platform::PrintJob& job, const std::vector<MaterialCountEntry>& entries, int copies,
                       const std::function<bool()>& keepGoing);
