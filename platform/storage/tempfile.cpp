/*
 * Makes temporary files and folders inside a folder that belongs to the user alone. Both creators
 * first ask UserTemporaryFolder, which accepts a folder after IsOwnPrivateFolder has checked it,
 * and they return an empty path when there is none.
 */
#include "platform/storage/tempfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {

namespace {

// A plain folder (no link) owned by this user that nobody else may enter.
bool IsOwnPrivateFolder(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself, so a link to a fitting folder is refused. Mode 0700 passes; 0750
  // fails, as group bits remain.
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

std::string UserTemporaryFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && IsOwnPrivateFolder(runtime.toStdString())) return runtime.toStdString();
  const std::string folder =
      QDir::tempPath().toStdString() + "/halvorine-" + std::to_string(static_cast<unsigned long>(geteuid()));
  // A folder left by an earlier call will do; the check below decides whether it may be used.
  if (mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return {};
  return IsOwnPrivateFolder(folder) ? folder : std::string();
}

std::string CreateUserTemporaryFile(std::string_view stem, std::string_view extension) {
  const std::string folder = UserTemporaryFolder();
  if (folder.empty()) return {};
  const std::string pattern = folder + "/" + std::string(stem) + "-XXXXXX" + std::string(extension);
  QTemporaryFile file(QString::fromStdString(pattern));
  // Otherwise the file would be deleted when `file` goes out of scope, before the caller could use
  // the path.
  file.setAutoRemove(false);
  if (!file.open()) return {};
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const std::string path = file.fileName().toStdString();
  file.close();
  return path;
}

std::string CreateUserTemporaryFolder(std::string_view stem) {
  const std::string folder = UserTemporaryFolder();
  if (folder.empty()) return {};
  std::string pattern = folder + "/" + std::string(stem) + "-XXXXXX";
  // mkdtemp makes the folder with access for the user alone.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

}  // namespace platform
