#pragma once
// The dialogs the measuring commands and the VRML anchor command show, as
// the edit executor asks for them: the program's modal dialogs over the
// main frame, or a stand-in a scope puts in their place (tests, scripted
// runs).

#include <string>

class CHALVDoc;

class EditResultDialogs {
 public:
  virtual ~EditResultDialogs() = default;
  // The shortest distance, already formatted.
  virtual void ShowShortestDistance(const std::string& distanceText) = 0;
  // The document's last distance and direction angles.
  virtual void ShowAngleAndDistance(CHALVDoc& doc) = 0;
  // The angle between two lines, degrees.
  virtual void ShowAngleBetweenLines(double degrees) = 0;
  // The address and description of a VRML anchor; true on OK.
  virtual bool AskVrmlAnchor(std::string& address, std::string& description) = 0;
};

// The dialogs in use.
EditResultDialogs& CurrentEditResultDialogs();

// Puts other dialogs in place for its lifetime.
class EditResultDialogsScope {
 public:
  explicit EditResultDialogsScope(EditResultDialogs& dialogs);
  ~EditResultDialogsScope();
  EditResultDialogsScope(const EditResultDialogsScope&) = delete;
  EditResultDialogsScope& operator=(const EditResultDialogsScope&) = delete;

 private:
  EditResultDialogs* previous_;
};
