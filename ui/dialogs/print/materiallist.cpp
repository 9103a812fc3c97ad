/*
 * Counts the distinct attribute texts of a drawing and puts the result out as text lines, as a
 * file or on printed pages. BuildMaterialList has the symbols exploded into the document, lets
 * CollectMaterials feed the attributes to AddMaterialName, and then deletes what was appended. The
 * table is kept sorted while it grows, so the output functions simply walk it from front to back.
 * MaterialListLines and PrintMaterialList take the entries as an argument and need no document.
 */
#include "ui/dialogs/print/materiallist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/entitytypes.h"
#include "core/records.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "platform/print/print.h"
#include "platform/system/stringtable.h"

namespace {

// Attributes that differ only from this character on are counted as one entry.
constexpr char kTextFontSuffix = 20;
constexpr int kMarkAppended = 0x80;
constexpr unsigned kStrCount = 64138;
constexpr unsigned kStrAttributeHeading = 64139;
constexpr unsigned kStrAttribute = 64225;
// Lines of a printed page: the header on line 3, its rule on line 4,
// entries from line 5, the footer below the last.
constexpr int kHeaderLine = 3;
constexpr int kFirstEntryLine = 5;
constexpr int kLinesReserved = 8;
constexpr int kFooterGap = 5;

// Byte-wise comparison of two texts.
int CompareBytes(const char* a, const std::string& b) {
  return std::strcmp(a, b.c_str()) < 0 ? -1 : (std::strcmp(a, b.c_str()) > 0 ? 1 : 0);
}

// The entry starts out all zero and at most 255 bytes are copied, so the last byte stays NUL even
// for the longest text.
MaterialCountEntry MakeEntry(const std::string& text) {
  MaterialCountEntry e{};
  e.count = 1;
  std::strncpy(e.text, text.c_str(), sizeof e.text - 1);
  return e;
}

// The format must take exactly one string; a result longer than 599 characters is cut.
std::string Printf(const char* format, const char* text) {
  char buffer[600];
  std::snprintf(buffer, sizeof buffer, format, text);
  return buffer;
}

}  // namespace

CHALVMat::CHALVMat(CHALVDoc* document) : document_(document), view_(document ? document->ActiveDrawingView() : nullptr) {}

// The limit is raised first and taken back when memory runs out, so after a failure capacity_ and
// the entries are as before.
int CHALVMat::GrowTable() {
  capacity_ += kGrowth;
  try {
    table_.reserve(static_cast<std::size_t>(capacity_));
  } catch (const std::bad_alloc&) {
    capacity_ -= kGrowth;
    return 0;
  }
  return 1;
}

// Works on the caller's string in place: it comes back cut, trimmed and at most 255 characters
// long. A text that ends up empty is counted like any other.
int CHALVMat::AddMaterialName(std::string& text) {
  if (const std::size_t cut = text.find(kTextFontSuffix); cut != std::string::npos) text.resize(cut);
  TrimSpaces(text);
  if (text.size() > sizeof(MaterialCountEntry::text) - 1) text.resize(sizeof(MaterialCountEntry::text) - 1);
  // Entries compare as unsigned bytes (strcmp's order).
  auto at = std::find_if(table_.begin(), table_.end(), [&text](const MaterialCountEntry& e) {
    // Stops at the first entry not below the text, which is either its match or the place for a
    // new one. With "A" and "C" in the table, "B" stops at "C" and goes in at index 1.
    return CompareBytes(e.text, text) >= 0;
  });
  if (at != table_.end() && CompareBytes(at->text, text) == 0) {
    ++at->count;
    return 1;
  }
  // Kept as an index because GrowTable may move the table, which would leave the iterator
  // dangling.
  const std::size_t index = static_cast<std::size_t>(at - table_.begin());
  if (Count() >= capacity_ && !GrowTable()) return 0;
  table_.insert(table_.begin() + static_cast<std::ptrdiff_t>(index), MakeEntry(text));
  return 1;
}

