/*
 * Puts the program on the user's session bus and turns clients' calls into work on the program and
 * its drawings. Start connects, builds the application object, serves the registry and hooks up
 * the bus callbacks; the calls then reach AppApplicationHost or AppDocumentHost, which read state
 * directly or run, post and start commands through the frame. A drawing's host and object are made
 * together when ObjectFor is first asked, and stay in a map until DocumentGoing removes them. They
 * hold references to the drawing, so DocumentGoing has to come before the drawing is destroyed.
 * Commands share the program's error code and its pointer to the current parameters.
 */
#include "automation/host/automationserver.h"

#include <utility>

#include "app/autoparameter.h"
#include "app/commandids.h"
#include "app/commandnames.h"
#include "app/halvapp.h"
#include "automation/activeobject.h"
#include "automation/applicationobject.h"
#include "automation/documentobject.h"
#include "automation/host/appdocumentgroups.h"
#include "automation/host/autoparameterobject.h"
#include "automation/objectregistry.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "platform/system/paths.h"
#include "platform/system/trace.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace automation {

namespace {

constexpr std::uint16_t kCmdNew = 57600;
constexpr std::uint16_t kCmdPointSelectMode = 10002;
constexpr std::uint16_t kCmdSelectMode3D = 10001;
constexpr std::uint16_t kCmdClose = 10387;
constexpr std::uint16_t kCmdLibraryClose = 57602;
constexpr std::uint16_t kCmdMailDrawing = 10422;
constexpr std::uint16_t kCmdMailAllDrawings = 10423;
// DrawSelectionHandles' erasing mode and ClearSelection's everything.
constexpr int kEraseSelectionMarkers = 2;
constexpr int kDeselectAll = 1;

CHALVView* FirstViewOf(const CHALVDoc& doc) {
  // The position is a cursor that the drawing hands out and NextViewOrNull takes. The callers test
  // the result for null, which covers a drawing without views.
  std::ptrdiff_t position = doc.GetFirstViewPosition();
  return doc.NextViewOrNull(position);
}

}  // namespace


// The application object's side in the program.
class AppApplicationHost : public ApplicationHost {
 public:
  AppApplicationHost(CHALVApp& app, AutomationServer& server, std::unique_ptr<CAutoParameterObject>& closeParameters)
      : app_(app), server_(server), closeParameters_(closeParameters) {}

  bool TakesChanges() const override {
    const CMainFrame* frame = app_.m_pMainWnd;
    // Changes are refused without a frame, while a modal state is counted, and while the frame's
    // routing has commands locked.
    return frame && frame->m_nModal == 0 && !frame->m_routing.commandsLocked;
  }
  std::int16_t GetErrorCode() const override { return static_cast<std::int16_t>(app_.m_automation.errorCode); }
  void SetErrorCode(std::int16_t code) override { app_.m_automation.errorCode = code; }

