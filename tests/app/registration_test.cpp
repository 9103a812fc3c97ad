// Registration with the desktop in a temporary data folder, the deletion of
// per-user store trees and bar states, and the document template.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/halvapp.h"
#include "automation/applicationobject.h"
#include "automation/documentobject.h"
#include "automation/objectregistry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "platform/system/paths.h"
#include "platform/system/usersettings.h"
#include "peerprogram.h"
#include "startupfixture.h"
#include "xvfbfixture.h"
#include "support/appfixture.h"
#include "support/busdaemon.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

// Runs the registration calls on an application whose files land under the sandbox's data folder.
// The program folder's name holds a space, quotes and a dollar sign, so that every path written
// out must be escaped. The application is built after the sandbox and destroyed before it.
class RegistrationTest : public ::testing::Test {
 protected:
  RegistrationTest() { app.m_strProgramFolder = sandbox.root.File("my \"prog\" $dir"); }
  std::string DesktopFile() const { return sandbox.root.File("data") + "/applications/halvorine.desktop"; }
  std::string MimeFile() const { return sandbox.root.File("data") + "/mime/packages/halvorine.xml"; }
  // Removes every waiting message, not only the quit one, so a later call sees only what was
  // posted since. The loop does not stop at the first quit, which leaves the queue empty for the
  // next check.
  bool QuitPosted() {
    bool quit = false;
    platform::Message msg;
    while (app.m_messageLoop.PeekMessage(msg, platform::kPmRemove)) quit = quit || msg.message == platform::kWmQuit;
    return quit;
  }

  startuptest::ProgramSandbox sandbox;
  CHALVApp app;
};

TEST_F(RegistrationTest, RegisterWritesDesktopEntryAndMimeTypesAndEndsTheRun) {
  // Registration returns 0 and also posts a quit message, since a run started only to register
  // should not go on.
  EXPECT_EQ(app.RegisterServer(1), 0);
  EXPECT_TRUE(QuitPosted());
  const std::string desktop = testsupport::ReadFile(DesktopFile());
  const std::string mime = testsupport::ReadFile(MimeFile());
  ASSERT_FALSE(desktop.empty());
  ASSERT_FALSE(mime.empty());

  EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(desktop.find("Name=Halvorine 97\n"), std::string::npos);
  EXPECT_NE(desktop.find("MimeType=application/x-halvorine-document;application/x-halvascii2d;"
                         "application/x-halvascii3d;application/x-halvbinary2d;application/x-halvbinary3d;\n"),
            std::string::npos);
  // The path is one quoted argument: the quote and the dollar are escaped
  // (and the escapes escaped again as a string value).
  EXPECT_NE(desktop.find("Exec=\"" + sandbox.root.path() + "/my \\\\\"prog\\\\\" \\\\$dir/halvorine\" %f\n"),
            std::string::npos)
      << desktop;

  // The closing quote is part of each search, so "*.hv" is not found merely because "*.hv2" is
  // there. Both letter cases are looked for, as file names on Linux can differ by case alone.
  for (const char* glob : {"*.hv\"", "*.HV\"", "*.hv2\"", "*.HV3\"", "*.hw2\"", "*.HW3\""})
    EXPECT_NE(mime.find(glob), std::string::npos) << glob;
  EXPECT_NE(mime.find("<comment>Halvorine 3D Version 8 Drawing</comment>"), std::string::npos);
}

TEST_F(RegistrationTest, RegisteringTwiceGivesTheSameFiles) {
  app.RegisterServer(1);
  const std::string desktop = testsupport::ReadFile(DesktopFile());
  const std::string mime = testsupport::ReadFile(MimeFile());
  // The second run has to replace the files; appending to them would change the text.
  app.RegisterServer(1);
  EXPECT_EQ(testsupport::ReadFile(DesktopFile()), desktop);
  EXPECT_EQ(testsupport::ReadFile(MimeFile()), mime);
}