int CHALVMat::CollectMaterials() {
  // A second call starts from nothing, so its counts do not add to those of the first.
  table_.clear();
  capacity_ = kInitialCapacity;
  if (!document_) return 0;
  try {
    table_.reserve(static_cast<std::size_t>(capacity_));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const std::int32_t count = document_->GetEntityCount();
  for (std::int32_t i = 0; i < count; ++i) {
    // Just the document's own entities are looked at; attributes inside symbols are counted once
    // BuildMaterialList has exploded these.
    if (document_->GetEntityType(i) != kEntAttribute) continue;
    std::string text;
    document_->GetEntityTextCString(i, text);
    if (!AddMaterialName(text)) {
      // A partial list would show counts that are too low, so none is kept.
      table_.clear();
      return 0;
    }
  }
  return 1;
}

int CHALVMat::BuildMaterialList() {
  if (!document_) return 0;
  // The appended entities are told apart by index alone: with 10 before and 14 after the explode,
  // 10 to 13 are marked and deleted.
  const std::int32_t before = document_->GetEntityCount();
  const char symbolsOnly[] = {static_cast<char>(kEntSymbol), 0};
  ExplodeDocumentEntities(*document_, symbolsOnly, 0, 0, view_);
  // The result is held back until the end, so the appended entities are removed even when
  // collecting failed.
  const int built = CollectMaterials();
  const std::int32_t after = document_->GetEntityCount();
  if (after > before) {
    for (std::int32_t i = before; i < after; ++i) document_->SetEntityFlags(i, kMarkAppended);
    document_->DeleteMarkedEntities(kMarkAppended, 1);
  }
  return built;
}

bool CHALVMat::SaveList(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = true;
  // After the first failed write `ok` stays false and the remaining entries are skipped.
  for (const MaterialCountEntry& e : table_) ok = ok && std::fprintf(file, "%6d,%s\r\n", e.count, e.text) > 0;
  // fclose stands first so that the file is closed in either case; its result counts because
  // buffered data may fail to reach the disk only here.
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

std::vector<std::string> MaterialListLines(const std::vector<MaterialCountEntry>& entries) {
  std::vector<std::string> lines;
  char header[600];
  std::snprintf(header, sizeof header, "%6s  %-245s", platform::ResString(kStrCount, "Count").c_str(),
                platform::ResString(kStrAttributeHeading, "  Attribute").c_str());
  lines.emplace_back(header);
  lines.emplace_back(std::string(lines.front().size(), '-'));
  for (const MaterialCountEntry& e : entries) {
    char line[600];
    // A count takes at most 10 digits, so the longest line has 10 + 4 + 255 = 269 characters and
    // fits the buffer.
    std::snprintf(line, sizeof line, "%10d    %s", e.count, e.text);
    lines.emplace_back(line);
  }
  return lines;
}

bool PrintMaterialList(platform::PrintJob& job, const std::vector<MaterialCountEntry>& entries, int copies,
                       const std::function<bool()>& keepGoing) {
  const platform::PrinterMetrics& m = job.Metrics();
  copies = std::max(1, copies);
  for (int copy = 0; copy < copies; ++copy) {
    std::size_t next = 0;
    int page = 1;
    // The condition comes last so that an empty list still gives each copy one page with heading
    // and footer.
    do {
      if (!job.StartPage()) return false;
      platform::PrinterDC& dc = *job.Dc();
      const platform::TextMetrics tm = dc.DefaultTextMetrics();
      // Both values are at least 1 because the next line divides by them.
      const int L = std::max(1, tm.lineHeight), A = std::max(1, tm.averageWidth);
      const int N = m.horzRes / A, P = m.vertRes / L - kLinesReserved;
      // Texts start in column 9, which leaves N - 9 characters for a piece.
      const int pieceLength = std::max(1, N - 9);
      dc.SetBkMode(platform::kTransparent);
      const std::string count = Printf("%5s", platform::ResString(kStrCount, "Count").c_str());
      const std::string attribute = Printf("%-254s", platform::ResString(kStrAttribute, "Attribute").c_str());
      const int countLength = static_cast<int>(count.size());
      // With a five-letter word the heading ends at column 7 and the next starts at column 9,
      // right above the entries' numbers and texts.
      dc.TextLine((countLength + 2) * A, kHeaderLine * L, count, 0, 400, platform::kAlignRight);
      dc.TextLine((countLength + 4) * A, kHeaderLine * L, attribute);
      dc.SelectPen(platform::SolidPen(0, 1));
      dc.MoveTo(2 * A, (kHeaderLine + 1) * L + L / 2);
      dc.LineTo(N * A - 4 * A, (kHeaderLine + 1) * L + L / 2);
      int k = kFirstEntryLine;
      while (next < entries.size() && k <= P) {
        const MaterialCountEntry& e = entries[next];
        const std::string text(e.text);
        // Rounds up: 150 characters at 80 a piece give (150 + 79) / 80 = 2 pieces. An empty text
        // gives 0, raised to 1 so that its count still gets a line.
        const int pieces = std::max(1, static_cast<int>((text.size() + static_cast<std::size_t>(pieceLength) - 1) /
                                                        static_cast<std::size_t>(pieceLength)));
        // An entry that would run past the last line goes to the next page
        // whole (unless it is the page's first: then it cannot fit anywhere).
        if (k + pieces - 1 > P && k > kFirstEntryLine) break;
        char number[16];
        std::snprintf(number, sizeof number, "%5d", e.count);
        dc.TextLine(7 * A, k * L, number, 0, 400, platform::kAlignRight);
        for (int piece = 0; piece < pieces; ++piece) {
          const std::string part = text.substr(static_cast<std::size_t>(piece * pieceLength),
                                               static_cast<std::size_t>(pieceLength));
          dc.TextLine(9 * A, (k + piece) * L, part);
        }
        k += pieces;
        ++next;
        if (keepGoing && !keepGoing()) {
          // The open page is ended before the job is aborted.
          job.EndPage();
          job.AbortDoc();
          return false;
        }
      }
      char footer[32];
      std::snprintf(footer, sizeof footer, "- %d -", page);
      dc.TextLine(m.horzRes / 2, (P + kFooterGap) * L, footer, 0, 400, platform::kAlignCentre);
      if (!job.EndPage()) return false;
      ++page;
    } while (next < entries.size());
  }
  // The copies are all pages of one job, so it is ended once, after the last of them.
  return job.EndDoc();
}
