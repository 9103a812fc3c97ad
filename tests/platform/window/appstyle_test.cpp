// The run's widget style: the bars' extension-button pictures come through
// the program's PNG path, the same pixels the window system's style gives.
#include "platform/window/appstyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QStyleOption>

#include "support/widgetapp.h"

namespace {

// The pictures of `ours` and `base` for each size and mode.
void ExpectSamePictures(const QStyle& ours, const QStyle& base, const char* styleName) {
  QStyleOption leftToRight;
  leftToRight.direction = Qt::LeftToRight;
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  const struct {
    const char* name;
    QStyle::StandardPixmap picture;
    const QStyleOption* option;
  } cases[] = {
      {"horizontal", QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight},
      {"horizontal, right to left", QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft},
      {"horizontal, no option", QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
      {"horizontal, asked again", QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight},
      {"vertical", QStyle::SP_ToolBarVerticalExtensionButton, &leftToRight},
      {"another picture, passed on", QStyle::SP_TitleBarCloseButton, nullptr},
  };
  for (const auto& c : cases) {
    const QIcon want = base.standardIcon(c.picture, c.option);
    const QIcon got = ours.standardIcon(c.picture, c.option);
    ASSERT_FALSE(want.isNull()) << styleName << ": " << c.name;
    ASSERT_EQ(got.availableSizes(), want.availableSizes()) << styleName << ": " << c.name;
    for (const QSize size : want.availableSizes()) {
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        const QImage gotPixels = got.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage wantPixels = want.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(gotPixels, wantPixels)
            << styleName << ": " << c.name << " " << size.width() << "x" << size.height() << " mode " << mode;
      }
    }
  }
}

TEST(ApplicationStyle, ExtensionButtonPicturesAreTheChosenStylesPixels) {
  HALV_REQUIRE_WIDGETS();
  // The style the run chose stays under ours; the run's own one last, so
  // that the cases after this one see the style of a start.
  const auto* installed = qobject_cast<const QProxyStyle*>(QApplication::style());
  const QString started = (installed ? installed->baseStyle() : QApplication::style())->name();
  for (const QString& chosen : {QStringLiteral("windows"), started}) {
    QApplication::setStyle(chosen);
    platform::InstallApplicationStyle();
    auto* ours = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->baseStyle()->name(), chosen);
    platform::InstallApplicationStyle();
    EXPECT_EQ(QApplication::style(), ours) << "a second call leaves the style";
    ExpectSamePictures(*ours, *ours->baseStyle(), qPrintable(chosen));
  }
}

}  // namespace