  bool MainWindowVisible() const override { return Window() && Window()->IsVisible(); }
  void ShowMainWindow(bool show) override {
    if (!Window()) return;
    if (show) Window()->Show();
    else Window()->Hide();
  }
  void BringMainWindowToTop() override {
    if (!Window()) return;
    platform::WindowPlacement placement = Window()->GetPlacement();
    // The placement is written back just when the window is minimized; a window already open keeps
    // its place and is simply activated.
    if (placement.minimized) {
      placement.minimized = false;
      Window()->SetPlacement(placement);
    }
    Window()->Activate();
  }
  void CloseMainWindow() override {
    // Posted, so the client's call can return before the window begins to close.
    if (app_.m_pMainWnd) app_.m_messageLoop.PostMessage(app_.m_pMainWnd->Handle(), platform::kWmClose, 0, 0);
  }
  WindowRect MainWindowRect() const override {
    if (!Window()) return {};
    // The rectangle of the normal state, so a minimized or maximized window reports the place it
    // would be restored to.
    const platform::Rect r = Window()->GetPlacement().normal;
    return {r.left, r.top, r.Width(), r.Height()};
  }
  void MoveMainWindow(const WindowRect& rect) override {
    if (!Window()) return;
    platform::WindowPlacement placement = Window()->GetPlacement();
    // Turns position and size into edges: left 100 and width 800 give right 900. The minimized and
    // maximized flags stay as read, so a maximized window remains so and takes the new rectangle
    // as its normal one.
    placement.normal = {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
    Window()->SetPlacement(placement);
  }
  void MainWindowCommand(WindowCommand command) override {
    if (!Window()) return;
    platform::WindowPlacement placement = Window()->GetPlacement();
    // Both flags are set anew from the command, so they can't both be on, and a command that is
    // neither of the two clears both and gives the normal window.
    placement.minimized = command == WindowCommand::kMinimize;
    placement.maximized = command == WindowCommand::kMaximize;
    Window()->SetPlacement(placement);
  }
  void RestoreWindowPlacement() override { app_.RestoreWindowPlacement(); }
  std::string ProgramFile() const override { return platform::ProgramPath(); }

  bool PointSelectMode() const override { return app_.m_nPointSelect != 0; }
  void SetPointSelectMode(bool on) override {
    // With a drawing its own toggle redraws the selection in the new mode.
    if (ActiveDocumentOfFrame()) app_.PostFrameCommand(kCmdPointSelectMode);
    else app_.m_nPointSelect = on ? 1 : 0;
  }
  bool SelectMode2D() const override { return app_.m_n2DSelect != 0; }
  void SetSelectMode2D(bool twoD) override {
    // With a drawing open the switch is a posted command, so SelectMode2D may still give the old
    // mode right after this returns.
    if (ActiveDocumentOfFrame()) {
      app_.PostFrameCommand(twoD ? kCmdSelectMode2D : kCmdSelectMode3D);
      return;
    }
    // Without a drawing the flag and its two copies are written directly and together, so they
    // can't disagree.
    app_.m_n2DSelect = app_.m_n2DSelectCopy1 = app_.m_n2DSelectCopy2 = twoD ? 1 : 0;
  }
  // Nothing embeds the program's drawings here.
  int OperationMode() const override { return 0; }

  // An empty name is passed on with the second argument true, any other name with false.
  void OpenDrawing(const std::string& name) override { app_.OpenDrawingByName(name, name.empty()); }
  void NewDrawing() override { app_.PostFrameCommand(kCmdNew); }
  void SaveSettings(unsigned groups) override { app_.SaveSettings(groups); }

  AutomationObject* ActiveDocument() override { return server_.ObjectFor(ActiveDocumentOfFrame()); }
  bool ActivateDocument(AutomationObject* object) override {
    // An object that belongs to no open drawing gives null here, and the null runs through the
    // next two lines to the false return.
    CHALVDoc* doc = server_.DocumentOf(object);
    CHALVView* view = doc ? FirstViewOf(*doc) : nullptr;
    CHALVFrame* child = view && app_.m_pDocTemplate ? app_.m_pDocTemplate->FrameOfView(view) : nullptr;
    if (!child || !child->Window() || !Window()) return false;
    Window()->ActivateChild(*child->Window());
    // The projection combo follows the view that has just come forward, so it is matched after the
    // activation.
    view->SyncProjectionCombo();
    return true;
  }
  int DocumentCount() override {
    // Gives 0 when the frame has no active drawing, whatever the template's own count says.
    if (!ActiveDocumentOfFrame() || !app_.m_pDocTemplate) return 0;
    return static_cast<int>(app_.m_pDocTemplate->DocumentCount());
  }
  AutomationObject* Document(int n) override {
    // Clients count from 1: with three drawings 1 to 3 are valid, and 3 reads index 2. The test
    // for n below 1 comes before the unsigned cast, where 0 would turn into a huge index.
    if (!app_.m_pDocTemplate || n < 1 || n > static_cast<int>(app_.m_pDocTemplate->DocumentCount())) return nullptr;
    return server_.ObjectFor(app_.m_pDocTemplate->Document(static_cast<std::size_t>(n - 1)));
  }
  bool CloseDocument(AutomationObject* object, bool saveChanges, const std::string& fileName) override;

 private:
  platform::FrameWindow* Window() const { return app_.m_pMainWnd ? app_.m_pMainWnd->Window() : nullptr; }
  CHALVDoc* ActiveDocumentOfFrame() const { return app_.m_pMainWnd ? app_.m_pMainWnd->GetActiveChildDocument() : nullptr; }

  CHALVApp& app_;
  AutomationServer& server_;
  // The parameters of the last Close run here: alive until the next one,
  // since the close is posted, not waited for.
  std::unique_ptr<CAutoParameterObject>& closeParameters_;
};

// A drawing's side: the command path of one drawing.
class AppDocumentHost : public DocumentHost {
 public:
  // `registry`: where the drawing's clients' new objects go (null: none are made).
  AppDocumentHost(CHALVApp& app, CHALVDoc& doc, ObjectRegistry* registry = nullptr)
      : app_(app),
        doc_(doc),
        registry_(registry),
        input_(MakeAppDocumentInput(app, doc, registry)),
        settings_(MakeAppDocumentSettings(app, doc, registry)),
        entities_(MakeAppDocumentEntities(app, doc, registry)),
        windows_(MakeAppDocumentWindows(app, doc, registry)) {}

