#include "platform/window/appstyle.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

#include <cstdint>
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
  QIcon standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const override {
    QIcon icon;
    if (picture == SP_ToolBarHorizontalExtensionButton)
      icon = IconOfPictures(RightToLeft(option) ? std::span(kRightToLeftPictures) : std::span(kHorizontalPictures));
    else if (picture == SP_ToolBarVerticalExtensionButton)
      icon = IconOfPictures(kVerticalPictures);
    return icon.isNull() ? QProxyStyle::standardIcon(picture, option, widget) : icon;
  }
};

}  // namespace

void InstallApplicationStyle() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (dynamic_cast<ApplicationStyle*>(QApplication::style())) return;
  QApplication::setStyle(new ApplicationStyle);
}

}  // namespace platform
