// Registration with the desktop (a desktop entry and the MIME types of the
// drawing files in the user's data folder), the deletion of per-user store
// trees, and the document template.

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "automation/applicationobject.h"
#include "automation/documentobject.h"
#include "automation/objectregistry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "platform/storage/inputfile.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"
#include "platform/system/usersettings.h"

namespace {

constexpr const char* kMakerKey = "Tessaloom";
constexpr const char* kProductKey = "Halvorine 97";  // the fixed product key of the bar states

// Strings of the registration.
constexpr unsigned kDocProgIdString = 402;
constexpr unsigned kDocTypeNameString = 403;
constexpr unsigned kAppTypeNameString = 409;
constexpr unsigned kNativeExtString = 415;
constexpr unsigned kFirstSecondaryExtString = 416;
constexpr unsigned kFirstSecondaryProgIdString = 426;
constexpr unsigned kFirstSecondaryTypeNameString = 436;

// The system's code for a bad key name, and the codes of a missing store and
// a store that could not be removed.
constexpr int kErrorBadKey = 1010;
constexpr int kErrorNotFound = 2;
constexpr int kErrorAccessDenied = 5;

// Both files carry this line so that unregistration removes only what this
// program wrote.
constexpr const char* kOwnerMark = "X-Halvorine-Registration=1";
constexpr const char* kDesktopFileName = "halvorine.desktop";
constexpr const char* kMimeFileName = "halvorine.xml";

struct DrawingFileType {
  std::string extension;  // ".HV" (as the string table has it)
  std::string progId;
  std::string typeName;
};

// The drawing file types: the native one, then the secondary ones as long
// as extension, ProgID and type name all exist.
std::vector<DrawingFileType> DrawingFileTypes() {
  std::vector<DrawingFileType> types;
  types.push_back({platform::ResString(kNativeExtString, ".HV"), platform::ResString(kDocProgIdString, "Halvorine.Document"),
                   platform::ResString(kDocTypeNameString, "Halvorine Document")});
  for (unsigned i = 0;; ++i) {
    DrawingFileType t;
    if (!platform::LoadResString(kFirstSecondaryExtString + i, t.extension) ||
        !platform::LoadResString(kFirstSecondaryProgIdString + i, t.progId) ||
        !platform::LoadResString(kFirstSecondaryTypeNameString + i, t.typeName))
      break;
    types.push_back(std::move(t));
  }
  return types;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "Halvorine.Document" -> "application/x-halvorine-document".
std::string MimeTypeOf(const DrawingFileType& t) {
  std::string name = Lower(t.progId);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  }
  return "application/x-" + name;
}

// Text safe inside an XML attribute or element.
std::string XmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The executable as one word of an Exec key (a desktop entry's, the session
// bus's service file's): double-quoted with the characters the quoting rules
// reserve escaped, then the key file's escape of backslashes. A desktop
// entry's Exec also doubles '%' so that no field code hides in it; the
// bus's has no field codes.
std::string ExecArgument(std::string_view path, bool doublePercent) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%' && doublePercent) quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    if (c == '\n' || c == '\r') continue;
    value += c;
  }
  return value;
}

std::string DesktopExecArgument(std::string_view path) { return ExecArgument(path, true); }

// One line of a desktop entry value: no line breaks.
std::string DesktopValue(std::string_view text) {
  std::string out;
  for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

bool FileHoldsMark(const std::string& path) {
  // The files written at registration are a few lines long.
  constexpr std::size_t kMaxRegistrationFileBytes = 1u << 20;
  std::string text;
  return platform::ReadSmallFile(path, kMaxRegistrationFileBytes, text) && text.find(kOwnerMark) != std::string::npos;
}

bool MakeFolders(const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty() || platform::FolderExists(partial)) continue;
    if (::mkdir(partial.c_str(), 0755) != 0 && !platform::FolderExists(partial)) return false;
  }
  return true;
}

std::string UserDataFolder() { return platform::UserDataFolder(); }

std::string DesktopEntryPath() {
  const std::string data = UserDataFolder();
  return data.empty() ? std::string() : data + "/applications/" + kDesktopFileName;
}

std::string MimePackagePath() {
  const std::string data = UserDataFolder();
  return data.empty() ? std::string() : data + "/mime/packages/" + kMimeFileName;
}

}  // namespace

std::string CHALVApp::ExecutablePath() const {
  if (m_strProgramFolder.empty()) return platform::ProgramPath();
  std::string path = m_strProgramFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "halvorine";
}

namespace {

// The session bus starts the program for a client that calls its
// application name while no copy runs: the service file names it, and the
// interfaces folder holds each interface's introspection text (what a type
// library is to other systems).
constexpr char kBusServiceName[] = "Halvorine.Application";

std::string BusFolder() {
  const std::string data = UserDataFolder();
  return data.empty() ? std::string() : data + "/dbus-1";
}

std::vector<const platform::bus::Interface*> RegisteredInterfaces() {
  return {&automation::ApplicationInterface(), &automation::DocumentInterface(), &automation::ObjectInterface()};
}

std::string InterfaceFilePath(const std::string& folder, const platform::bus::Interface& interface) {
  return folder + "/interfaces/" + interface.name + ".xml";
}

}  // namespace