  DocumentInput* Input() override { return input_.get(); }
  DocumentSettings* Settings() override { return settings_.get(); }
  DocumentEntities* Entities() override { return entities_.get(); }
  DocumentWindows* Windows() override { return windows_.get(); }

  bool TakesChanges() const override {
    const CMainFrame* frame = app_.m_pMainWnd;
    return frame && frame->m_nModal == 0 && !frame->m_routing.commandsLocked;
  }
  // The parameters get the program's pointer so that their destructor can clear
  // m_pAutomationParameter if it still points at them.
  std::unique_ptr<CommandParameters> MakeParameters() override { return std::make_unique<CAutoParameterObject>(&app_); }
  std::uint16_t CommandIdFromName(const std::string& name) override {
    // The leading :: is needed: without it the name finds this member, which takes one argument,
    // and hides the global function.
    return ::CommandIdFromName(name.c_str(), 0);
  }
  std::int16_t SetPoint(double x, double y, double z) override {
    doc_.m_nReturnValue = 0;
    // Cleared before the command starts, so the number returned at the end doesn't carry over from
    // an earlier call.
    doc_.m_nPendingInput = 0;
    const double* origin = doc_.GetOrigin();
    const double unit = doc_.m_dDrawingUnit;
    // The client's coordinates are in drawing units from the drawing's origin. With origin x 10
    // and unit 25.4, x = 2 becomes 10 + 2 * 25.4 = 60.8. The point has to be stored before
    // StartCommand.
    doc_.m_automationPoint = PointRecord{origin[0] + x * unit, origin[1] + y * unit, origin[2] + z * unit, 1.0, 0};
    BringForward();
    app_.StartCommand(&doc_, kCmdAutomationPoints, CHALVDoc::kStartByAutomation);
    return static_cast<std::int16_t>(doc_.m_nPendingInput);
  }
  std::int16_t EnteredPointCount() override { return static_cast<std::int16_t>(doc_.m_nEnteredPoints); }
  std::int32_t EntityCount() override { return doc_.GetEntityCount(); }
  bool IsModified() override { return doc_.IsModified(); }
  bool IsAnythingSelected() override { return doc_.GetSelectionListCount() > 0; }
  std::int32_t SelectedCount() override { return doc_.CountSelected(); }
  std::int16_t ClearSelection() override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
    if (doc_.CountSelected() > 0) {
      // The handles are erased while the selection still lists what they belong to; after
      // ClearSelection that list is gone.
      doc_.DrawSelectionHandles(kEraseSelectionMarkers);
      doc_.ClearSelection(kDeselectAll);
    }
    return static_cast<std::int16_t>(doc_.m_nPendingInput);
  }
  Reply NewAutoParameter(const Caller& caller) override {
    // The short-lived host that CloseDocument makes has no registry, so this is a real case.
    if (!registry_) return Reply::Error(platform::bus::kErrorFailed, "No objects are made here");
    // The registry takes ownership and files the object under the client's unique bus name. An
    // empty path means it was not taken.
    const std::string path = registry_->AddHelper(std::make_unique<CAutoParameterObject>(&app_), caller.uniqueName);
    if (path.empty())
      return Reply::Error(platform::bus::kErrorLimitsExceeded, "The client holds the most objects it may hold.");
    return Reply::Of({ObjectPath{path}});
  }
  std::int16_t RunAutomationCommand(std::uint16_t id, CommandParameters* parameters) override {
    app_.m_automation.errorCode = 0;
    // Null parameters, or parameters of another class, both give null here, and the command then
    // runs without any.
    auto* own = dynamic_cast<CAutoParameterObject*>(parameters);
    CAutoParameter* given = own ? &own->parameters : nullptr;
    // Written even when null, so a command can't pick up the parameters of the one before. The
    // pointer stays set after this method returns, and the object's destructor clears it.
    app_.m_pAutomationParameter = given;
    // The drawing's dialog switch changes just when the client has set showCmdLine; otherwise the
    // earlier setting stands.
    if (given && given->showCmdLine.given != 0) doc_.m_bDialogsAllowed = given->showCmdLine.value != 0;
    BringForward();
    CMainFrame* frame = app_.m_pMainWnd;
    if (!frame) return kStatusNotNow;
    // Both close commands end as kCmdClose. The message names no drawing, so BringForward above
    // has to make this one the active one first. The 0 returned means posted, not closed.
    if (id == kCmdClose || id == kCmdLibraryClose) {
      // The drawing goes away: posted, not waited for.
      app_.m_messageLoop.PostMessage(frame->Handle(), platform::kWmCommand,
                                     platform::MakeCommandWParam(kCmdClose, platform::kOriginAutomation), 0);
      return 0;
    }
    // These two are answered with 0 and are not run.
    if (id == kCmdMailDrawing || id == kCmdMailAllDrawings) return 0;
    std::uint16_t status = 0;
    frame->RunCommandAndWait(&doc_, id, status);
    // A busy status becomes the error code. Any other status is dropped, and the client gets the
    // error code as the command left it, which is 0 if nothing was set since the start.
    if (status == kAutomationStatusBusy) app_.m_automation.errorCode = kAutomationStatusBusy;
    return static_cast<std::int16_t>(app_.m_automation.errorCode);
  }

