// The recent-file list: its store, its order and its File menu entries.

#include "app/recentfiles.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstdio>

#include "platform/usersettings.h"
#include "platform/window.h"

namespace {

constexpr const char* kSection = "Recent File List";
// The menu item's own text, kept while a file name is shown in its place.
constexpr const char* kOwnTextProperty = "halvOwnText";

std::string KeyOf(std::size_t index) { return "File" + std::to_string(index + 1); }

// The command items of a menu and its sub-menus that carry an id in range.
void CollectRecentActions(const QMenu& menu, std::vector<QAction*>& out) {
  for (QAction* a : menu.actions()) {
    if (QMenu* sub = a->menu()) {
      CollectRecentActions(*sub, out);
      continue;
    }
    if (!a->data().isValid()) continue;
    const unsigned id = a->data().toUInt();
    if (id >= kCmdFirstRecentFile && id <= kCmdLastRecentFile) out.push_back(a);
  }
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t bytes) {
  std::size_t end = std::min(bytes, text.size());
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

std::vector<std::string> LoadRecentFiles(const platform::UserSettings& store) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    std::string name = store.GetString(kSection, KeyOf(i), "", 1023);
    if (!name.empty()) files.push_back(std::move(name));
  }
  return files;
}

bool SaveRecentFiles(platform::UserSettings& store, const std::vector<std::string>& files) {
  bool ok = true;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    if (i < files.size()) ok = store.WriteString(kSection, KeyOf(i), files[i]) && ok;
    else ok = store.DeleteKey(kSection, KeyOf(i)) && ok;
  }
  return ok;
}

void AddRecentFile(std::vector<std::string>& files, const std::string& path) {
  if (path.empty()) return;
  std::erase(files, path);
  files.insert(files.begin(), path);
  if (files.size() > kRecentFileCount) files.resize(kRecentFileCount);
}

bool RemoveRecentFile(std::vector<std::string>& files, std::string_view path) {
  return std::erase(files, std::string(path)) != 0;
}

std::string RecentFileMenuText(std::string_view path, int position, int firstNumber,
                               std::string_view currentFolder) {
  std::string_view shown = path;
  if (!currentFolder.empty()) {
    std::string folder(currentFolder);
    if (folder.back() != '/') folder += '/';
    if (shown.size() > folder.size() && shown.substr(0, folder.size()) == folder) shown.remove_prefix(folder.size());
  }
  std::string doubled;
  for (char c : shown) {
    doubled += c;
    if (c == '&') doubled += '&';
  }
  if (doubled.size() > kRecentFileShownMax) doubled = CutUtf8(doubled, kRecentFileShownMax) + "...";
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "&%d ", ((position + firstNumber + 1) % 10 + 10) % 10);
  return prefix + doubled;
}

bool ShowRecentFilesInMenu(platform::FrameWindow& window, const std::vector<std::string>& files,
                           std::string_view currentFolder) {
  QMainWindow* main = window.Widget();
  if (!main || !main->menuBar()) return false;
  std::vector<QAction*> actions;
  for (QAction* top : main->menuBar()->actions())
    if (QMenu* menu = top->menu()) CollectRecentActions(*menu, actions);
  std::sort(actions.begin(), actions.end(),
            [](const QAction* a, const QAction* b) { return a->data().toUInt() < b->data().toUInt(); });
  if (actions.empty() || actions.front()->data().toUInt() != kCmdFirstRecentFile) return false;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    QAction* a = actions[i];
    if (!a->property(kOwnTextProperty).isValid()) a->setProperty(kOwnTextProperty, a->text());
    if (i < files.size()) {
      a->setText(QString::fromStdString(RecentFileMenuText(files[i], static_cast<int>(i), 0, currentFolder)));
      a->setVisible(true);
      a->setEnabled(true);
    } else if (i == 0) {
      a->setText(a->property(kOwnTextProperty).toString());
      a->setVisible(true);
      a->setEnabled(false);
    } else {
      a->setVisible(false);
    }
  }
  return true;
}
