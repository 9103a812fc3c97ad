#include "app/halvapp.h"

#include "frame/mainframe.h"
#include "app/settingsfile.h"
#include "platform/system/paths.h"
#include "platform/system/usersettings.h"
#include "platform/system/stringtable.h"

namespace {
// The one application object of the run (set by its constructor).
CHALVApp* gApp = nullptr;

// A settings file: its string and the name used when the string is missing.
struct SettingsFileName {
  unsigned stringId;
  const char* fallback;
};
constexpr std::array<SettingsFileName, kSettingsFileCount> kSettingsFileNames{{
    {116, "HV97DEF.INI"},
    {115, "HV97CMD.INI"},
    {117, "HV97KEY.INI"},
    {118, "HV97KEY.SYS"},
    {119, "HV97MENU.SYS"},
    {120, "HVHATCH.SYS"},
    {99, "HALV97.INI"},
    {135, "WAIT.ANI"},
}};

// Strings that switch the Options pages, in sheet order.
constexpr unsigned kFirstPageSwitchString = 121;
// String that makes new drawings start as 2-D ones ("2").
constexpr unsigned kStartAs2DString = 98;
// Face name of the default text font.
constexpr unsigned kDefaultFontFaceString = 102;
// The dimension prefix and suffix lists start as strings 180 to 185.
constexpr unsigned kFirstDimAffixString = 180;
constexpr std::array<const char*, kDimAffixChoiceCount> kDimAffixFallback{
    "None", "Custom1", "Custom2", "Custom3", "Custom4", "Custom5"};

std::optional<std::string> OptionalString(unsigned id) {
  std::string text;
  if (!platform::LoadResString(id, text)) return std::nullopt;
  return text;
}

// Said when the main settings file can be written neither beside the
// program nor in the user's configuration folder.
constexpr unsigned kMsgSettingsUnwritable = 64960;
constexpr char kSettingsUnwritableText[] =
    "Settings cannot be saved: neither %1 nor %2 can be written. Changes to the settings last until the program ends.";

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

CHALVApp* HalvApp() { return gApp; }

CMainFrame* AppMainFrame() { return gApp ? gApp->m_pMainWnd : nullptr; }

CHALVDoc* AppCurrentDocument() { return gApp ? gApp->GetCurrentDocument() : nullptr; }

std::int32_t AppPaperColor() { return gApp ? gApp->m_crPaperColor : kDefaultPaperColor; }

std::int32_t AppSelectionColor() { return gApp ? gApp->m_crSelectionColor : kDefaultSelectionColor; }

CHALVApp::CHALVApp() {
  // The program has one; a run made while another exists (a benchmark's
  // whole start beside its fixture's application) hands the other back
  // when it ends.
  m_pOuterApp = gApp;
  gApp = this;
  m_nPagePos.fill(kPageAbsent);
  InitDefaultFont(m_defaultFont);
  for (std::size_t i = 0; i < kDimAffixChoiceCount; ++i) {
    m_dimCurrent.m_strPrefixList[i] =
        platform::ResString(kFirstDimAffixString + static_cast<unsigned>(i), kDimAffixFallback[i]);
  }
  m_dimCurrent.m_strSuffixList = m_dimCurrent.m_strPrefixList;
  m_crDimColor = m_crCurrentColor;
  ApplyButtonGeometry();
  // The text phrases and the default lights; a failed allocation leaves the
  // handle null, which their users treat as "none".
  m_hTextList.reset(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kTextListBytes));
  m_hLightTable.reset(
      platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kLightCount * kLightRecordBytes));
}

CHALVApp::~CHALVApp() {
  // The dialog's window goes while the window system is still there.
  m_pAutoTraceDialog.reset();
  // Settings go back to HALV97.INI only after a normal start (startup.cpp).
  WriteSettingsAtExit();
  // The owned blocks (text list, lights, pending lists, file selection,
  // print set-up) are freed by their owners.
  if (gApp == this) gApp = m_pOuterApp;
}

std::string CHALVApp::GetAppTitle() const { return platform::ResString(57344, "Halvorine"); }

int CHALVApp::ShowMessageBox(std::string_view text, unsigned style) {
  ModalScope modal(m_pMainWnd);
  return m_pPresenter->Show(text, GetAppTitle(), style);
}

int CHALVApp::ShowMessageBox(std::string_view text, unsigned style, const platform::MessageBoxButtonTexts& texts) {
  ModalScope modal(m_pMainWnd);
  return m_pPresenter->ShowWithButtonTexts(text, GetAppTitle(), style, texts);
}

