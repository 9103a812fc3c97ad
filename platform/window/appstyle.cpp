#include "platform/window/appstyle.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>

#include "platform/draw/image_qt.h"

namespace platform {
namespace {

// The toolkit's own pictures of the extension buttons, by direction and
// size, in its compiled-in resources.
constexpr const char* kHorizontalPictures[] = {":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-8.png",
                                               ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-16.png",
                                               ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-32.png"};
constexpr const char* kRightToLeftPictures[] = {
    ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-8.png",
    ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-16.png",
    ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-32.png"};
constexpr const char* kVerticalPictures[] = {":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-5.png",
                                             ":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-10.png",
                                             ":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-20.png"};

// The icon of the pictures, each decoded by the program's PNG path; a null
// icon when one is missing or of a kind that path leaves to the reader.
QIcon IconOfPictures(std::span<const char* const> paths) {
  QIcon icon;
  for (const char* path : paths) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return QIcon();
    const QByteArray bytes = file.readAll();
    const QImage picture =
        DecodeAlphaPng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
    if (picture.isNull()) return QIcon();
    icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}

bool RightToLeft(const QStyleOption* option) {
  return option ? option->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

class ApplicationStyle final : public QProxyStyle {
 public:
  explicit ApplicationStyle(QStyle* base) : QProxyStyle(base) {}

  QIcon standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const override {
    QIcon icon;
    if (picture == SP_ToolBarHorizontalExtensionButton)
      icon = RightToLeft(option) ? Once(rightToLeft_, kRightToLeftPictures) : Once(horizontal_, kHorizontalPictures);
    else if (picture == SP_ToolBarVerticalExtensionButton)
      icon = Once(vertical_, kVerticalPictures);
    return icon.isNull() ? QProxyStyle::standardIcon(picture, option, widget) : icon;
  }

 private:
  // Each icon is read once for the run (every bar asks for it).
  static QIcon Once(std::optional<QIcon>& icon, std::span<const char* const> paths) {
    if (!icon) icon = IconOfPictures(paths);
    return *icon;
  }

  mutable std::optional<QIcon> horizontal_, rightToLeft_, vertical_;
};

}  // namespace

void InstallApplicationStyle() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const QStyle* current = QApplication::style();
  if (dynamic_cast<const ApplicationStyle*>(current)) return;
  // Over a fresh copy of the style the run chose (-style and
  // QT_STYLE_OVERRIDE included); a style the factory does not know stays.
  QStyle* base = QStyleFactory::create(current->name());
  if (!base) return;
  QApplication::setStyle(new ApplicationStyle(base));
}

}  // namespace platform
