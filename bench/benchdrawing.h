#pragma once
// Drawings of n entities for the benchmarks that open, save and paint them:
// a temporary folder, the application object with its main frame, the
// entity mix and one fixture that builds and saves each size once for the
// whole run. The fixture is shared by every benchmark file, so the run has
// one application object however many files use it.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/compounddoc.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"

namespace benchdrawing {

// A folder of its own under the system's temporary folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halv-native-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The application and main frame the document's appends and the pictures
// consult, with their settings files in a folder of the run's own.
struct BenchApp {
  BenchApp() {
    app.m_pMainWnd = &frame;
    app.BuildSettingsFilePaths(settings.path());
  }
  ~BenchApp() { app.m_pMainWnd = nullptr; }
  BenchFolder settings;
  CHALVApp app;
  CMainFrame frame;
};

// One drawing of n entities in a realistic mix: of every 20, 14 lines, two
// polylines of 8 points, two arcs, one text and one hatch.
inline void BuildMixedDrawing(CHALVDoc& doc, std::int32_t n) {
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  auto at = [&buffer](int i, double x, double y) { buffer[static_cast<std::size_t>(i)] = PointRecord{x, y, 0.0, 0.0, 0}; };
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i % 1000) * 3.0, y = static_cast<double>(i / 1000) * 3.0;
    switch (i % 20) {
      case 3:
      case 13:
        for (int k = 0; k < 8; ++k) at(k, x + 0.3 * k, y + ((k & 1) ? 0.5 : 0.0));
        doc.AddEntity(kEntVector, buffer.data(), 8, std::string(), 0);
        break;
      case 7:
      case 17:
        at(0, x + 1.0, y + 1.0), at(1, x + 2.0, y + 1.0), at(2, x + 1.0, y + 2.0);
        doc.AddEntity(kEntCircleArc, buffer.data(), 3, std::string(), 0);
        break;
      case 10:
        at(0, x, y), at(1, x + 2.0, y), at(2, x + 2.0, y + 0.5), at(3, x, y + 0.5);
        doc.AddEntity(kEntText3D, buffer.data(), 4, "Room " + std::to_string(i), 0);
        break;
      case 19:
        at(0, x, y), at(1, x + 2.0, y), at(2, x + 2.0, y + 2.0), at(3, x, y + 2.0), at(4, x, y);
        doc.AddEntity(kEntHatch, buffer.data(), 5, "ANSI31", 0);
        break;
      default:
        at(0, x, y), at(1, x + 2.5, y + 1.5);
        doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
        break;
    }
  }
}

// Everything one size needs, built once per size for the whole run:
// building 400,000 entities takes longer than saving them.
struct SizedDrawing {
  std::unique_ptr<CHALVDoc> doc;
  std::string savedFile;  // the drawing saved once, for the open benchmarks
};

class BenchDrawings {
 public:
  static BenchDrawings& Get() {
    std::unique_ptr<BenchDrawings>& fixture = Instance();
    if (!fixture) fixture.reset(new BenchDrawings());
    return *fixture;
  }
  // Ends the fixture (its drawings, application and main frame) while the
  // window system's per-thread state still exists: the run's main calls it
  // before returning, since the frame may hold widgets by then.
  static void Release() { Instance().reset(); }
  const BenchFolder& Folder() const { return files_; }

  // The drawing of n entities; null when it could not be built whole.
  SizedDrawing* Drawing(std::int32_t n) {
    SizedDrawing& d = drawings_[n];
    if (!d.doc) {
      d.doc = std::make_unique<CHALVDoc>();
      BuildMixedDrawing(*d.doc, n);
      d.savedFile = files_.File("open-" + std::to_string(n) + ".hv");
      CompoundDocument container(*d.doc);
      if (!container.SaveDocument(d.savedFile, SaveOptions())) d.savedFile.clear();
    }
    if (d.doc->GetEntityCount() != n || d.savedFile.empty()) return nullptr;
    return &d;
  }

  static ContainerSaveOptions SaveOptions() {
    ContainerSaveOptions options;
    options.switches = NativeSaveSwitches::FromApp(HalvApp());
    return options;
  }

 private:
  BenchDrawings() = default;
  static std::unique_ptr<BenchDrawings>& Instance() {
    static std::unique_ptr<BenchDrawings> fixture;
    return fixture;
  }
  BenchApp app_;
  BenchFolder files_;
  std::map<std::int32_t, SizedDrawing> drawings_;
};

// Benchmarks of windows (the clipboard, dialogs) need a window-system
// application; one for the run. False when another kind already exists.
inline bool EnsureWindowSystem() {
  if (platform::HaveApplicationObject()) return platform::HaveWindowSystem();
  static int argc = 1;
  static char name[] = "halv_bench";
  static char* argv[] = {name, nullptr};
  static auto* app = new platform::WindowSystemApplication(argc, argv);
  return app != nullptr && platform::HaveWindowSystem();
}

// Work for the end of the run, before the program's static objects go: a
// benchmark that keeps a main frame with windows in a static of its own
// ends it here (the window system's per-thread state is gone by the time
// the statics are destroyed). The run's main calls EndOfRun.
inline std::vector<std::function<void()>>& EndOfRunWork() {
  static std::vector<std::function<void()>> work;
  return work;
}
inline void AtEndOfRun(std::function<void()> work) { EndOfRunWork().push_back(std::move(work)); }
inline void EndOfRun() {
  for (auto it = EndOfRunWork().rbegin(); it != EndOfRunWork().rend(); ++it) (*it)();
  EndOfRunWork().clear();
}

// The run's one application object (the fixture's), for the benchmarks that
// keep drawings of their own.
inline CHALVApp& RunApp() {
  BenchDrawings::Get();
  return *HalvApp();
}

// Makes the drawing the main frame's active document for a scope.
class ActiveDocumentScope {
 public:
  explicit ActiveDocumentScope(CHALVDoc& doc) : frame_(*RunApp().m_pMainWnd) { frame_.SetActiveChildDocument(&doc); }
  ~ActiveDocumentScope() { frame_.SetActiveChildDocument(nullptr); }
  ActiveDocumentScope(const ActiveDocumentScope&) = delete;
  ActiveDocumentScope& operator=(const ActiveDocumentScope&) = delete;

 private:
  CMainFrame& frame_;
};

}  // namespace benchdrawing