 private:
  // The drawing's window comes forward before its command runs.
  void BringForward() {
    CMainFrame* frame = app_.m_pMainWnd;
    platform::FrameWindow* window = frame ? frame->Window() : nullptr;
    if (!window) return;
    window->Show();
    CHALVView* view = FirstViewOf(doc_);
    CHALVFrame* child = view && app_.m_pDocTemplate ? app_.m_pDocTemplate->FrameOfView(view) : nullptr;
    // The child window is switched just when another drawing is active. Without that test, a user
    // working in this drawing's second view would be thrown back to its first.
    if (child && child->Window() && frame->GetActiveChildDocument() != &doc_) window->ActivateChild(*child->Window());
  }

  CHALVApp& app_;
  CHALVDoc& doc_;
  ObjectRegistry* registry_;
  std::unique_ptr<DocumentInput> input_;
  std::unique_ptr<DocumentSettings> settings_;
  std::unique_ptr<DocumentEntities> entities_;
  std::unique_ptr<DocumentWindows> windows_;
};

// Members are destroyed from the last to the first, so the drawings' objects go before the
// registry they refer to. Keep that order when adding a member.
struct AutomationServer::Impl {
  // The object refers to the host, so the host is declared first and destroyed last.
  struct DocumentEntry {
    std::unique_ptr<AppDocumentHost> host;
    std::unique_ptr<DocumentObject> object;
    std::string path;
  };

  CHALVApp* app = nullptr;
  std::unique_ptr<platform::bus::SessionBus> bus;
  ObjectRegistry registry;
  std::unique_ptr<AppApplicationHost> applicationHost;
  std::unique_ptr<CHVAPP> application;
  std::unique_ptr<ActiveObjectStack> stack;
  std::unique_ptr<ActiveObjectRegistrar> registrar;
  std::map<CHALVDoc*, DocumentEntry> documents;
  std::unique_ptr<CAutoParameterObject> closeParameters;  // see AppApplicationHost
  std::function<void()> busGone;
};

bool AppApplicationHost::CloseDocument(AutomationObject* object, bool saveChanges, const std::string& fileName) {
  CHALVDoc* doc = server_.DocumentOf(object);
  if (!doc) return false;
  auto own = std::make_unique<CAutoParameterObject>(&app_);
  own->parameters.saveChanges.Set(saveChanges ? 1 : 0);
  own->parameters.fileName.Set(fileName);
  // The host is a temporary and is gone after this line. That is enough because the close is just
  // posted, but the parameters must live on until it is handled.
  AppDocumentHost(app_, *doc).RunAutomationCommand(kCmdClose, own.get());
  // Frees the parameters of the previous close. The program already points at the new ones, so the
  // old object's destructor leaves that pointer alone.
  closeParameters_ = std::move(own);
  return true;
}

// ---- AutomationServer ----

