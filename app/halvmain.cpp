#include "app/halvmain.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <clocale>

#include "app/halvapp.h"
#include "frame/mainframe.h"

int HalvMain(int argc, char** argv, const HalvMainOptions& options) {
  QApplication qapp(argc, argv);
  // Qt takes the locale from the environment; numbers are read and written
  // with printf/strtod and a '.' decimal point everywhere in the program.
  std::setlocale(LC_NUMERIC, "C");
  CHALVApp app;
  app.BuildSettingsFilePaths();
  CMainFrame frame;
  app.m_pMainWnd = &frame;

  QMainWindow window;
  window.setWindowTitle(QString::fromStdString(app.GetAppTitle()));
  window.resize(1024, 768);
  window.show();
  if (options.onShown) options.onShown(window);
  if (options.exitWhenIdle) QTimer::singleShot(0, &qapp, &QCoreApplication::quit);
  int rc = qapp.exec();
  app.m_pMainWnd = nullptr;
  return rc;
}
