#pragma once
// A drawing's object, "Halvorine.Document" at /Halvorine/Document/N: the
// drawing's commands for a client. Its 501 members have their dispatch ids
// from one fixed order (DocumentMemberOrder); the table holds the members
// the program serves, each with its number in that order. The groups of
// members live in their own files (documentmembers.h).
//
//   CommandParameters    what a command method sets on a client's
//                        command-parameter object
//   DocumentHost         what the object needs of the program (filled above)
//   DocumentObject       Command and the methods that run one command

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/objectregistry.h"

namespace automation {

// The members of the drawing's interface in their dispatch order.
std::span<const std::string_view> DocumentMemberOrder();
// A member's dispatch id (its place in the order, from 1); 0 for none.
int DocumentDispatchId(std::string_view name);

// How a command method hands its command over: A no arguments; B (the
// client's parameter object, show dialog); C (incomplete) with a parameter
// object of its own; D (parameter, show dialog, incomplete); Load Symbol
// takes D's arguments and uses the first two as B.
enum class CommandForm { kA, kB, kC, kD, kLoadSymbol };
struct CommandMethod {
  std::string_view name;
  std::uint16_t commandId;
  CommandForm form;
};
std::span<const CommandMethod> DocumentCommandMethods();

// The status of the command path a client sees.
inline constexpr std::int16_t kStatusDone = 0;
inline constexpr std::int16_t kStatusNoSuchCommand = 50;
inline constexpr std::int16_t kStatusNotNow = 60;
// The result word of a direct method whose work failed or was refused.
inline constexpr std::int16_t kResultFailed = -1;
// The longest command name looked up (a longer one is no command's).
inline constexpr std::size_t kMaxCommandNameBytes = 259;

// The given values of a command-parameter object that the methods set.
class CommandParameters {
 public:
  virtual ~CommandParameters() = default;
  virtual void SetShowCmdLine(bool show) = 0;
  virtual void SetIncomplete(bool incomplete) = 0;
};

class DocumentInput;     // documentinput.h
class DocumentSettings;  // documentsettings.h
class DocumentEntities;  // documententities.h
class DocumentWindows;   // documentwindows.h

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // False while a modal box is up or commands are locked.
  virtual bool TakesChanges() const = 0;
  // Runs the command on the drawing through the automation command path
  // (the parameters become the current ones while it starts and runs) and
  // gives the status of the path.
  virtual std::int16_t RunAutomationCommand(std::uint16_t commandId, CommandParameters* parameters) = 0;
  // A parameter object for a method's own use (form C).
  virtual std::unique_ptr<CommandParameters> MakeParameters() = 0;
  // The command named in the command-name files; 0 for none.
  virtual std::uint16_t CommandIdFromName(const std::string& name) = 0;
  // A new command-parameter object of the caller's: its path, or the
  // error when the caller holds the most objects already.
  virtual Reply NewAutoParameter(const Caller& caller) = 0;
  // Hands the running command one point in client coordinates (drawing
  // units from the drawing's origin); the automation result word.
  virtual std::int16_t SetPoint(double x, double y, double z) = 0;
  // The running command's entered-point count.
  virtual std::int16_t EnteredPointCount() = 0;
  // The drawing's entity records (grid rows included), and its modified flag.
  virtual std::int32_t EntityCount() = 0;
  virtual bool IsModified() = 0;
  // The selection: whether its list holds anything, its count (grid rows
  // not counted), and clearing it (its markers erased); the result word.
  virtual bool IsAnythingSelected() = 0;
  virtual std::int32_t SelectedCount() = 0;
  virtual std::int16_t ClearSelection() = 0;

  // The program's sides for the groups of members; null where this host
  // serves none of a group (its members answer with an error).
  virtual DocumentInput* Input() { return nullptr; }
  virtual DocumentSettings* Settings() { return nullptr; }
  virtual DocumentEntities* Entities() { return nullptr; }
  virtual DocumentWindows* Windows() { return nullptr; }
};

// "Halvorine.Document": the members the program serves, in dispatch order.
const Interface& DocumentInterface();

class DocumentObject : public AutomationObject {
 public:
  DocumentObject(DocumentHost& host, ObjectRegistry& registry);

  const Interface& DispatchInterface() const override;
  Reply Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) override;

  // Command (name, parameter).
  std::int16_t Command(const std::string& name, const ObjectPath& parameter);
  // A command method of the form table with its arguments.
  std::int16_t RunForm(const CommandMethod& method, std::vector<Value>& arguments);
  // SetPoints (count, xs, ys, zs): count when all went in, 0 (none) otherwise.
  std::int16_t SetPoints(std::vector<Value>& arguments);

  // Where the object's helper objects are made and found.
  ObjectRegistry& Registry() const { return registry_; }
  // The program's side of the drawing (its entity objects reach it by path).
  DocumentHost& Host() const { return host_; }

 private:
  CommandParameters* ParametersAt(const ObjectPath& path) const;

  DocumentHost& host_;
  ObjectRegistry& registry_;
};

}  // namespace automation