AutomationServer::AutomationServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<AutomationServer> AutomationServer::Start(CHALVApp& app, std::string* whyNot) {
  auto impl = std::make_unique<Impl>();
  impl->app = &app;
  impl->bus = platform::bus::SessionBus::Connect(whyNot);
  // No bus means no server; Connect has been handed whyNot for the reason.
  if (!impl->bus) return nullptr;
  std::unique_ptr<AutomationServer> server(new AutomationServer(std::move(impl)));
  // The callbacks below capture the Impl, not the server. It stays at one address on the heap
  // while the owning pointer is handed to the caller.
  Impl& s = *server->impl_;
  s.applicationHost = std::make_unique<AppApplicationHost>(app, *server, s.closeParameters);
  s.application = std::make_unique<CHVAPP>(*s.applicationHost, s.registry);
  s.registry.SetApplication(s.application.get());
  SetClientHoldUndos(app, s.registry.Holds());
  // The objects are served before the name is asked for, so a client that finds the name also
  // finds them. If this fails the half-built server is destroyed on return, and its destructor
  // copes with the missing stack and registrar.
  if (!s.bus->Serve(kRootPath, s.registry)) {
    if (whyNot) *whyNot = "the objects could not be served on the session bus";
    return nullptr;
  }
  // Every copy waits in the queue; the first one answers.
  if (s.bus->RequestName(kApplicationName, 0) == platform::bus::NameRequest::kFailed)
    platform::Trace("automation: could not queue for %s\n", kApplicationName);
  s.stack = std::make_unique<ActiveObjectStack>(*s.bus, kActiveDocumentName);
  // The registrar reports the active drawing through this function, which hands it on to the
  // registry.
  s.registrar = std::make_unique<ActiveObjectRegistrar>(
      *s.stack, [&s](AutomationObject* document) { s.registry.SetActiveDocument(document); });
  s.stack->WatchChanges([&s] { s.registrar->OnBroadcast(); });
  // The caller's name is the same kind of key that NewAutoParameter files its objects under.
  s.bus->OnCallerGone([&s](const std::string& caller) { s.registry.ClientGone(caller); });
  // The handler is looked up when the bus goes, so OnBusGone can be called after Start, and
  // without one nothing happens.
  s.bus->OnDisconnected([&s] {
    if (s.busGone) s.busGone();
  });
  return server;
}

AutomationServer::~AutomationServer() {
  // The registrar forgets its drawing before the drawings' objects go.
  impl_->registrar.reset();
  // The stack was built on the bus and goes before it. With the bus gone too, its callbacks can't
  // reach an Impl that is being taken apart.
  impl_->stack.reset();
  impl_->bus.reset();
  // The program outlives the server and must not keep a pointer into parameters that are freed
  // with the Impl. A pointer to some other object's parameters is left as it is.
  if (impl_->app && impl_->closeParameters && impl_->app->m_pAutomationParameter == &impl_->closeParameters->parameters)
    impl_->app->m_pAutomationParameter = nullptr;
}

AutomationObject* AutomationServer::ObjectFor(CHALVDoc* doc) {
  // A drawing the template does not list gets no object, even if one was made for it earlier.
  if (!doc || !impl_->app->m_pDocTemplate || impl_->app->m_pDocTemplate->IndexOf(doc) < 0) return nullptr;
  auto found = impl_->documents.find(doc);
  if (found == impl_->documents.end()) {
    Impl::DocumentEntry entry;
    entry.host = std::make_unique<AppDocumentHost>(*impl_->app, *doc, &impl_->registry);
    entry.object = std::make_unique<DocumentObject>(*entry.host, impl_->registry);
    entry.path = impl_->registry.AddDocument(*entry.object);
    // Moving the entry moves just the owning pointers; host and object keep their addresses, so
    // the references between them and in the registry stay good.
    found = impl_->documents.emplace(doc, std::move(entry)).first;
  }
  return found->second.object.get();
}

CHALVDoc* AutomationServer::DocumentOf(const AutomationObject* object) const {
  // Compares addresses and never follows the pointer given, so null or an object of another kind
  // simply finds nothing.
  for (const auto& [doc, entry] : impl_->documents)
    if (entry.object.get() == object) return doc;
  return nullptr;
}

void AutomationServer::DocumentGoing(CHALVDoc* doc) {
  const auto found = impl_->documents.find(doc);
  if (found == impl_->documents.end()) return;
  // The registrar and the registry let go of the object before the erase frees it. A drawing no
  // client or view ever asked about has no entry and has returned above.
  impl_->registrar->Revoke(found->second.object.get());
  impl_->registry.RemoveDocument(*found->second.object);
  impl_->documents.erase(found);
}

void AutomationServer::ViewActivated(CHALVDoc* doc) {
  // Makes the drawing's object if there is none yet, since the active drawing must have one to
  // register.
  if (AutomationObject* object = ObjectFor(doc)) impl_->registrar->Register(object);
}

void AutomationServer::AppActivated(bool active) {
  if (active) impl_->registrar->OnAppActivate();
  else impl_->registrar->OnAppDeactivate();
}

void AutomationServer::UserPressed() {
  // When this copy is on top already nothing is sent, so ordinary clicks cause no traffic between
  // the copies.
  if (!impl_->stack->IsTop()) impl_->registrar->OnAppActivate();
}

void AutomationServer::OnBusGone(std::function<void()> gone) { impl_->busGone = std::move(gone); }

}  // namespace automation