int CHALVApp::ShowMessageBox(unsigned stringId, unsigned style) {
  return ShowMessageBox(platform::ResString(stringId), style);
}

int CHALVApp::ShowCaptionedMessageBox(std::string_view text, std::string_view caption, unsigned style) {
  ModalScope modal(m_pMainWnd);
  return m_pPresenter->Show(text, caption, style);
}

void CHALVApp::SetMessageBoxPresenter(platform::MessageBoxPresenter* presenter) {
  m_pPresenter = presenter ? presenter : &m_standardPresenter;
}

void CHALVApp::BuildSettingsFilePaths() { BuildSettingsFilePaths(platform::ProgramFolder()); }

void CHALVApp::BuildSettingsFilePaths(std::string_view folder) {
  const std::string programFolder(folder);
  for (std::size_t slot = 0; slot < kSettingsFileNames.size(); ++slot) {
    const SettingsFileName& f = kSettingsFileNames[slot];
    const std::string name = platform::ResString(f.stringId, f.fallback);
    if (slot == kMainSettingsFile) {
      m_settingsFiles.main = ChooseMainSettingsFile(programFolder, platform::UserConfigFolder(), name);
      m_settingsFiles.paths[slot] = m_settingsFiles.main.path;
    } else if (slot == kKeyFile || slot == kAcceleratorFile || slot == kMenuScriptFile) {
      // The user's customisation goes where the main settings file goes.
      m_settingsFiles.paths[slot] = ChooseMainSettingsFile(programFolder, platform::UserConfigFolder(), name).path;
    } else {
      m_settingsFiles.paths[slot] = FindProgramDataFile(programFolder, name);
    }
  }
  if (!m_settingsFiles.main.writable && !m_settingsFiles.toldUnwritable) {
    // Said once a run: every later write fails the same way.
    m_settingsFiles.toldUnwritable = true;
    const std::string& other = m_settingsFiles.main.forUser.empty() ? m_settingsFiles.main.besideProgram
                                                                   : m_settingsFiles.main.forUser;
    std::string text = platform::ResString(kMsgSettingsUnwritable, kSettingsUnwritableText);
    ReplaceAll(text, "%1", m_settingsFiles.main.besideProgram);
    ReplaceAll(text, "%2", other);
    ShowMessageBox(text, platform::kMbOk | platform::kMbIconExclamation);
  }

  std::array<std::optional<std::string>, kOptionsPageCount> switches;
  for (std::size_t i = 0; i < switches.size(); ++i)
    switches[i] = OptionalString(kFirstPageSwitchString + static_cast<unsigned>(i));
  m_nPagePos = ComputePagePositions(switches);

  if (std::optional<std::string> s = OptionalString(kStartAs2DString)) m_nStartAs2D = (*s == "2") ? 1 : 0;
}

std::array<std::int32_t, kOptionsPageCount> CHALVApp::ComputePagePositions(
    const std::array<std::optional<std::string>, kOptionsPageCount>& switches) {
  std::array<std::int32_t, kOptionsPageCount> pos{};
  std::int32_t counter = 1;
  for (std::size_t i = 0; i < switches.size(); ++i) {
    const std::optional<std::string>& s = switches[i];
    pos[i] = kPageAbsent;
    if (s && *s == "1") continue;
    pos[i] = counter++;
    if (s && *s == "2") pos[i] = -pos[i];
  }
  return pos;
}

const std::string& CHALVApp::GetSettingsFilePath(int slot) const {
  static const std::string kNone;
  if (slot < 0 || slot >= kSettingsFileCount) return kNone;
  return m_settingsFiles.paths[static_cast<std::size_t>(slot)];
}

void CHALVApp::InitDefaultFont(FontDescription& font) const {
  font = FontDescription{};
  font.faceName = platform::ResString(kDefaultFontFaceString, "Arial CE");
  font.charSet = m_nCharSetMode == 1 ? 136 : m_nCharSetMode == 2 ? 128 : 0;
  font.pitchAndFamily = (m_nCharSetMode == 1 || m_nCharSetMode == 2) ? 17 : 34;
}

void CHALVApp::ApplyButtonGeometry() {
  const bool large = m_nButtonSize != 0;
  m_nButtonWidth = large ? 31 : 23;
  m_nButtonHeight = large ? 29 : 21;
  m_nImageWidth = large ? 24 : 16;
  m_nImageHeight = large ? 23 : 15;
  m_dButtonDerivedSize = m_nButtonHeight * 3.0 / 5.0;
}