void CHALVApp::RegisterAutomationServer(int flag) {
  const std::string folder = BusFolder();
  if (folder.empty()) return;
  const std::string service = folder + "/services/" + kBusServiceName + ".service";
  if (!flag) {
    // Files another program wrote under these names stay.
    if (FileHoldsMark(service)) std::remove(service.c_str());
    for (const platform::bus::Interface* interface : RegisteredInterfaces()) {
      const std::string file = InterfaceFilePath(folder, *interface);
      if (FileHoldsMark(file)) std::remove(file.c_str());
    }
    return;
  }
  const std::string entry = "[D-BUS Service]\n# " + std::string(kOwnerMark) + "\nName=" + kBusServiceName +
                            "\nExec=" + ExecArgument(ExecutablePath(), false) + " /Automation\n";
  if (MakeFolders(folder + "/services")) platform::ReplaceFileContents(service, entry.data(), entry.size());
  if (!MakeFolders(folder + "/interfaces")) return;
  for (const platform::bus::Interface* interface : RegisteredInterfaces()) {
    std::string xml = platform::bus::IntrospectionXml({interface}, {});
    // The mark goes after the document type, where a comment may stand.
    xml.insert(xml.find("<node>"), "<!-- " + std::string(kOwnerMark) + " -->\n");
    const std::string file = InterfaceFilePath(folder, *interface);
    platform::ReplaceFileContents(file, xml.data(), xml.size());
  }
}

int CHALVApp::RegisterServer(int flag) {
  RegisterAutomationServer(flag);
  RegisterDrawingFileTypes(flag);
  m_messageLoop.PostQuitMessage(0);
  return 0;
}

void CHALVApp::RegisterDrawingFileTypes(int flag) {
  const std::string desktop = DesktopEntryPath();
  const std::string mime = MimePackagePath();
  if (desktop.empty() || mime.empty()) return;

  if (!flag) {
    // Files another program wrote under these names stay.
    if (FileHoldsMark(desktop)) std::remove(desktop.c_str());
    if (FileHoldsMark(mime)) std::remove(mime.c_str());
    return;
  }

  const std::vector<DrawingFileType> types = DrawingFileTypes();
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- " + std::string(kOwnerMark) + " -->\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  std::string mimeList;
  for (const DrawingFileType& t : types) {
    const std::string type = MimeTypeOf(t);
    mimeList += type + ";";
    xml += "  <mime-type type=\"" + XmlEscape(type) + "\">\n";
    xml += "    <comment>" + XmlEscape(t.typeName) + "</comment>\n";
    std::string ext = t.extension;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    // Both spellings: file systems here tell case apart.
    xml += "    <glob pattern=\"*." + XmlEscape(Lower(ext)) + "\"/>\n";
    xml += "    <glob pattern=\"*." + XmlEscape(ext) + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  xml += "</mime-info>\n";

  std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" + DesktopValue(platform::ResString(410, "Halvorine 97")) + "\n"
      "Comment=" + DesktopValue(platform::ResString(kAppTypeNameString, "Halvorine 97 Version 9.0")) + "\n"
      "Exec=" + DesktopExecArgument(ExecutablePath()) + " %f\n"
      "MimeType=" + mimeList + "\n"
      "Terminal=false\n"
      "Categories=Graphics;Engineering;\n" +
      std::string(kOwnerMark) + "\n";

  const std::string desktopFolder = desktop.substr(0, desktop.rfind('/'));
  const std::string mimeFolder = mime.substr(0, mime.rfind('/'));
  // A folder or file that cannot be made is passed over silently.
  if (MakeFolders(mimeFolder)) platform::ReplaceFileContents(mime, xml.data(), xml.size());
  if (MakeFolders(desktopFolder)) platform::ReplaceFileContents(desktop, entry.data(), entry.size());
}

int CHALVApp::DeleteRegistryTree(std::string_view parent, const char* name) {
  if (!name || !*name) return kErrorBadKey;
  platform::UserSettings store(parent, name);
  if (store.FilePath().empty() || !platform::FileExists(store.FilePath())) return kErrorNotFound;
  return store.DeleteAll() ? 0 : kErrorAccessDenied;
}

void CHALVApp::DeleteBarStateKeys() {
  platform::UserSettings store(kMakerKey, kProductKey);
  if (store.FilePath().empty() || !platform::FileExists(store.FilePath())) return;
  for (int n = 0; n <= 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "General-Bar%d", n);
    if (!store.HasSection(name)) break;
    store.DeleteSection(name);
  }
}