TEST_F(RegistrationTest, UnregisterRemovesOnlyWhatRegistrationWrote) {
  app.RegisterServer(1);
  ASSERT_TRUE(platform::FileExists(DesktopFile()));
  EXPECT_EQ(app.RegisterServer(0), 0);
  EXPECT_TRUE(QuitPosted());
  EXPECT_FALSE(platform::FileExists(DesktopFile()));
  EXPECT_FALSE(platform::FileExists(MimeFile()));

  // Files of the same names written by someone else stay.
  app.RegisterServer(1);
  {
    // Overwrites the registered MIME file with other content. Removal must look at what each file
    // holds, not only at its name: this one stays while the untouched desktop entry still goes.
    FILE* f = std::fopen(MimeFile().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<mime-info/>\n", f);
    std::fclose(f);
  }
  app.RegisterServer(0);
  EXPECT_TRUE(platform::FileExists(MimeFile()));
  EXPECT_FALSE(platform::FileExists(DesktopFile()));
}

TEST_F(RegistrationTest, UnregisterWithoutRegistrationChangesNothing) {
  // With nothing to remove the call still reports 0, and it must not create the folder it looks
  // in.
  EXPECT_EQ(app.RegisterServer(0), 0);
  EXPECT_FALSE(platform::FolderExists(sandbox.root.File("data") + "/applications"));
}

std::string BusFolder(const startuptest::ProgramSandbox& sandbox) { return sandbox.root.File("data") + "/dbus-1"; }

TEST_F(RegistrationTest, TheBusServiceAndTheInterfacesAreWrittenAndOnlyTheyAreRemoved) {
  // Registration writes one service file, which tells the bus how to start the program, and one
  // XML file for each of the three interfaces.
  app.RegisterServer(1);
  const std::string service = BusFolder(sandbox) + "/services/Halvorine.Application.service";
  const std::string text = testsupport::ReadFile(service);
  EXPECT_NE(text.find("[D-BUS Service]\n"), std::string::npos);
  EXPECT_NE(text.find("Name=Halvorine.Application\n"), std::string::npos);
  // One quoted word for the bus, escaped as the desktop entry's is (the
  // bus's parser takes the same quoting), with no field codes.
  EXPECT_NE(text.find("Exec=\"" + sandbox.root.path() + "/my \\\\\"prog\\\\\" \\\\$dir/halvorine\" /Automation\n"),
            std::string::npos)
      << text;
  // Each file is compared with XML made from the interface description the program itself uses, so
  // a changed interface cannot leave the written file behind unnoticed.
  for (const platform::bus::Interface* interface :
       {&automation::ApplicationInterface(), &automation::DocumentInterface(), &automation::ObjectInterface()}) {
    const std::string file = BusFolder(sandbox) + "/interfaces/" + interface->name + ".xml";
    const std::string xml = testsupport::ReadFile(file);
    // What the program serves, as introspection shows it.
    EXPECT_NE(xml.find(platform::bus::InterfaceXml(*interface)), std::string::npos) << file;
    // The check against the D-Bus DTD runs only where that file is installed, and then it needs
    // xmllint as well. The option --nonet keeps xmllint from fetching anything.
    constexpr char kDtd[] = "/usr/share/xml/dbus-1/introspect.dtd";
    if (std::filesystem::exists(kDtd))
      EXPECT_EQ(std::system(("xmllint --noout --nonet --dtdvalid " + std::string(kDtd) + " '" + file + "'").c_str()),
                0);
  }
  app.RegisterServer(0);
  EXPECT_FALSE(platform::FileExists(service));
  EXPECT_FALSE(platform::FileExists(BusFolder(sandbox) + "/interfaces/Halvorine.Document.xml"));
  // A service file of the same name that another program wrote stays.
  std::ofstream(service) << "[D-BUS Service]\nName=Halvorine.Application\nExec=/bin/true\n";
  // The foreign file carries the same bus name as the program's own, so a matching name alone must
  // not be enough to delete it.
  app.RegisterServer(0);
  EXPECT_TRUE(platform::FileExists(service));
}

TEST_F(RegistrationTest, AfterRegistrationACallStartsACopyAndAfterUnregistrationTheServiceIsUnknown) {
  HALV_REQUIRE_WIDGETS();
  const std::string built = xvfbtest::BuiltProgram();
  if (built.empty()) GTEST_SKIP() << "the halvorine executable was not found beside the tests";
  // The program in a folder whose name the bus must read as one word.
  const std::string folder = sandbox.root.File("Program Files") + "/it's here";
  // Two levels are created, one with a space and one with an apostrophe in its name, either of
  // which would break a path left unquoted in the service file.
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(built, folder + "/halvorine");
  std::ofstream(folder + "/HVHATCH.SYS").flush();
  // Must come before RegisterServer, which writes this folder into the service file's Exec line.
  app.m_strProgramFolder = folder;
  app.RegisterServer(1);

  const std::string services = BusFolder(sandbox) + "/services";
  std::string fullName;
  {
    // This daemon looks for services in the folder just written. It lives in a block of its own,
    // so that it is gone before the service is unregistered.
    testsupport::BusDaemon daemon(services);
    if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
    std::string whyNot;
    auto client = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
    ASSERT_TRUE(client) << whyNot;
    // No program owns the name on this new bus yet, so the call makes the daemon start one from
    // the service file and wait for its answer.
    const platform::bus::Reply name =
        client->GetProperty("Halvorine.Application", "/Halvorine/Application", "Halvorine.Application", "FullName");
    ASSERT_FALSE(name.Failed()) << name.errorName << ": " << name.errorMessage;
    // Copied out of the block because the comparison comes after the daemon has ended. The path
    // must name the copy in the odd folder, which shows that this copy answered and not the built
    // program.
    fullName = std::get<std::string>(name.values.at(0));
    // The copy ends with its bus.
  }
  EXPECT_EQ(fullName, folder + "/halvorine");

  app.RegisterServer(0);
  // A new daemon is used, so the result rests on the service folder as it is now and not on
  // anything the first one had read.
  testsupport::BusDaemon daemon(services);
  std::string whyNot;
  auto client = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(client) << whyNot;
  const platform::bus::Reply none =
      client->GetProperty("Halvorine.Application", "/Halvorine/Application", "Halvorine.Application", "FullName");
  // The bus itself gives this error when a name has neither an owner nor a service file to start
  // one.
  EXPECT_EQ(none.errorName, "org.freedesktop.DBus.Error.ServiceUnknown");
}

// The program in a process of its own, driven by a client of another bus
// library (python3-dbus) on a private bus.
TEST(AutomationPeer, AClientOfAnotherLibraryDrawsThroughTheProgram) {
  // Needs python3 with its dbus module, the built program and dbus-daemon; the test is skipped
  // with the reason when one of them is not there.
  peertest::PeerProgram peer;
  if (const std::string missing = peer.Missing(); !missing.empty()) GTEST_SKIP() << missing;
  const peertest::ClientRun run = peer.Run("automation_client.py");
  // A failed client leaves its printed text in run.output, so the message shows what went wrong.
  // Stopping here matters, as the values below may then not have been printed.
  ASSERT_EQ(run.status, 0) << run.output;
  const std::map<std::string, std::string>& seen = run.seen;
  // Reading with at() throws when the client did not print the key, so a missing line fails the
  // test instead of comparing as an empty text.
  EXPECT_EQ(seen.at("version"), "9.00");
  EXPECT_EQ(seen.at("document"), "/Halvorine/Document/1");
  EXPECT_EQ(seen.at("nosuch"), "50");
  EXPECT_EQ(seen.at("setpoints"), "2");
  EXPECT_EQ(seen.at("lines"), "0");
  EXPECT_EQ(seen.at("entities"), "1");
  EXPECT_EQ(seen.at("changed"), "1");
  EXPECT_EQ(seen.at("radius"), "2.5");
  EXPECT_EQ(seen.at("infinite"), "org.freedesktop.DBus.Error.InvalidArgs");
}

TEST_F(RegistrationTest, DeleteRegistryTreeCodes) {
  // A null or an empty key name gives 1010 and a tree that does not exist gives 2, so callers can
  // tell a bad argument from nothing to delete.
  EXPECT_EQ(CHALVApp::DeleteRegistryTree("Tessaloom", nullptr), 1010);
  EXPECT_EQ(CHALVApp::DeleteRegistryTree("Tessaloom", ""), 1010);
  EXPECT_EQ(CHALVApp::DeleteRegistryTree("Tessaloom", "Nothing Here"), 2);

  // Two sections are written so that the store file exists with more than one entry. Deleting the
  // tree removes the whole file, and then its folder, which has become empty.
  platform::UserSettings store(sandbox.UserStore("Halvorine 97"));
  store.WriteInt("General-Bar0", "Visible", 1);
  store.WriteInt("Window Size", "Left", 3);
  EXPECT_EQ(CHALVApp::DeleteRegistryTree("Tessaloom", "Halvorine 97"), 0);
  EXPECT_FALSE(platform::FileExists(sandbox.UserStore("Halvorine 97")));
  EXPECT_FALSE(platform::FolderExists(sandbox.root.File("config") + "/Tessaloom")) << "empty maker folder goes";
}

TEST_F(RegistrationTest, DeleteBarStateKeysStopsAtTheFirstGap) {
  platform::UserSettings store(sandbox.UserStore("Halvorine 97"));
  // Bar 4 is left out. The deletion counts up from 0 and ends at the first number without a
  // section, so 0 to 3 go and 5 stays.
  for (int n : {0, 1, 2, 3, 5}) store.WriteInt("General-Bar" + std::to_string(n), "Visible", 1);
  app.DeleteBarStateKeys();
  // Reads through a new store object, because the first one was opened before the deletion and
  // need not know of it.
  platform::UserSettings after(sandbox.UserStore("Halvorine 97"));
  for (int n : {0, 1, 2, 3}) EXPECT_FALSE(after.HasSection("General-Bar" + std::to_string(n))) << n;
  EXPECT_TRUE(after.HasSection("General-Bar5"));
}

// ---- Document template --------------------------------------------------------------

TEST(RegistrationDocTemplate, DocumentStringsByField) {
  testsupport::ScopedApp scoped;
  CHALVDocTemplate t;
  // Listed in index order, so a string's place here is its field number, 0 to 6. Field 0 is empty
  // as well, and index 7, past the end, also gives an empty text.
  const char* fields[] = {"", "Untitled-", "Halvorine Drawing", "Halvorine Drawing (*.hv)", ".hv",
                          "Halvorine.Document", "Halvorine Drawing"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.GetDocString(i), fields[i]) << i;
  EXPECT_EQ(t.GetDocString(7), "");
}

TEST(RegistrationDocTemplate, NewDrawingsAreNumberedAndBecomeActive) {
  testsupport::ScopedApp scoped;
  CHALVDocTemplate t;
  // A null path asks for a new drawing. The titles join the template's "Untitled-" with a running
  // number, and the second drawing becomes active although its flag is false.
  CHALVDoc* first = t.OpenDocumentFile(nullptr, true);
  CHALVDoc* second = t.OpenDocumentFile(nullptr, false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(t.GetTitle(first), "Untitled-1");
  EXPECT_EQ(t.GetTitle(second), "Untitled-2");
  EXPECT_EQ(scoped.frame.GetActiveChildDocument(), second);
  EXPECT_EQ(second->m_strDefaultViewName, "main");
  // Closes the active drawing while the first one is still open. The frame does not switch to the
  // remaining one; its active document becomes null.
  t.CloseDocument(second);
  EXPECT_EQ(t.DocumentCount(), 1u);
  EXPECT_EQ(scoped.frame.GetActiveChildDocument(), nullptr) << "no pointer to a closed drawing";
}

TEST(RegistrationDocTemplate, OpeningAFileGoesThroughTheReader) {
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  const std::string file = scoped.settingsDir.Write("plan.hv", "data");
  CHALVDocTemplate t;
  int reads = 0;
  bool succeed = false;
  // Stands in for the real file reader, so the content "data" is never parsed. It captures by
  // reference, which lets the test change the outcome between the two calls through succeed.
  t.m_reader = [&](CHALVDoc& doc, const std::string& path) {
    ++reads;
    EXPECT_EQ(doc.m_strPathName, path) << "the path is set before the read";
    return succeed;
  };
  // A reader that returns false makes the open give null, and the drawing made for the read is
  // dropped again. The second call, with the same path, starts afresh and succeeds.
  EXPECT_EQ(t.OpenDocumentFile(file.c_str(), true), nullptr);
  EXPECT_EQ(t.DocumentCount(), 0u) << "a failed read leaves nothing behind";
  succeed = true;
  CHALVDoc* doc = t.OpenDocumentFile(file.c_str(), true);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(t.GetTitle(doc), "plan.hv");
  EXPECT_EQ(doc->m_strFileName, "plan.hv");
  EXPECT_TRUE(boxes.boxes.empty()) << "the reader reports its own failures";
}

TEST(RegistrationDocTemplate, TemplateGoingAwayClearsTheActiveDrawing) {
  testsupport::ScopedApp scoped;
  {
    // The template is destroyed at the end of this block while the frame lives on, so its drawings
    // must be taken from the frame first; otherwise the frame would keep a dangling pointer.
    CHALVDocTemplate t;
    t.OpenDocumentFile(nullptr, true);
    EXPECT_NE(scoped.frame.GetActiveChildDocument(), nullptr);
  }
  EXPECT_EQ(scoped.frame.GetActiveChildDocument(), nullptr);
}

}  // namespace
